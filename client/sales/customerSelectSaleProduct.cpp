/*
 * Lets the user pick services from the category tree and the search boxes and collect them, with
 * price and quantity, as sale lines. The category tree and the query button both build a condition
 * in selectNode and rerun open, which reloads the service list. Adding or modifying goes through
 * TfrmcustomerADDSaleProduct, and putRow writes its line into StringGrid1, whose hidden columns
 * keep the fields that are not shown. The grid always keeps at least one row: a blank one is
 * reused by the next add. After accept, chosenLines returns the rows that have a service code.
 */
#include "client/sales/customerSelectSaleProduct.h"

#include "client/sales/SaleFormParts.h"
#include "client/sales/customerADDSaleProduct.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/setname/CodeTree.h"
#include "common/ui/DialogFrame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qxd {

namespace {

// The columns of StringGrid1; those from Code on have no width.
enum Column { Blank, Name, Quantity, Price, Amount, Code, Size, Model, Material, Unit, ColumnCount };

} // namespace

TfrmcustomerSelectSaleProduct::TfrmcustomerSelectSaleProduct(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
    , ADOQrySelect(new ClientDataSet(QStringLiteral("ADOQrySelect"), this))
{
    setObjectName(QStringLiteral("frmcustomerSelectSaleProduct"));
    setWindowTitle(QStringLiteral("请选择服务"));
    frmDataModule->attach(ADOQrySelect, ProviderName);

    TreeViewType = new CodeTreeView({ QStringLiteral("JCGL_WZLBWH"), QStringLiteral("WZLBCODE"),
        QStringLiteral("WZLBMC"), QStringLiteral("PARENTCODE"), QStringLiteral("CPLB"), {} });
    TreeViewType->setObjectName(QStringLiteral("TreeViewType"));
    auto* types = new QGroupBox(QStringLiteral("服务类别"), this);
    (new QVBoxLayout(types))->addWidget(TreeViewType);

    const auto condition = [this](const char* name, const QString& caption) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(caption);
        return box;
    };
    Edit_Num = condition("Edit_Num", QStringLiteral("服务编号："));
    Edit_Name = condition("Edit_Name", QStringLiteral("服务名称："));
    Edit_GG = condition("Edit_GG", QStringLiteral("规格："));
    Edit_XH = condition("Edit_XH", QStringLiteral("型号："));
    // Hidden, but selectNode still reads them; while empty they add no condition.
    Edit_GG->hide();
    Edit_XH->hide();
    Button5 = sales::dialogButton("Button5", QStringLiteral("查询"), this);
    auto* conditions = new QFormLayout;
    conditions->addRow(QStringLiteral("服务编号："), Edit_Num);
    conditions->addRow(QStringLiteral("服务名称："), Edit_Name);

    DBGridSelect = new DataGrid(this);
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    DBGridSelect->setDataSet(ADOQrySelect);
    DBGridSelect->addColumn(QStringLiteral("WZCODE"), QStringLiteral("服务编号"), 90);
    DBGridSelect->addColumn(QStringLiteral("WZMC"), QStringLiteral("服务名称"), 150);
    DBGridSelect->addColumn(QStringLiteral("WZDJ"), QStringLiteral("单价"), 80, kAmountFormat);
    Button7 = sales::dialogButton("Button7", QStringLiteral("添加服务"), this);
    auto* services = new QGroupBox(QStringLiteral("服务"), this);
    auto* servicesLayout = new QVBoxLayout(services);
    servicesLayout->addLayout(conditions);
    servicesLayout->addWidget(Button5, 0, Qt::AlignRight);
    servicesLayout->addWidget(DBGridSelect, 1);
    servicesLayout->addWidget(Button7, 0, Qt::AlignRight);

    // Starts with one blank row, which the first added service fills.
    StringGrid1 = new QTableWidget(1, ColumnCount, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("所添加的服务"));
    StringGrid1->setHorizontalHeaderLabels(
        { QString(), QStringLiteral("服务名称"), QStringLiteral("销售数量"), QStringLiteral("销售价格"),
            QStringLiteral("销售金额"), QStringLiteral("服务编码"), QStringLiteral("产品规格"),
            QStringLiteral("产品型号"), QStringLiteral("产品材质"), QStringLiteral("计量单位") });
    // Cells are never typed into; they change only through putRow.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->verticalHeader()->hide();
    // Only the blank marker and name columns get fixed widths; the rest are hidden or left at the
    // default.
    StringGrid1->setColumnWidth(Blank, 12);
    StringGrid1->setColumnWidth(Name, 130);
    for (int column = Code; column < ColumnCount; ++column)
        StringGrid1->setColumnHidden(column, true);
    Button1 = sales::dialogButton("Button1", QStringLiteral("删除"), this);
    Button2 = sales::dialogButton("Button2", QStringLiteral("修改"), this);
    auto* added = new QGroupBox(QStringLiteral("所添加的服务"), this);
    auto* addedLayout = new QVBoxLayout(added);
    addedLayout->addWidget(StringGrid1, 1);
    addedLayout->addLayout(rightAlignedButtons({ Button2, Button1 }));

    Button4 = sales::dialogButton("Button4", QStringLiteral("确定"), this);
    Button3 = sales::dialogButton("Button3", QStringLiteral("取消"), this);

    auto* body = new QHBoxLayout;
    body->addWidget(types, 2);
    body->addWidget(services, 3);
    body->addWidget(added, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(rightAlignedButtons({ Button4, Button3 }));
    resize(980, 500);

    connect(Button5, &QPushButton::clicked, this, &TfrmcustomerSelectSaleProduct::query);
    connect(Button7, &QPushButton::clicked, this, &TfrmcustomerSelectSaleProduct::addService);
    connect(DBGridSelect, &DataGrid::rowDoubleClicked, this, &TfrmcustomerSelectSaleProduct::addService);
    connect(Button1, &QPushButton::clicked, this, &TfrmcustomerSelectSaleProduct::removeRow);
    connect(Button2, &QPushButton::clicked, this, &TfrmcustomerSelectSaleProduct::modifyRow);
    connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing a category reruns the query with it and the typed conditions.
    connect(TreeViewType, &QTreeWidget::currentItemChanged, this, &TfrmcustomerSelectSaleProduct::selectNode);

    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        // Signals are blocked so that filling the tree does not run selectNode; open({}) then
        // lists every service once.
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->load(*frmDataModule->ADOQryComm);
    });
    open({});
}

