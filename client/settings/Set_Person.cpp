/*
 * Maintains the employee table JCGL_YGWH: a toolbar, a name box, a department set only through a
 * picker, and a grid of staff over ClientDataSet1. A RecordCard built over the form, the dataset
 * and the toolbar buttons handles browsing and editing; while it is not editing, each move in the
 * grid shows the current row. The form keeps the row's employee code and department code in
 * members, filled by showRecord or the picker and used by writeRecord, so only the department code
 * reaches the table, never the box's text.
 */
#include "client/settings/Set_Person.h"

#include "client/settings/StaffList.h"
#include "client/settings/select_Depart.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/FormHelp.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TfrmSet_Person::TfrmSet_Person(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmSet_Person"));
    setWindowTitle(QStringLiteral("员工设置"));
    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    frmDataModule->attach(ClientDataSet1, ProviderName);

    ToolBar1 = new FormToolBar(this);
    const auto addButton = [this](const char* name, const QString& caption) {
        return ToolBar1->addButton(QLatin1String(name), caption);
    };
    ToolBtnNew = addButton("ToolBtnNew", QStringLiteral("新增"));
    ToolBtnMod = addButton("ToolBtnMod", QStringLiteral("修改"));
    ToolBtnDel = addButton("ToolBtnDel", QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ToolBtnSave = addButton("ToolBtnSave", QStringLiteral("保存"));
    ToolBtnCancel = addButton("ToolBtnCancel", QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolButton1 = addButton("ToolButton1", QStringLiteral("帮助"));
    ToolBtnClose = addButton("ToolBtnClose", QStringLiteral("关闭"));

    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("员工名称："), this);
    LabeledEdit1->setMaxLength(30); // YGJC holds up to 30 characters
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("部门名称："), this);
    LabeledEdit2->setInfoColor();
    LabeledEdit2->setReadOnly(true); // only the picker sets the department, with its code
    Button1 = new QPushButton(QStringLiteral("..............."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("选择部门"));
    Button1->setToolTip(QStringLiteral("选择部门"));
    Button1->setAutoDefault(false); // Enter in the name box does not open the picker

    DBGridEh1 = makeStaffGrid(ClientDataSet1, QStringLiteral("YGJC"), 56, 140, 158, this);

    auto* entry = new QHBoxLayout;
    entry->setContentsMargins(10, 10, 10, 6);
    entry->addWidget(LabeledEdit1->EditLabel());
    entry->addWidget(LabeledEdit1, 1);
    entry->addSpacing(12);
    entry->addWidget(LabeledEdit2->EditLabel());
    entry->addWidget(LabeledEdit2, 1);
    entry->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(entry);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 4, 10, 10);
    list->addWidget(DBGridEh1);
    layout->addLayout(list, 1);
    setFixedSize(440, 480);

    connect(Button1, &QPushButton::clicked, this, &TfrmSet_Person::chooseDepartment);

    RecordButtons buttons = RecordButtons::byCaption(ToolBar1);
    buttons.browseOnly = { DBGridEh1 };
    RecordCardTexts texts;
    texts.writeLog = false;
    texts.saveFailure = QStringLiteral("保存失败！");
    texts.deleteFailure = QStringLiteral("删除失败！");
    // Deleting and cancelling get no question text; only closing with an unsaved entry has one.
    texts.deleteQuestion.clear();
    texts.cancelNewQuestion.clear();
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion = QStringLiteral("当前员工信息未保存，确定要关闭吗?");
    texts.loadFailure = QStringLiteral("读取员工失败！");
    m_card = new RecordCard(this, this, ClientDataSet1, buttons, texts);
    // While editing, moving in the grid does not overwrite what is being entered.
    connect(DBGridEh1, &DataGrid::currentRowChanged, m_card, [this] {
        if (!m_card->isEditing())
            m_card->showCurrent();
    });
    installHelpKey(this);
    // By department, and within it by number (the column holds text).
    m_card->open(staffListSql(QStringLiteral("YGJC"))
        + QStringLiteral(" order by JCGL_YGWH.BMCODE, cast(YGCODE as integer), YGCODE"));
}

void TfrmSet_Person::showRecord()
{
    ClientDataSet& rows = *ClientDataSet1;
    // The codes are kept so that an update or delete addresses this row and the department code
    // stays paired with the name shown.
    m_employeeCode = rows.FieldByName(QStringLiteral("YGCODE")).AsString();
    LabeledEdit1->setText(rows.FieldByName(QStringLiteral("YGJC")).AsString());
    m_departmentCode = rows.FieldByName(QStringLiteral("BMCODE")).AsString();
    LabeledEdit2->setText(rows.FieldByName(QStringLiteral("BMMC")).AsString());
}

void TfrmSet_Person::clearForm()
{
    m_employeeCode.clear();
    m_departmentCode.clear();
    LabeledEdit1->clear();
    LabeledEdit2->clear();
}

void TfrmSet_Person::setEntryEnabled(bool editing)
{
    // When browsing the name is read-only and the picker is off; starting an edit moves the focus
    // to the name.
    LabeledEdit1->setReadOnly(!editing);
    Button1->setEnabled(editing);
    if (editing)
        LabeledEdit1->setFocus();
}

void TfrmSet_Person::chooseDepartment()
{
    // Closing the picker without a choice keeps the previous department and code.
    if (const auto department = pick<TfrmSelect_Depart>(this)) {
        LabeledEdit2->setText(department->name);
        m_departmentCode = department->code;
    }
}

bool TfrmSet_Person::checkEntry()
{
    if (LabeledEdit1->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("请填入员工名称！"));
        LabeledEdit1->setFocus();
        return false;
    }
    // Both the name and its code are required, so a department shown without a code is refused.
    if (LabeledEdit2->text().trimmed().isEmpty() || m_departmentCode.isEmpty()) {
        Dialogs::information(this, QStringLiteral("请选择部门！"));
        Button1->setFocus();
        return false;
    }
    return true;
}

void TfrmSet_Person::writeRecord(RecordOperation operation)
{
    const QString name = LabeledEdit1->text().trimmed();
    switch (operation) {
    // A new employee takes the first free YGCODE and is stored with the trimmed name and the
    // picked department code.
    case RecordOperation::Insert: {
        // Read inside the save's transaction, which holds the database from this
        // read on: a second workstation waits, then reads this row. A number taken
        // all the same is refused by the key, and the entry stays for the next try.
        const QString code = FirstFreeCode(
            *frmDataModule->ADOQryComm2, QStringLiteral("JCGL_YGWH"), QStringLiteral("YGCODE"));
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) values(%1, %2, %3)")
                .arg(sqlQuote(code), sqlQuote(name), sqlQuote(m_departmentCode)));
        // Keeps the new row's code so a later update or delete from this form addresses that row.
        m_employeeCode = code;
        break;
    }
    case RecordOperation::Update:
        // Keyed on the code kept from showRecord or the insert, so renaming an employee keeps
        // their number.
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("update JCGL_YGWH set YGJC = %1, BMCODE = %2 where YGCODE = %3")
                .arg(sqlQuote(name), sqlQuote(m_departmentCode), sqlQuote(m_employeeCode)));
        break;
    case RecordOperation::Delete:
        // Deletes by code alone; this form sets no other condition.
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("delete from JCGL_YGWH where YGCODE = ") + sqlQuote(m_employeeCode));
        break;
    }
}

void TfrmSet_Person::reject()
{
    // Esc and the window's close button come here too; mayClose can ask the close question for an
    // unsaved entry, and the dialog closes only when it allows.
    if (m_card->mayClose())
        QDialog::reject();
}

} // namespace qxd
