/*
 * A category picker built on CodeTreeDialog. The root code chooses the table: "GYLB" reads
 * JCGL_GYLBWH and any other root reads JCGL_WZLBWH, both using PARENTCODE as the parent column.
 * The tree is loaded in the constructor. After the dialog closes, callers read DialogConfirmed and
 * then choice(), which reports the current node's code and text.
 */
#include "plugins/mfgset/Select_Product_Type.h"

#include "common/data/LoginState.h"
#include "common/pattern/FormToolBar.h"

#include <QToolButton>

namespace qxd::mfgset {

namespace {

CodeTreeTable categoryTable(const QString& root)
{
    // Only GYLB selects process categories; CPLB, WLLB or any other value uses the material
    // category table, and the root is passed on as given.
    if (root == QLatin1String("GYLB"))
        return { QStringLiteral("JCGL_GYLBWH"), QStringLiteral("GYLBCODE"), QStringLiteral("GYLBMC"),
            QStringLiteral("PARENTCODE"), root, {} };
    return { QStringLiteral("JCGL_WZLBWH"), QStringLiteral("WZLBCODE"), QStringLiteral("WZLBMC"),
        QStringLiteral("PARENTCODE"), root, {} };
}

} // namespace

TfrmSelect_Product_Type::TfrmSelect_Product_Type(QWidget* parent, const QString& root)
    : CodeTreeDialog(categoryTable(root), parent)
{
    setObjectName(root == QLatin1String("GYLB") ? QStringLiteral("frmselect_gongyi_type")
                                                : QStringLiteral("frmSelect_Product_Type"));
    // WLLB gets the material title, GYLB the process title, and anything else the product title.
    setWindowTitle(root == QLatin1String("WLLB") ? QStringLiteral("请选择物料类别")
            : root == QLatin1String("GYLB")      ? QStringLiteral("请选择工艺类别")
                                                 : QStringLiteral("请选择产品类别"));
    // DialogConfirmed starts false, so closing through 关闭 or the window frame leaves the choice
    // unconfirmed.
    DialogConfirmed = false;
    TreeViewDetail->setObjectName(QStringLiteral("TreeViewType"));
    ToolBtnSelect = ToolBar1->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    connect(ToolBtnSelect, &QToolButton::clicked, this, &TfrmSelect_Product_Type::choose);
    connect(TreeViewDetail, &QTreeWidget::itemDoubleClicked, this, &TfrmSelect_Product_Type::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    loadTree(QStringLiteral("读取类别失败！"));
}

void TfrmSelect_Product_Type::choose()
{
    // "All" is no category: closing on it chooses nothing.
    DialogConfirmed = !TreeViewDetail->isRoot(TreeViewDetail->currentItem());
    // The dialog is accepted even on the root node, so callers must test DialogConfirmed rather
    // than the result of exec().
    accept();
}

TfrmSelect_Product_Type::Choice TfrmSelect_Product_Type::choice() const
{
    const QTreeWidgetItem* node = TreeViewDetail->currentItem();
    // The name is empty when no item is current.
    return { CodeTreeView::codeOf(node), node ? node->text(0) : QString() };
}

} // namespace qxd::mfgset
