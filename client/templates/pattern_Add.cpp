/*
 * A base dialog for entering one record at a time. It lays out a toolbar for navigation, editing,
 * printing and closing, a title panel, a body panel (Panel2) for the derived form's fields and a
 * status bar with two panels. Record handling goes to a RecordCard over the data module's
 * ADOQryScan: the card drives browsing, saving, deleting and button state. It calls back through
 * the nested Fields adapter, which forwards each operation to the form's own methods such as
 * ShowRecord, CheckEntry and WriteRecord. The form owns the adapter and deletes it in its
 * destructor.
 */
#include "client/templates/pattern_Add.h"

#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/FormHelp.h"
#include "common/kit/PrintMenu.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"

#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

// The template's virtual operations as the kit's record card sees them.
class TfrmPattern_Add::Fields : public RecordCardForm {
public:
    explicit Fields(TfrmPattern_Add* form)
        : m_form(form)
    {
    }
    void showRecord() override { m_form->ShowRecord(); }
    void clearForm() override { m_form->ClearForm(); }
    void setEntryEnabled(bool editing) override
    {
        // Editing passes whether EntryMode is 1 to SetEditState; leaving edit calls
        // SetBrowseState.
        if (editing)
            m_form->SetEditState(EntryMode == 1);
        else
            m_form->SetBrowseState();
    }
    void prepareNew() override { m_form->PrepareNew(); }
    bool checkEntry() override { return m_form->CheckEntry(); }
    void writeRecord(RecordOperation operation) override
    {
        // The operation's value indexes this table, so RecordOperation must count 0, 1, 2 in the
        // order insert, update, delete; any other value reads past the array.
        static const QString names[]
            = { QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete") };
        m_form->WriteRecord(names[int(operation)]);
    }
    QString logRemark(RecordOperation operation) const override
    {
        // The remark is kept in LogRemark as well as returned.
        LogRemark = m_form->RecordRemark(operation);
        return LogRemark;
    }
    QString recordKey() const override { return m_form->RecordKey(); }
    QString keyField() const override { return m_form->RecordKeyField(); }

private:
    TfrmPattern_Add* m_form;
};

TfrmPattern_Add::TfrmPattern_Add(QWidget* parent, const RecordCardTexts& texts)
    : QDialog(parent, kFixedDialogFrame)
    , m_fields(new Fields(this))
{
    setObjectName(QStringLiteral("frmPattern_Add"));
    setWindowTitle(QStringLiteral("模板_新增"));

    ToolBar1 = new FormToolBar(this);
    // Buttons given no icon pass -1 to addButton.
    const auto addButton = [this](const char* name, const QString& caption, int icon = -1) {
        return ToolBar1->addButton(QLatin1String(name), caption, icon);
    };
    ToolBtnFirst = addButton("ToolBtnFirst", QStringLiteral("首张"), QStyle::SP_MediaSkipBackward);
    ToolBtnPrior = addButton("ToolBtnPrior", QStringLiteral("上张"), QStyle::SP_MediaSeekBackward);
    ToolBtnNext = addButton("ToolBtnNext", QStringLiteral("下张"), QStyle::SP_MediaSeekForward);
    ToolBtnLast = addButton("ToolBtnLast", QStringLiteral("末张"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    ToolBtnNew = addButton("ToolBtnNew", QStringLiteral("新增"));
    ToolBtnIn = addButton("ToolBtnIn", QStringLiteral("导入"), QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    ToolBtnMod = addButton("ToolBtnMod", QStringLiteral("修改"));
    ToolBtnDel = addButton("ToolBtnDel", QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ToolBtnSave = addButton("ToolBtnSave", QStringLiteral("保存"));
    ToolBtnCancel = addButton("ToolBtnCancel", QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolBtnPrint = addButton("ToolBtnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolButton1 = addButton("ToolButton1", QStringLiteral("帮助"));
    ToolBtnClose = addButton("ToolBtnClose", QStringLiteral("关闭"));

    // The print button gets the PrintMenu; its popup and the three print actions are kept in form
    // fields as well.
    m_print = new PrintMenu(ToolBtnPrint, this);
    PopupMenu1 = m_print->PopupMenu1;
    NPreviewPrint = m_print->NPreviewPrint;
    NModPrint = m_print->NModPrint;
    NRestorePrint = m_print->NRestorePrint;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label10 = new QLabel(Panel1);
    Label10->setObjectName(QStringLiteral("Label10"));
    QFont titleFont = Label10->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(19);
    Label10->setFont(titleFont);
    Label10->setStyleSheet(QStringLiteral("color: #173f73;"));
    auto* titleLayout = new QHBoxLayout(Panel1);
    titleLayout->addWidget(Label10, 0, Qt::AlignCenter);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Two panels, so 0 and 1 are the only numbers setStatusText and statusText act on.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(200);
        StatusBar1->addWidget(panel);
        m_statusPanels.append(panel);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(StatusBar1);

    // Created after the toolbar, whose buttons it is given, and after m_fields, which it calls
    // back.
    m_card = new RecordCard(
        this, m_fields, frmDataModule->ADOQryScan, RecordButtons::byCaption(ToolBar1), texts);
    installHelpKey(this);
    // Entering any state other than browse puts the logged-in user's name in the first panel and
    // clears the second; returning to browse leaves both as they are.
    connect(m_card, &RecordCard::stateChanged, this, [this](RecordState state) {
        if (state == RecordState::Browse)
            return;
        setStatusText(0, QStringLiteral("制单人:") + LoginUserName);
        setStatusText(1, QString());
    });
}

TfrmPattern_Add::~TfrmPattern_Add()
{
    // m_fields is made with new in the constructor and deleted only here.
    delete m_fields;
}

bool TfrmPattern_Add::OpenBrowseSet(const QString& sql, const QString& key)
{
    return m_card->open(sql, key);
}

ClientDataSet* TfrmPattern_Add::browseSet() const
{
    return m_card->browseSet();
}

void TfrmPattern_Add::setStatusText(int panel, const QString& text)
{
    // A panel number out of range is ignored.
    if (panel >= 0 && panel < m_statusPanels.size())
        m_statusPanels[panel]->setText(text);
}

QString TfrmPattern_Add::statusText(int panel) const
{
    // A panel number out of range reads as an empty string.
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

void TfrmPattern_Add::setPrintTemplate(
    const QString& templateName, std::function<bool(ReportRunner&)> prepare)
{
    m_print->setTemplate(templateName, std::move(prepare));
}

// Browse and edit both end in the same call; the card sets the buttons itself.
void TfrmPattern_Add::BrowseButtons()
{
    m_card->updateButtons();
}

void TfrmPattern_Add::EditButtons()
{
    m_card->updateButtons();
}

bool TfrmPattern_Add::SaveRecord()
{
    return m_card->save();
}

bool TfrmPattern_Add::DeleteRecord()
{
    return m_card->remove();
}

// The close box, "关闭" and Escape all end here.
void TfrmPattern_Add::reject()
{
    // The dialog closes only when the card allows it; otherwise it stays open as it was.
    if (m_card->mayClose())
        QDialog::reject();
}

} // namespace qxd
