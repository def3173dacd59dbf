#include "client/settings/Set_Person.h"

#include "client/settings/StaffList.h"
#include "client/settings/select_Depart.h"

#include "common/data/ClientDataSet.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataErrors.h"
#include "common/grid/DataGrid.h"
#include "common/data/DataModule.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/LabeledEdit.h"
#include "common/data/LoginState.h"
#include "common/core/SqlQuote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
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

    connect(ToolBtnNew, &QToolButton::clicked, this, &TfrmSet_Person::startNew);
    connect(ToolBtnMod, &QToolButton::clicked, this, &TfrmSet_Person::startModify);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmSet_Person::deleteEmployee);
    connect(ToolBtnSave, &QToolButton::clicked, this, &TfrmSet_Person::save);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TfrmSet_Person::cancelEntry);
    connect(ToolButton1, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    connect(ToolBtnClose, &QToolButton::clicked, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, &TfrmSet_Person::chooseDepartment);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] {
        if (m_mode.isEmpty())
            showRow();
    });

    reloadList({});
    setEditState(false);
    showRow();
}

QString TfrmSet_Person::firstFreeCode(const QStringList& codesInUse)
{
    QSet<qint64> used;
    for (const QString& code : codesInUse) {
        bool isNumber = false;
        const qint64 number = code.trimmed().toLongLong(&isNumber);
        if (isNumber && number > 0)
            used.insert(number);
    }
    qint64 free = 1;
    while (used.contains(free))
        ++free;
    return QString::number(free);
}

void TfrmSet_Person::setEditState(bool editing)
{
    const bool hasRow = ClientDataSet1->Active() && !ClientDataSet1->IsEmpty();
    ToolBtnNew->setEnabled(!editing);
    ToolBtnMod->setEnabled(!editing && hasRow);
    ToolBtnDel->setEnabled(!editing && hasRow);
    DBGridEh1->setEnabled(!editing);
    ToolBtnSave->setEnabled(editing);
    ToolBtnCancel->setEnabled(editing);
    Button1->setEnabled(editing);
    LabeledEdit1->setReadOnly(!editing);
}

void TfrmSet_Person::showRow()
{
    ClientDataSet& rows = *ClientDataSet1;
    if (!rows.Active() || rows.currentRow() < 0) {
        clearForm();
        return;
    }
    m_employeeCode = rows.FieldByName(QStringLiteral("YGCODE")).AsString();
    LabeledEdit1->setText(rows.FieldByName(QStringLiteral("YGJC")).AsString());
    m_departmentCode = rows.FieldByName(QStringLiteral("BMCODE")).AsString();
    LabeledEdit2->setText(rows.FieldByName(QStringLiteral("BMMC")).AsString());
}

void TfrmSet_Person::clearForm()
{
    m_mode.clear();
    m_employeeCode.clear();
    m_departmentCode.clear();
    LabeledEdit1->clear();
    LabeledEdit2->clear();
}

void TfrmSet_Person::reloadList(const QString& selectCode)
{
    try {
        OpenSQLText(*ClientDataSet1,
            staffListSql(QStringLiteral("YGJC")) + QStringLiteral(" order by JCGL_YGWH.BMCODE"));
        if (!selectCode.isEmpty())
            ClientDataSet1->Locate(QStringLiteral("YGCODE"), selectCode);
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("读取员工失败！"), error);
    }
}

void TfrmSet_Person::startNew()
{
    clearForm();
    setEditState(true);
    m_mode = QStringLiteral("NEW");
    LabeledEdit1->setFocus();
}

void TfrmSet_Person::startModify()
{
    if (m_employeeCode.isEmpty())
        return;
    setEditState(true);
    m_mode = QStringLiteral("MOD");
    LabeledEdit1->setFocus();
}

void TfrmSet_Person::cancelEntry()
{
    clearForm();
    setEditState(false);
    showRow();
}

void TfrmSet_Person::chooseDepartment()
{
    TfrmSelect_Depart picker(this);
    picker.exec();
    if (!DialogConfirmed)
        return;
    DialogConfirmed = false;
    LabeledEdit2->setText(picker.departmentName());
    m_departmentCode = picker.departmentCode();
}

QString TfrmSet_Person::nextFreeCode()
{
    ClientDataSet& codes = *frmDataModule->ADOQryComm2;
    OpenSQLText(codes, QStringLiteral("select YGCODE from JCGL_YGWH"));
    QStringList inUse;
    for (; !codes.Eof(); codes.Next())
        inUse.append(codes.FieldByName(QStringLiteral("YGCODE")).AsString());
    return firstFreeCode(inUse);
}

void TfrmSet_Person::save()
{
    const QString name = LabeledEdit1->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::information(this, QStringLiteral("请填入员工名称！"));
        LabeledEdit1->setFocus();
        return;
    }
    if (LabeledEdit2->text().trimmed().isEmpty() || m_departmentCode.isEmpty()) {
        Dialogs::information(this, QStringLiteral("请选择部门！"));
        Button1->setFocus();
        return;
    }
    QString code = m_employeeCode;
    try {
        if (m_mode == QLatin1String("NEW")) {
            code = nextFreeCode();
            ExecSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) values(%1, %2, %3)")
                    .arg(sqlQuote(code), sqlQuote(name), sqlQuote(m_departmentCode)));
        } else {
            ExecSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("update JCGL_YGWH set YGJC = %1, BMCODE = %2 where YGCODE = %3")
                    .arg(sqlQuote(name), sqlQuote(m_departmentCode), sqlQuote(code)));
        }
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("保存失败！"), error);
        return; // still in the edit state, nothing lost
    }
    clearForm();
    reloadList(code);
    setEditState(false);
    showRow();
}

void TfrmSet_Person::deleteEmployee()
{
    if (m_employeeCode.isEmpty())
        return;
    const int row = ClientDataSet1->currentRow();
    try {
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("delete from JCGL_YGWH where YGCODE = ") + sqlQuote(m_employeeCode));
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("删除失败！"), error);
        return;
    }
    clearForm();
    reloadList({});
    // The row that took the deleted one's place, or the new last row.
    if (!ClientDataSet1->IsEmpty())
        ClientDataSet1->setCurrentRow(qMin(row, ClientDataSet1->RecordCount() - 1));
    setEditState(false);
    showRow();
}

void TfrmSet_Person::reject()
{
    if (Dialogs::mayClose(
            this, ToolBtnSave->isEnabled(), QStringLiteral("当前员工信息未保存，确定要关闭吗?")))
        QDialog::reject();
}

} // namespace qxd
