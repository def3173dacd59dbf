#include "plugins/mfgset/Select_Product_Type.h"

#include "common/data/LoginState.h"
#include "common/pattern/FormToolBar.h"

#include <QToolButton>

namespace qxd::mfgset {

TfrmSelect_Product_Type::TfrmSelect_Product_Type(QWidget* parent, const QString& root)
    : CodeTreeDialog({ QStringLiteral("JCGL_WZLBWH"), QStringLiteral("WZLBCODE"), QStringLiteral("WZLBMC"),
                         QStringLiteral("PARENTCODE"), root, {} },
        parent)
{
    setObjectName(QStringLiteral("frmSelect_Product_Type"));
    setWindowTitle(
        root == QLatin1String("WLLB") ? QStringLiteral("请选择物料类别") : QStringLiteral("请选择产品类别"));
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
    accept();
}

TfrmSelect_Product_Type::Choice TfrmSelect_Product_Type::choice() const
{
    const QTreeWidgetItem* node = TreeViewDetail->currentItem();
    return { CodeTreeView::codeOf(node), node ? node->text(0) : QString() };
}

} // namespace qxd::mfgset
