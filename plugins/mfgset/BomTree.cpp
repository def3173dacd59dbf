/*
 * A dialog that shows one product's bill as a tree, with raw-material totals for the quantity
 * typed in EditQty. The constructor only builds the widgets; nothing is read until explode runs.
 * explode reads every bill afresh, builds both results, and only then replaces the tree and the
 * totals grid. exportTotals sends those totals to a spreadsheet, so it has something to export
 * only after a successful explode has loaded ADOQryRaw.
 */
#include "plugins/mfgset/BomTree.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/RowSet.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridToExcel.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/BomStructure.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace qxd::mfgset {

TfrmBOM_Tree::TfrmBOM_Tree(QWidget* parent, const QString& productCode, const QString& productName)
    : QDialog(parent)
    , ADOQryRaw(new ClientDataSet(QStringLiteral("ADOQryRaw"), this))
    , DBGridRaw(new DataGrid)
    , m_product(productCode)
    , m_name(productName)
{
    setObjectName(QStringLiteral("frmBOM_Tree"));
    setWindowTitle(QStringLiteral("BOM结构 - %1 %2").arg(productCode, productName));
    auto* toolBar = new FormToolBar;
    ToolBtnExplode = toolBar->addButton(QStringLiteral("ToolBtnExplode"), QStringLiteral("展开到原材料"));
    ToolBtnExcel_Out = toolBar->addButton(QStringLiteral("ToolBtnExcel_Out"), QStringLiteral("导到Excel"));
    ToolBtnExit = toolBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    // The box starts at one unit, so a first explode needs no typing.
    EditQty = new QLineEdit(QStringLiteral("1"));
    EditQty->setObjectName(QStringLiteral("EditQty"));
    EditQty->setAccessibleName(QStringLiteral("生产数量："));
    auto* quantityRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("生产数量："));
    label->setBuddy(EditQty);
    quantityRow->addWidget(label);
    quantityRow->addWidget(EditQty);
    quantityRow->addWidget(toolBar, 1);

    TreeViewBOM = new QTreeWidget;
    TreeViewBOM->setObjectName(QStringLiteral("TreeViewBOM"));
    TreeViewBOM->setAccessibleName(QStringLiteral("BOM结构"));
    TreeViewBOM->setHeaderLabels({ QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
        QStringLiteral("单位"), QStringLiteral("单件用量"), QStringLiteral("需求数量") });
    TreeViewBOM->header()->resizeSection(0, 160);
    TreeViewBOM->header()->resizeSection(1, 160);
    DBGridRaw->setObjectName(QStringLiteral("DBGridRaw"));
    DBGridRaw->setDataSet(ADOQryRaw);
    DBGridRaw->setColumns({ { QStringLiteral("WZCODE"), QStringLiteral("物料编号"), 110 },
        { QStringLiteral("WZMC"), QStringLiteral("物料名称"), 160 },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 90 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 60 },
        { QStringLiteral("XQ_NUM"), QStringLiteral("需求总量"), 90 } });
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(TreeViewBOM);
    splitter->addWidget(DBGridRaw);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(quantityRow);
    layout->addWidget(splitter, 1);
    resize(820, 620);

    connect(ToolBtnExplode, &QToolButton::clicked, this, &TfrmBOM_Tree::explode);
    connect(ToolBtnExcel_Out, &QToolButton::clicked, this, &TfrmBOM_Tree::exportTotals);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
}

bool TfrmBOM_Tree::explode()
{
    bool ok = false;
    // The trimmed text must parse as a whole number text and be above zero. "abc", "0" and "-2"
    // are all refused, and the focus returns to the box.
    const double quantity = EditQty->text().trimmed().toDouble(&ok);
    if (!ok || quantity <= 0) {
        Dialogs::information(this, QStringLiteral("生产数量必须是大于0的数字!"));
        EditQty->setFocus();
        return false;
    }
    QList<BomNode> nodes;
    QList<BomLine> raw;
    // All three steps run inside RunShowingFailure. A read error, or a DataError for a stored
    // cycle, is shown to the user, and the previous tree and totals stay on screen untouched.
    if (!RunShowingFailure(this, QStringLiteral("展开BOM失败！"), [&] {
            const BomStructure bills = BomStructure::read();
            nodes = explodeTree(bills, m_product, quantity);
            // explodeToRaw builds its own tree from the same bills, so the totals match the tree
            // shown.
            raw = explodeToRaw(bills, m_product, quantity);
        }))
        return false;

    // The tree is cleared only after success. The recursive add mirrors BomNode children as tree
    // items, each showing its per-unit quantity and its total for the order.
    TreeViewBOM->clear();
    std::function<void(QTreeWidgetItem*, const QList<BomNode>&)> add
        = [&](QTreeWidgetItem* parent, const QList<BomNode>& children) {
              for (const BomNode& node : children) {
                  auto* item = new QTreeWidgetItem(parent,
                      { node.line.code, node.line.name, node.line.size, node.line.unit,
                          quantityText(node.line.quantity), quantityText(node.total) });
                  add(item, node.children);
              }
          };
    // The root item is the product itself, with the quantity asked for in the last column and no
    // per-unit quantity.
    auto* root = new QTreeWidgetItem(TreeViewBOM, { m_product, m_name, {}, {}, {}, quantityText(quantity) });
    add(root, nodes);
    TreeViewBOM->expandAll();

    // The totals become an in-memory RowSet whose column names match the grid columns set in the
    // constructor, so loadRows fills DBGridRaw without any query.
    RowSet totals;
    for (const char* column : { "WZCODE", "WZMC", "WZGG", "WZDW" })
        totals.columns.append({ QLatin1String(column), FieldType::Text });
    totals.columns.append({ QStringLiteral("XQ_NUM"), FieldType::Number });
    for (const BomLine& line : raw)
        totals.rows.append(Row { line.code, line.name, line.size, line.unit, line.quantity });
    ADOQryRaw->loadRows(totals);
    return true;
}

QString TfrmBOM_Tree::exportTitle() const
{
    // The title uses the product name and the quantity exactly as typed in EditQty.
    return QStringLiteral("产品%1%2件展开到原材料").arg(m_name, EditQty->text().trimmed());
}

void TfrmBOM_Tree::exportTotals()
{
    // An empty totals set, as before any explode, exports nothing.
    if (!ADOQryRaw->IsEmpty())
        GridToExcel(DBGridRaw, exportTitle(), this);
}

} // namespace qxd::mfgset
