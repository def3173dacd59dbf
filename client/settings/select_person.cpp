/*
 * Staff picker with its own data set ADOQryResult and a grid from makeStaffGrid under the name
 * field N_EMPL_NAME. listStaff reruns the staff query, filtered by m_departmentCode when that is
 * set. chooseDepartment changes that filter through the department picker and relists. choose
 * accepts only when a row is current, and choice reads that row's fields.
 */
#include "client/settings/select_person.h"

#include "client/settings/StaffList.h"
#include "client/settings/select_Depart.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TfrmSelect_Person::TfrmSelect_Person(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmSelect_Person"));
    setWindowTitle(QStringLiteral("请选择人员"));
    ADOQryResult = new ClientDataSet(QStringLiteral("ADOQryResult"), this);
    // The data set is attached before the grid binds to it and before listStaff opens it.
    frmDataModule->attach(ADOQryResult, ProviderName);

    ToolBar1 = new FormToolBar(this);
    ToolBtnSelect = ToolBar1->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));

    Label1 = new QLabel(QStringLiteral("部 门："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditDepart = new QLineEdit(this);
    EditDepart->setObjectName(QStringLiteral("EditDepart"));
    EditDepart->setAccessibleName(QStringLiteral("部门"));
    EditDepart->setReadOnly(true); // set by the department picker, which also knows the code
    EditDepart->setPlaceholderText(QStringLiteral("全部部门"));
    Label1->setBuddy(EditDepart);
    BitBtnDepart = new QPushButton(QStringLiteral("..."), this);
    BitBtnDepart->setObjectName(QStringLiteral("BitBtnDepart"));
    BitBtnDepart->setAccessibleName(QStringLiteral("选择部门"));
    BitBtnDepart->setToolTip(QStringLiteral("选择部门"));
    BitBtnDepart->setFixedWidth(32);
    BitBtnDepart->setAutoDefault(false);

    // Column widths of 54, 79 and 115 are for code, name and department; the department column
    // also stretches to the remaining width.
    DBGridEh1 = makeStaffGrid(ADOQryResult, QStringLiteral("N_EMPL_NAME"), 54, 79, 115, this);

    auto* filter = new QHBoxLayout;
    filter->setContentsMargins(10, 10, 10, 6);
    filter->addWidget(Label1);
    filter->addWidget(EditDepart, 1);
    filter->addWidget(BitBtnDepart);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 4, 10, 10);
    list->addWidget(DBGridEh1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(filter);
    layout->addLayout(list, 1);
    setFixedSize(300, 400);

    connect(ToolBtnSelect, &QToolButton::clicked, this, &TfrmSelect_Person::choose);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &TfrmSelect_Person::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(BitBtnDepart, &QPushButton::clicked, this, &TfrmSelect_Person::chooseDepartment);

    // m_departmentCode starts empty, so the first list covers every department.
    listStaff();
}

TfrmSelect_Person::Choice TfrmSelect_Person::choice() const
{
    // Before the list is open, or with no current row, the result is an empty Choice instead of
    // field reads.
    if (!ADOQryResult->Active() || ADOQryResult->currentRow() < 0)
        return {};
    const auto field
        = [this](const char* name) { return ADOQryResult->FieldByName(QLatin1String(name)).AsString(); };
    return { field("YGCODE"), field("N_EMPL_NAME"), field("BMCODE"), field("BMMC") };
}

void TfrmSelect_Person::chooseDepartment()
{
    // A cancelled picker leaves the filter as it was. Choosing the root gives an empty code and
    // name, which empties the edit so its placeholder "全部部门" shows, and clears the filter.
    if (const auto department = pick<TfrmSelect_Depart>(this)) {
        EditDepart->setText(department->name);
        m_departmentCode = department->code;
    }
    // The list is reread even when the picker was cancelled.
    listStaff();
}

void TfrmSelect_Person::listStaff()
{
    QString sql = staffListSql(QStringLiteral("N_EMPL_NAME"));
    // For example, a chosen code appends " where JCGL_YGWH.BMCODE = " and the quoted code. The
    // table name is needed because both joined tables have BMCODE.
    if (!m_departmentCode.isEmpty())
        sql += QStringLiteral(" where JCGL_YGWH.BMCODE = ") + sqlQuote(m_departmentCode);
    try {
        OpenSQLText(*ADOQryResult, sql);
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("读取员工失败！"), error);
    }
}

void TfrmSelect_Person::choose()
{
    // An inactive, empty or unpositioned list leaves the dialog open with nothing chosen.
    if (!ADOQryResult->Active() || ADOQryResult->IsEmpty() || ADOQryResult->currentRow() < 0)
        return;
    DialogConfirmed = true;
    accept();
}

} // namespace qxd
