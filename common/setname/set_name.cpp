/*
 * Asks for a name in a small modal dialog and refuses an empty name or, when a table is given, one
 * another row already stores. ask() builds the dialog, pre-fills and selects the text, runs it and
 * returns NameInputResult. okClicked() trims the entry, checks it through nameTaken(), and only
 * then stores it in NameInputResult and accepts, so a refused name keeps the dialog open.
 */
#include "common/setname/set_name.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

TfrmSet_Name::TfrmSet_Name(QWidget* parent, const NameUniqueness& uniqueness)
    : QDialog(parent, kFixedDialogFrame)
    , m_uniqueness(uniqueness)
{
    setObjectName(QStringLiteral("frmSet_Name"));
    setWindowTitle(QStringLiteral("请输入名称"));
    // Cleared here so that a cancel, or closing the window, makes ask() return an empty name.
    NameInputResult.clear();

    Label1 = new QLabel(QStringLiteral("名称："));
    Label1->setObjectName(QStringLiteral("Label1"));
    EditName = new QLineEdit;
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setAccessibleName(QStringLiteral("名称："));
    EditName->setMaxLength(50); // the name columns hold up to 50 characters
    EditName->setMinimumWidth(240);
    Label1->setBuddy(EditName);
    Button1 = new QPushButton(QStringLiteral("确定"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the edit presses 确定, so it runs the same checks as a click.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
    nameRow->addWidget(EditName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, matching the fixed frame.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TfrmSet_Name::okClicked);
    connect(Button2, &QPushButton::clicked, this, &TfrmSet_Name::reject);
}

QString TfrmSet_Name::ask(QWidget* parent, const QString& initialName, const NameUniqueness& uniqueness)
{
    TfrmSet_Name dialog(parent, uniqueness);
    dialog.EditName->setText(initialName);
    // With the initial text selected, typing replaces it at once.
    dialog.EditName->selectAll();
    // The exec() result is not used: NameInputResult is set only on the accept path, so it alone
    // tells OK from cancel.
    dialog.exec();
    return NameInputResult;
}

void TfrmSet_Name::okClicked()
{
    // Trimming makes an entry of blanks count as empty, and "  Sales " is checked and stored as
    // "Sales".
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::information(this, QStringLiteral("请输入名称！"));
        EditName->setFocus();
        return;
    }
    if (nameTaken(name)) {
        EditName->setFocus();
        EditName->selectAll();
        return;
    }
    NameInputResult = name;
    accept();
}

bool TfrmSet_Name::nameTaken(const QString& name)
{
    const NameUniqueness& u = m_uniqueness;
    // No table means no rule, as CodeTreeTable::uniqueness() gives when its message is empty.
    if (u.table.isEmpty())
        return false;
    QString sql = QStringLiteral("select ") + u.nameColumn + QStringLiteral(" from ") + u.table
        + QStringLiteral(" where ") + u.nameColumn + QStringLiteral(" = ") + sqlQuote(name);
    // When renaming, the row's own code is excluded, so keeping its current name is not a
    // duplicate.
    if (!u.ownCode.isEmpty())
        sql += QStringLiteral(" and ") + u.codeColumn + QStringLiteral(" <> ") + sqlQuote(u.ownCode);
    try {
        OpenSQLText(*frmDataModule->ADOQryComm, sql);
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("无法检查名称是否重复！"), error);
        // A failed lookup blocks the name rather than letting a possible duplicate through; the
        // reason has already been shown.
        return true;
    }
    if (frmDataModule->ADOQryComm->IsEmpty())
        return false;
    Dialogs::information(this, u.duplicateMessage);
    return true;
}

} // namespace qxd
