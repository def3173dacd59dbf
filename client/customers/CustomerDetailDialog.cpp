/*
 * Implements the shared detail-dialog frame. The constructor builds the Save/Cancel row, which
 * arrange() places at the bottom of the layout it installs. The add* helpers create named,
 * captioned fields owned by the dialog inside form layouts. save() runs the subclass check, then
 * the subclass store under RunShowingFailure, and accepts only when both pass. storeKeyedRow
 * updates by key, or inserts under a freshly drawn key inside one transaction.
 */
#include "client/customers/CustomerDetailDialog.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

CustomerDetailDialog::CustomerDetailDialog(QWidget* parent, const QString& objectName, const QString& caption)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    // Enter triggers Save.
    BtnSave->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Cancel does not become the default button when it takes focus.
    BtnCancel->setAutoDefault(false);
    // This layout has no parent until arrange() adds it to the dialog's layout.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(BtnSave);
    m_buttons->addWidget(BtnCancel);
    connect(BtnSave, &QPushButton::clicked, this, &CustomerDetailDialog::save);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CustomerDetailDialog::save()
{
    if (!checkEntry())
        return false;
    // A thrown DataError is shown, and the dialog stays open with its input.
    if (!RunShowingFailure(this, QStringLiteral("保存失败！"), [this] { store(); }))
        return false;
    accept();
    return true;
}

QString CustomerDetailDialog::storeKeyedRow(const QString& table, SqlRow row, const QString& key,
    const QString& customerKey, const std::function<void(const QString& newKey)>& alsoOnInsert)
{
    ClientDataSet& command = *frmDataModule->ADOQryComm;
    if (!key.isEmpty()) {
        // The update path uses no transaction and leaves N_KH_ID_FK as stored.
        ExecSQLText(command, row.updateOf(table, QStringLiteral("N_ID = ") + sqlQuote(key)));
        return key;
    }
    QString newKey;
    RunInTransaction([&] {
        // The key is drawn in the same transaction as the insert.
        newKey = NextBillNo(table, 1);
        row.set(QStringLiteral("N_ID"), newKey).set(QStringLiteral("N_KH_ID_FK"), customerKey);
        ExecSQLText(command, row.insertInto(table));
        // The extra statements run with the new key inside that same transaction.
        if (alsoOnInsert)
            alsoOnInsert(newKey);
    });
    return newKey;
}

QVBoxLayout* CustomerDetailDialog::arrange(QFormLayout* left, QFormLayout* right, QFormLayout* memos)
{
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Constructing with `this` installs this as the dialog's layout.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(memos);
    layout->addLayout(m_buttons);
    return layout;
}

LabeledEdit* CustomerDetailDialog::addEdit(QFormLayout* form, const char* name, const QString& caption)
{
    auto* edit = new LabeledEdit(QLatin1String(name), caption, this);
    // The LabeledEdit's own label becomes the form row's label.
    form->addRow(edit->EditLabel(), edit);
    return edit;
}

QComboBox* CustomerDetailDialog::addCombo(
    QFormLayout* form, const char* name, const QString& caption, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->addItems(items);
    // The caption also becomes the accessible name, because the form label is a separate widget.
    box->setAccessibleName(caption);
    form->addRow(caption, box);
    return box;
}

QPlainTextEdit* CustomerDetailDialog::addMemo(
    QFormLayout* form, const char* name, const QString& caption, int height)
{
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QLatin1String(name));
    memo->setAccessibleName(caption);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(height);
    form->addRow(caption, memo);
    return memo;
}

LabeledEdit* CustomerDetailDialog::addPickedEdit(
    QFormLayout* form, const char* name, const QString& caption, const char* buttonName, QPushButton*& button)
{
    auto* edit = new LabeledEdit(QLatin1String(name), caption, this);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QLatin1String(buttonName));
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(button);
    form->addRow(edit->EditLabel(), row);
    return edit;
}

SavedBy SavedBy::now()
{
    // Order name, code, date matches SavedBy's fields. The user values come from the login state;
    // the date comes from the server.
    return { LoginUserName, LoginUserCode, ServerDateText(QStringLiteral("Date")) };
}

} // namespace qxd
