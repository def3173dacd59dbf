/*
 * Department maintenance over departmentTree(). Each action starts from the tree's current item
 * and runs its database change inside RunLogged under "系统功能", with a remark and an operation name.
 * The tree is changed only after that call succeeds, so a failure leaves the tree as it was. New
 * and changed names come from TfrmSet_Name::ask with the tree's uniqueness rule, and
 * NameInputResult is cleared after every ask.
 */
#include "client/settings/set_depart.h"

#include "client/settings/DepartmentTree.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataErrors.h"
#include "common/data/LoginState.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"

#include <QToolButton>

namespace qxd {

namespace {

const QString kLogSubsystem = QStringLiteral("系统功能");
// The refusals of the database (schema/account.sql) read as they stand.
const QString kHasStaff = QStringLiteral("该部门底下还有员工，不允许删除!");
// Both refusals are matched as substrings of the error message in deleteDepartment. kHasChildren
// is also shown directly when the tree already has sub-items.
const QString kHasChildren = QStringLiteral("该部门底下还有子部门，不允许删除!");

} // namespace

TfrmSet_Depart::TfrmSet_Depart(QWidget* parent)
    : CodeTreeDialog(departmentTree(), parent)
{
    setObjectName(QStringLiteral("frmSet_Depart"));
    setWindowTitle(QStringLiteral("部门设置"));
    ToolBtnSib = ToolBar1->addButton(QStringLiteral("ToolBtnSib"), QStringLiteral("同级"));
    ToolBtnSub = ToolBar1->addButton(QStringLiteral("ToolBtnSub"), QStringLiteral("子级"));
    ToolBtnDel = ToolBar1->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"));
    ToolBtnMod = ToolBar1->addButton(QStringLiteral("ToolBtnMod"), QStringLiteral("修改"));
    ToolBar1->addSeparator();
    ToolButtonHelp = ToolBar1->addButton(QStringLiteral("ToolButtonHelp"), QStringLiteral("帮助"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    TreeViewDetail->setAccessibleName(QStringLiteral("部门"));
    setFixedSize(360, 460);

    connect(ToolBtnSib, &QToolButton::clicked, this, [this] { addDepartment(false); });
    connect(ToolBtnSub, &QToolButton::clicked, this, [this] { addDepartment(true); });
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmSet_Depart::deleteDepartment);
    connect(ToolBtnMod, &QToolButton::clicked, this, &TfrmSet_Depart::renameDepartment);
    connect(ToolButtonHelp, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    installHelpKey(this);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QWidget::close);
    loadTree(QStringLiteral("读取部门失败！"));
}

void TfrmSet_Depart::addDepartment(bool child)
{
    QTreeWidgetItem* current = TreeViewDetail->currentItem();
    // The root has no parent, so "同级" on it is ignored, while "子级" on the root is allowed.
    if (!current || (!child && TreeViewDetail->isRoot(current)))
        return;
    // For example, "子级" on the root adds a top-level department, and "同级" on a top-level
    // department adds under the root.
    QTreeWidgetItem* parent = child ? current : current->parent();
    const QString name = TfrmSet_Name::ask(this, {}, departmentTree().uniqueness());
    NameInputResult.clear();
    // An empty answer means nothing is inserted or logged.
    if (name.isEmpty())
        return;
    QString code;
    try {
        RunLogged(kLogSubsystem, QStringLiteral("部门维护,新增部门：") + name, QStringLiteral("新增"),
            [&] { code = departmentTree().insertRow(name, TreeViewDetail->parentCodeFor(parent)); });
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("新增失败！"), error);
        return;
    }
    // The node takes the code returned by insertRow, so later actions on it address the stored
    // row.
    TreeViewDetail->addNode(parent, name, code);
}

void TfrmSet_Depart::deleteDepartment()
{
    QTreeWidgetItem* current = TreeViewDetail->currentItem();
    if (!current || TreeViewDetail->isRoot(current))
        return;
    // Sub-departments are seen in the tree before any call. Staff are not in the tree, so only the
    // database refusal reports them.
    if (current->childCount() > 0) {
        Dialogs::information(this, kHasChildren);
        return;
    }
    const QString name = current->text(0);
    try {
        RunLogged(kLogSubsystem, QStringLiteral("部门维护,删除部门：") + name, QStringLiteral("删除"),
            [&] { departmentTree().deleteRow(CodeTreeView::codeOf(current)); });
    } catch (const DataError& error) {
        // The database refuses a department that still has staff or sub-departments.
        for (const QString& refusal : { kHasStaff, kHasChildren })
            if (error.message().contains(refusal)) {
                Dialogs::information(this, refusal);
                return;
            }
        ShowFailure(this, QStringLiteral("删除失败！"), error);
        return;
    }
    // Deleting the item also detaches it from its parent in the tree, and this runs only after the
    // row is gone.
    delete current;
}

void TfrmSet_Depart::renameDepartment()
{
    QTreeWidgetItem* current = TreeViewDetail->currentItem();
    if (!current || TreeViewDetail->isRoot(current))
        return;
    const QString code = CodeTreeView::codeOf(current);
    const QString oldName = current->text(0);
    // Unlike adding, the department's own code is passed to uniqueness.
    const QString name = TfrmSet_Name::ask(this, oldName, departmentTree().uniqueness(code));
    NameInputResult.clear();
    if (name.isEmpty() || name == oldName)
        return; // cancelled or unchanged: nothing to store or log
    try {
        // The log remark carries the new name.
        RunLogged(kLogSubsystem, QStringLiteral("部门维护,修改部门：") + name, QStringLiteral("修改"),
            [&] { departmentTree().renameRow(code, name); });
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("修改失败！"), error);
        return;
    }
    current->setText(0, name);
}

} // namespace qxd