void TfrmcustomerSelectSaleProduct::open(const QString& condition)
{
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        // The condition is appended after the join clause, so each part starts with " and ".
        OpenSQLText(*ADOQrySelect,
            QStringLiteral(
                "select * from JCGL_WZWH, JCGL_WZLBWH where JCGL_WZLBWH.WZLBCODE = JCGL_WZWH.WZLBCODE")
                + condition);
    });
}

// A category and the typed conditions; categories are found by code, so two
// categories of one name stay apart.
void TfrmcustomerSelectSaleProduct::selectNode()
{
    QTreeWidgetItem* node = TreeViewType->currentItem();
    QString condition;
    // The root stands for every category and adds no condition.
    if (node && !TreeViewType->isRoot(node))
        condition = QStringLiteral(" and JCGL_WZWH.WZLBCODE = ") + sqlQuote(CodeTreeView::codeOf(node));
    // Name, size and model match any text containing the typed value, the service number only an
    // exact one; each value is quoted as a SQL literal.
    const auto like = [](const QLineEdit* box) { return sqlQuote(u'%' + box->text().trimmed() + u'%'); };
    // With category "A" chosen and "oil" typed as the name, the statement ends with the category
    // code condition and a like on "%oil%".
    if (!Edit_Num->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZCODE = ") + sqlQuote(Edit_Num->text().trimmed());
    if (!Edit_Name->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZMC like ") + like(Edit_Name);
    if (!Edit_GG->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZGG like ") + like(Edit_GG);
    if (!Edit_XH->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZXH like ") + like(Edit_XH);
    open(condition);
}

void TfrmcustomerSelectSaleProduct::query()
{
    {
        // The tree moves to the root without running selectNode, so the query runs once, with the
        // typed conditions only.
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->setCurrentItem(TreeViewType->root());
    }
    selectNode();
}

void TfrmcustomerSelectSaleProduct::addService()
{
    // Nothing to add when the list is closed or empty.
    if (!ADOQrySelect->Active() || ADOQrySelect->IsEmpty())
        return;
    const auto text
        = [this](const char* column) { return ADOQrySelect->FieldByName(QLatin1String(column)).AsString(); };
    sales::SaleLine line;
    line.code = text("WZCODE");
    line.name = text("WZMC");
    line.size = text("WZGG");
    line.model = text("WZXH");
    line.material = text("WZCZ");
    line.unit = text("WZDW");
    // The stored price is turned into cents and back into fixed text, the form the add dialog
    // expects.
    line.price = money::fixedText(money::centsOf(ADOQrySelect->FieldByName(QStringLiteral("WZDJ")).Value()));
    TfrmcustomerADDSaleProduct dialog(this);
    dialog.setLine(line);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The last row is reused when it has no name, as the first blank row or a cleared one does;
    // otherwise the new line goes after it.
    int row = StringGrid1->rowCount() - 1;
    if (!rowLine(row).name.isEmpty())
        StringGrid1->insertRow(++row);
    putRow(row, dialog.line());
    StringGrid1->setCurrentCell(row, Name);
}

void TfrmcustomerSelectSaleProduct::removeRow()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    // The last row is blanked instead of removed, so addService always finds a row to reuse or
    // follow.
    if (StringGrid1->rowCount() > 1)
        StringGrid1->removeRow(row);
    else
        putRow(row, {});
}

void TfrmcustomerSelectSaleProduct::modifyRow()
{
    const int row = StringGrid1->currentRow();
    // A blank row has no code and nothing to modify.
    if (row < 0 || rowLine(row).code.isEmpty())
        return;
    TfrmcustomerADDSaleProduct dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改服务"));
    dialog.setLine(rowLine(row));
    if (dialog.exec() == QDialog::Accepted)
        putRow(row, dialog.line());
}

sales::SaleLine TfrmcustomerSelectSaleProduct::rowLine(int row) const
{
    // A cell without an item reads as empty text.
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = StringGrid1->item(row, column);
        return item ? item->text() : QString();
    };
    return { cell(Code), cell(Name), cell(Size), cell(Model), cell(Material), cell(Unit), cell(Quantity),
        cell(Price), cell(Amount) };
}

void TfrmcustomerSelectSaleProduct::putRow(int row, const sales::SaleLine& line)
{
    // New items replace every cell, so putRow with an empty line blanks the row.
    const QString cells[ColumnCount] = { QString(), line.name, line.quantity, line.price, line.amount,
        line.code, line.size, line.model, line.material, line.unit };
    for (int column = 0; column < ColumnCount; ++column)
        StringGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QList<sales::SaleLine> TfrmcustomerSelectSaleProduct::chosenLines() const
{
    QList<sales::SaleLine> lines;
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // Rows without a service code, such as the blank one, are not returned.
        if (const sales::SaleLine line = rowLine(row); !line.code.isEmpty())
            lines << line;
    }
    return lines;
}

// Enter moves on to the next control, as in the other entry forms.
void TfrmcustomerSelectSaleProduct::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Enter moves on; with a modifier the key goes to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qxd
