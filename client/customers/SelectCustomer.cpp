/*
 * Customer picker: the filter box text becomes a search condition over T_KH_INFO, the matches fill
 * the grid, and "选择" or a double click accepts only while a row is current. choice() then reads
 * that row's keys, names and kind. The constructor runs the first search with the given filter
 * before adding hidden columns, because those come from the opened result's fields.
 */
#include "client/customers/SelectCustomer.h"

#include "client/customers/CustomerSearch.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/LabeledEdit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TFrmSelectCustomer::TFrmSelectCustomer(QWidget* parent, const QString& filter)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("FrmSelectCustomer"));
    setWindowTitle(QStringLiteral("选择客户"));
    ADOQryResult = new ClientDataSet(QStringLiteral("ADOQryResult"), this);
    // Attaching the set to the provider is what lets OpenSQLText open it later.
    frmDataModule->attach(ADOQryResult, ProviderName);

    ToolBar1 = new FormToolBar(this);
    ToolButtonChaXun = ToolBar1->addButton(QStringLiteral("ToolButtonChaXun"), QStringLiteral("查询"));
    ToolButtonClear = ToolBar1->addButton(QStringLiteral("ToolButtonClear"), QStringLiteral("清空"));
    ToolBtnSelect = ToolBar1->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));

    LabeledEditJIANC
        = new LabeledEdit(QStringLiteral("LabeledEditJIANC"), QStringLiteral("客户简称："), this);
    LabeledEditJIANC->setToolTip(
        QStringLiteral("客户编码、简称、全称、联系人或名称的拼音（如 bjkj、beijing）"));

    DBGridResult = new DataGrid(this);
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->addColumn(QStringLiteral("N_KH_ID"), QStringLiteral("客户编码"), 90);
    DBGridResult->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户简称"), 120);
    DBGridResult->addColumn(QStringLiteral("N_LIANXIREN"), QStringLiteral("联系人"), 70);
    DBGridResult->addColumn(QStringLiteral("N_XINGZ"), QStringLiteral("企业性质"), 80);
    DBGridResult->addColumn(QStringLiteral("N_KY_TYPE"), QStringLiteral("客户类型"), 70);
    DBGridResult->addColumn(QStringLiteral("N_HYZZ"), QStringLiteral("行业性质"), 80);
    DBGridResult->addColumn(QStringLiteral("N_KH_JB"), QStringLiteral("客户级别"), 70);
    DBGridResult->addColumn(QStringLiteral("N_GUEIM"), QStringLiteral("企业规模"), 80);

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(10, 8, 10, 4);
    filterRow->addWidget(LabeledEditJIANC->EditLabel());
    filterRow->addWidget(LabeledEditJIANC, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(filterRow);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 4, 10, 10);
    list->addWidget(DBGridResult);
    layout->addLayout(list, 1);
    setFixedSize(700, 420);

    connect(ToolButtonChaXun, &QToolButton::clicked, this, &TFrmSelectCustomer::query);
    // Return in the filter box searches like the "查询" button.
    connect(LabeledEditJIANC, &QLineEdit::returnPressed, this, &TFrmSelectCustomer::query);
    // Only the box is emptied; the list stays until the next search.
    connect(ToolButtonClear, &QToolButton::clicked, LabeledEditJIANC, &QLineEdit::clear);
    connect(ToolBtnSelect, &QToolButton::clicked, this, &TFrmSelectCustomer::choose);
    connect(DBGridResult, &DataGrid::rowDoubleClicked, this, &TFrmSelectCustomer::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QWidget::close);

    // The text is set before query() so the first list already uses the caller's filter;
    // addHiddenColumns must follow query() since it walks the opened set's fields.
    LabeledEditJIANC->setText(filter);
    query();
    addHiddenColumns();
    LabeledEditJIANC->setFocus();
}

void TFrmSelectCustomer::query()
{
    // The base condition lets any search condition be appended with "and"; with no condition every
    // customer that has a code is listed, in N_ID order.
    QString sql = QStringLiteral("select * from T_KH_INFO where N_KH_ID is not null");
    const QString condition = customerSearchCondition(LabeledEditJIANC->text());
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    sql += QStringLiteral(" order by N_ID");
    // The open runs inside RunShowingFailure with the message to show when it fails.
    RunShowingFailure(this, QStringLiteral("读取客户失败！"), [&] { OpenSQLText(*ADOQryResult, sql); });
}

// The other columns of the table travel with each row, not shown.
void TFrmSelectCustomer::addHiddenColumns()
{
    // Fields already shown are skipped (columnOf gives -1 only for new ones); the rest are added
    // with width 0, so each row still carries every column of the table.
    for (int i = 0; i < ADOQryResult->FieldCount(); ++i) {
        const QString field = ADOQryResult->Fields(i).FieldName();
        if (DBGridResult->columnOf(field) < 0)
            DBGridResult->addColumn(field, field, 0, {}, false);
    }
}

TFrmSelectCustomer::Choice TFrmSelectCustomer::choice() const
{
    // No open set, no rows or no current row gives an empty Choice.
    if (!ADOQryResult->Active() || ADOQryResult->IsEmpty() || ADOQryResult->currentRow() < 0)
        return {};
    const auto text = [this](const char* field) {
        return ADOQryResult->FieldByName(QString::fromLatin1(field)).AsString();
    };
    return { text("N_ID"), text("N_KH_ID"), text("N_KH_S_NAME"), text("N_KH_NAME"), text("N_KY_TYPE") };
}

void TFrmSelectCustomer::choose()
{
    // The same guard keeps DialogConfirmed unset and the dialog open when there is no row to
    // choose.
    if (!ADOQryResult->Active() || ADOQryResult->IsEmpty() || ADOQryResult->currentRow() < 0)
        return;
    DialogConfirmed = true;
    accept();
}

} // namespace qxd
