/*
 * Runs the browse and edit life cycle of a record card over a shared browse set. The constructor
 * binds each tool button that is present. open stores the statement, and reload re-executes it,
 * finds the key again and returns to Browse. startNew and startModify enter the edit states
 * through setState, which also toggles the entry controls and the buttons. save and remove run the
 * card's writeRecord inside runLogged's transaction, then reload. Any DataError is caught and
 * shown through showFailure, and the card keeps the state that suits the failure.
 */
#include "common/kit/RecordCard.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"

#include <QDialog>
#include <QHash>
#include <QToolButton>

namespace qxd {

// startNew sets this to 1 and startModify to 0. Saving and cancelling leave it as it was.
int EntryMode = 0;

QString recordEventText(RecordOperation operation)
{
    // Delete, and any value outside the enum, fall through to "删除" after the switch.
    switch (operation) {
    case RecordOperation::Insert:
        return QStringLiteral("新增");
    case RecordOperation::Update:
        return QStringLiteral("修改");
    case RecordOperation::Delete:
        break;
    }
    return QStringLiteral("删除");
}

namespace {

// A card's own refusal as it stands; any other failure under the card's text.
void showFailure(QWidget* form, const QString& text, const DataError& error)
{
    // A RecordRefusal is shown as plain information with its own caption. It is not wrapped in the
    // card's failure text.
    if (const auto* refusal = dynamic_cast<const RecordRefusal*>(&error))
        Dialogs::information(form, refusal->message(), refusal->caption());
    else
        ShowFailure(form, text, error);
}

void enable(QToolButton* button, bool on)
{
    if (button)
        button->setEnabled(on);
}

} // namespace

RecordButtons RecordButtons::byCaption(const QWidget* toolBar)
{
    RecordButtons buttons;
    // "新增" and "增加" both map to the add button.
    const QHash<QString, QToolButton* RecordButtons::*> byText = {
        { QStringLiteral("首张"), &RecordButtons::first },
        { QStringLiteral("上张"), &RecordButtons::prior },
        { QStringLiteral("下张"), &RecordButtons::next },
        { QStringLiteral("末张"), &RecordButtons::last },
        { QStringLiteral("新增"), &RecordButtons::add },
        { QStringLiteral("增加"), &RecordButtons::add },
        { QStringLiteral("导入"), &RecordButtons::import },
        { QStringLiteral("修改"), &RecordButtons::modify },
        { QStringLiteral("删除"), &RecordButtons::remove },
        { QStringLiteral("保存"), &RecordButtons::save },
        { QStringLiteral("取消"), &RecordButtons::cancel },
        { QStringLiteral("打印"), &RecordButtons::print },
        { QStringLiteral("帮助"), &RecordButtons::help },
        { QStringLiteral("关闭"), &RecordButtons::close },
    };
    const QList<QToolButton*> found = toolBar->findChildren<QToolButton*>();
    for (QToolButton* button : found) {
        const auto slot = byText.value(button->text());
        // Captions missing from the table give a null member pointer and are skipped. With
        // duplicate captions, the first button found wins.
        if (slot && !(buttons.*slot))
            buttons.*slot = button;
    }
    return buttons;
}

RecordCard::RecordCard(QDialog* form, RecordCardForm* fields, ClientDataSet* browseSet,
    const RecordButtons& buttons, const RecordCardTexts& texts)
    : QObject(form)
    , m_form(form)
    , m_fields(fields)
    , m_browse(browseSet)
    , m_buttons(buttons)
    , m_texts(texts)
{
    // Buttons that are null are not connected. Each click calls the member action through its
    // pointer.
    const auto bind = [this](QToolButton* button, auto action) {
        if (button)
            connect(button, &QToolButton::clicked, this, [this, action] { (this->*action)(); });
    };
    bind(m_buttons.first, &RecordCard::first);
    bind(m_buttons.prior, &RecordCard::prior);
    bind(m_buttons.next, &RecordCard::next);
    bind(m_buttons.last, &RecordCard::last);
    bind(m_buttons.add, &RecordCard::startNew);
    bind(m_buttons.modify, &RecordCard::startModify);
    bind(m_buttons.remove, &RecordCard::remove);
    bind(m_buttons.save, &RecordCard::save);
    bind(m_buttons.cancel, &RecordCard::cancel);
    if (m_buttons.help)
        connect(m_buttons.help, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    if (m_buttons.close)
        connect(m_buttons.close, &QToolButton::clicked, form, &QWidget::close);
    // Sets the initial enabling. Before open, hasRecord is false, so only add and the edit-only
    // buttons depend on the state.
    updateButtons();
}

bool RecordCard::hasRecord() const
{
    // Needs an active, non-empty set that is positioned on a row.
    return m_browse && m_browse->Active() && !m_browse->IsEmpty() && m_browse->currentRow() >= 0;
}

bool RecordCard::open(const QString& sql, const QString& key)
{
    m_statement = sql;
    return reload(key);
}

bool RecordCard::reload(const QString& key)
{
    // The browse set is shared: a form opened over this one (the quote over a
    // register) may have left it on a statement of its own.
    if (!m_statement.isEmpty())
        m_browse->setCommandText(m_statement);
    // State and display are reset even when loading fails, so the card is always back in Browse.
    // The return value tells whether the load succeeded.
    const bool loaded = RunShowingFailure(m_form, m_texts.loadFailure, [&] {
        // If open has never run, the set's existing command text is re-run.
        OpenSQLText(*m_browse, m_browse->commandText());
        locate(key);
    });
    setState(RecordState::Browse);
    showCurrent();
    return loaded;
}

void RecordCard::locate(const QString& key)
{
    if (!key.isEmpty() && !m_browse->IsEmpty())
        m_browse->Locate(m_fields->keyField(), key);
}

void RecordCard::showCurrent()
{
    if (hasRecord())
        m_fields->showRecord();
    else
        m_fields->clearForm();
    updateButtons();
}

void RecordCard::move(void (ClientDataSet::*step)())
{
    // Navigation is ignored while editing, so typed values are not overwritten by another row.
    if (isEditing() || !m_browse || !m_browse->Active())
        return;
    (m_browse->*step)();
    showCurrent();
}

void RecordCard::first()
{
    move(&ClientDataSet::First);
}
void RecordCard::prior()
{
    move(&ClientDataSet::Prior);
}
void RecordCard::next()
{
    move(&ClientDataSet::Next);
}
void RecordCard::last()
{
    move(&ClientDataSet::Last);
}

bool RecordCard::startNew()
{
    if (isEditing() || !m_fields->mayStartNew())
        return false;
    // Set before clearForm and prepareNew run. It stays 1 if prepareNew throws.
    EntryMode = 1;
    m_fields->clearForm();
    try {
        m_fields->prepareNew();
    } catch (const DataError& error) {
        showFailure(m_form, m_texts.loadFailure, error);
        // The state never left Browse, so only the display is restored.
        showCurrent();
        return false;
    }
    setState(RecordState::New);
    return true;
}

bool RecordCard::startModify()
{
    if (isEditing() || !hasRecord() || !m_fields->mayModify())
        return false;
    EntryMode = 0;
    setState(RecordState::Modify);
    return true;
}

void RecordCard::runLogged(RecordOperation operation)
{
    const auto work = [&] { m_fields->writeRecord(operation); };
    // A given logWriter writes the log row. Otherwise, when logging is on, the row goes under
    // logSubsystem. Without logging the work runs in a plain transaction.
    if (m_texts.writeLog && m_texts.logWriter)
        RunLogged(m_texts.logWriter, m_fields->logRemark(operation), recordEventText(operation), work,
            m_texts.transactionMethod);
    else if (m_texts.writeLog)
        RunLogged(m_texts.logSubsystem, m_fields->logRemark(operation), recordEventText(operation), work,
            m_texts.transactionMethod);
    else
        RunInTransaction(work, m_texts.transactionMethod);
}

bool RecordCard::save()
{
    if (!isEditing() || !m_fields->checkEntry())
        return false;
    const RecordOperation operation
        = m_state == RecordState::New ? RecordOperation::Insert : RecordOperation::Update;
    try {
        runLogged(operation);
    } catch (const DataError& error) {
        // Stays in the edit state: the typed values and the reason stay on screen.
        m_fields->saveFailed(operation);
        const QString& own
            = operation == RecordOperation::Insert ? m_texts.insertFailure : m_texts.updateFailure;
        showFailure(m_form, own.isEmpty() ? m_texts.saveFailure : own, error);
        return false;
    }
    // Finds the saved record again by its key and returns to Browse before listeners hear of the
    // save.
    reload(m_fields->recordKey());
    Q_EMIT saved(operation);
    return true;
}

bool RecordCard::remove()
{
    if (isEditing() || !hasRecord() || !m_fields->mayRemove())
        return false;
    if (!m_texts.deleteQuestion.isEmpty()) {
        const bool yes = m_texts.deleteQuestionYesNo
            ? Dialogs::question(m_form, m_texts.deleteQuestion, m_texts.deleteQuestionCaption)
            : Dialogs::confirm(m_form, m_texts.deleteQuestion, m_texts.deleteQuestionCaption);
        if (!yes)
            return false;
    }
    // Captured before the reload repositions the set. Deleting index 3 shows index 2. Deleting
    // index 0 gives qBound(0, -1, n-1) = 0.
    const int row = m_browse->currentRow();
    try {
        runLogged(RecordOperation::Delete);
    } catch (const DataError& error) {
        showFailure(m_form, m_texts.deleteFailure, error);
        return false;
    }
    reload();
    // The row before the deleted one; the new first row when the first went.
    if (!m_browse->IsEmpty()) {
        m_browse->setCurrentRow(qBound(0, row - 1, m_browse->RecordCount() - 1));
        showCurrent();
    }
    Q_EMIT saved(RecordOperation::Delete);
    return true;
}

bool RecordCard::cancel()
{
    if (!isEditing())
        return false;
    const QString question
        = m_state == RecordState::New ? m_texts.cancelNewQuestion : m_texts.cancelModifyQuestion;
    // Cancelling the question keeps the edit state and its typed values.
    if (!question.isEmpty() && !Dialogs::confirm(m_form, question, QString()))
        return false;
    // Clears first, so showCurrent either refills the controls from the current row or leaves them
    // empty.
    m_fields->clearForm();
    setState(RecordState::Browse);
    showCurrent();
    return true;
}

bool RecordCard::mayClose()
{
    return Dialogs::mayClose(m_form, isEditing(), m_texts.closeQuestion);
}

void RecordCard::setState(RecordState state)
{
    // The controls and buttons are refreshed on every call, but the signal fires only on a real
    // change.
    const bool changed = state != m_state;
    m_state = state;
    m_fields->setEntryEnabled(isEditing());
    updateButtons();
    if (changed)
        Q_EMIT stateChanged(state);
}

void RecordCard::updateButtons()
{
    const bool editing = isEditing();
    // Navigation, modify, remove and print need the browse state with a row. Add needs only the
    // browse state. Import, save and cancel work only while editing.
    const bool rows = !editing && hasRecord();
    for (QToolButton* b : { m_buttons.first, m_buttons.prior, m_buttons.next, m_buttons.last,
             m_buttons.modify, m_buttons.remove, m_buttons.print })
        enable(b, rows);
    enable(m_buttons.add, !editing);
    for (QToolButton* b : { m_buttons.import, m_buttons.save, m_buttons.cancel })
        enable(b, editing);
    for (QWidget* w : std::as_const(m_buttons.browseOnly))
        if (w)
            w->setEnabled(!editing);
}

} // namespace qxd
