/*
 * Picks one service from the item master JCGL_WZWH joined to its categories in JCGL_WZLBWH. The
 * grid is narrowed in two ways that clear each other: choosing a category node in the tree empties
 * the condition boxes, while pressing "查询" moves the tree back to its root without running the
 * node handler. Every filter goes through open, which appends its condition to the join and orders
 * by service code. choose accepts only when the grid has rows, and choice reads the current row's
 * fields as text.
 */
#include "client/sales/select_Product2.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/pattern/FormToolBar.h"
#include "common/setname/CodeTree.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TfrmSelect_Product2::TfrmSelect_Product2(QWidget* parent)
    : QDialog(parent)
    , ADOQrySelect(new ClientDataSet(QStringLiteral("ADOQrySelect"), this))
{
    setObjectName(QStringLiteral("frmSelect_Product2"));
    setWindowTitle(QStringLiteral("请选择服务"));
    DialogConfirmed = false;
    frmDataModule->attach(ADOQrySelect, QStringLiteral("DataSetProvider1"));

    auto* toolBar = new FormToolBar;
    ToolBtnQry = toolBar->addButton(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"));
    ToolBtnClear = toolBar->addButton(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"));
    ToolBtnSelect = toolBar->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = toolBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));

    const auto box = [](const char* name, const QString& caption) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        return edit;
    };
    Edit_Num = box("Edit_Num", QStringLiteral("服务编号："));
    Edit_Name = box("Edit_Name", QStringLiteral("服务名称："));
    Edit_Standard = box("Edit_Standard", QStringLiteral("规 格："));
    Edit_Type = box("Edit_Type", QStringLiteral("型 号："));
    // Hidden and kept out of the form, these two boxes stay empty, so query adds no size or model
    // condition from them.
    Edit_Standard->hide();
    Edit_Type->hide();
    auto* conditions = new QFormLayout;
    conditions->addRow(QStringLiteral("服务编号："), Edit_Num);
    conditions->addRow(QStringLiteral("服务名称："), Edit_Name);

    TreeViewType = new CodeTreeView({ QStringLiteral("JCGL_WZLBWH"), QStringLiteral("WZLBCODE"),
        QStringLiteral("WZLBMC"), QStringLiteral("PARENTCODE"), QStringLiteral("CPLB"), {} });
    TreeViewType->setObjectName(QStringLiteral("TreeViewType"));
    auto* typeGroup = new QGroupBox(QStringLiteral("服务类别"));
    auto* typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addLayout(conditions);
    typeLayout->addWidget(TreeViewType, 1);

    DBGridSelect = new DataGrid;
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    DBGridSelect->setDataSet(ADOQrySelect);
    DBGridSelect->setColumns({ { QStringLiteral("WZCODE"), QStringLiteral("服务编号"), 100 },
        { QStringLiteral("WZMC"), QStringLiteral("服务名称"), 180 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 60 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 80, QStringLiteral("#,##0.00") } });
    auto* serviceGroup = new QGroupBox(QStringLiteral("服务"));
    auto* serviceLayout = new QVBoxLayout(serviceGroup);
    serviceLayout->addWidget(DBGridSelect);

    auto* body = new QHBoxLayout;
    body->addWidget(typeGroup, 1);
    body->addWidget(serviceGroup, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body, 1);
    resize(760, 460);

    connect(ToolBtnQry, &QToolButton::clicked, this, &TfrmSelect_Product2::query);
    // Moving to the root and running selectNode empties the boxes and lists every service; the
    // direct call covers a root that was already current, when no change signal comes.
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] {
        TreeViewType->setCurrentItem(TreeViewType->root());
        selectNode();
    });
    connect(ToolBtnSelect, &QToolButton::clicked, this, &TfrmSelect_Product2::choose);
    connect(DBGridSelect, &DataGrid::rowDoubleClicked, this, &TfrmSelect_Product2::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(TreeViewType, &QTreeWidget::currentItemChanged, this, &TfrmSelect_Product2::selectNode);

    // The tree loads with its signals blocked so loading does not run selectNode; open({}) then
    // fills the grid once with every service. A load failure is shown and the dialog still opens.
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->load(*frmDataModule->ADOQryComm);
    });
    open({});
}

void TfrmSelect_Product2::open(const QString& condition)
{
    // The condition must begin with " and ", since it is appended to the join's where clause; an
    // empty one lists all rows. A failed read is shown to the user.
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*ADOQrySelect,
            QStringLiteral(
                "select * from JCGL_WZWH, JCGL_WZLBWH where JCGL_WZLBWH.WZLBCODE = JCGL_WZWH.WZLBCODE")
                + condition + QStringLiteral(" order by JCGL_WZWH.WZCODE"));
    });
}

void TfrmSelect_Product2::selectNode()
{
    for (QLineEdit* box : { Edit_Num, Edit_Name, Edit_Standard, Edit_Type })
        box->clear();
    QTreeWidgetItem* node = TreeViewType->currentItem();
    // No current node, or the root, means no category filter.
    open(!node || TreeViewType->isRoot(node)
            ? QString()
            : QStringLiteral(" and JCGL_WZWH.WZLBCODE = ") + sqlQuote(CodeTreeView::codeOf(node)));
}

void TfrmSelect_Product2::query()
{
    {
        // Blocked so that moving to the root does not run selectNode, which would clear the boxes
        // about to be read.
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->setCurrentItem(TreeViewType->root());
    }
    // Wraps the trimmed text in % and quotes it, so "清洗" matches any name containing it; the
    // service number, by contrast, is matched exactly.
    const auto like = [](const QLineEdit* box) { return sqlQuote(u'%' + box->text().trimmed() + u'%'); };
    QString condition;
    if (!Edit_Num->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZCODE = ") + sqlQuote(Edit_Num->text().trimmed());
    if (!Edit_Name->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZMC like ") + like(Edit_Name);
    if (!Edit_Standard->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZGG like ") + like(Edit_Standard);
    if (!Edit_Type->text().trimmed().isEmpty())
        condition += QStringLiteral(" and WZXH like ") + like(Edit_Type);
    open(condition);
}

void TfrmSelect_Product2::choose()
{
    // With an empty grid there is nothing to choose, and the dialog stays open.
    if (ADOQrySelect->IsEmpty())
        return;
    DialogConfirmed = true;
    accept();
}

TfrmSelect_Product2::Choice TfrmSelect_Product2::choice() const
{
    // Reads the grid's current row; every value, the price included, comes back as text.
    const auto text
        = [this](const char* column) { return ADOQrySelect->FieldByName(QLatin1String(column)).AsString(); };
    return { text("WZCODE"), text("WZMC"), text("WZDW"), text("WZDJ"), text("WZGG"), text("WZXH") };
}

} // namespace qxd
