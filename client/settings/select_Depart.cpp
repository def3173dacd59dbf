/*
 * Department picker over departmentTree(), loaded when the dialog is built. The select button and
 * a double-click both run choose. It rechecks a non-root department in the database, stores its
 * code and current name in m_choice, and accepts the dialog.
 */
#include "client/settings/select_Depart.h"

#include "client/settings/DepartmentTree.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"

#include <QToolButton>

namespace qxd {

TfrmSelect_Depart::TfrmSelect_Depart(QWidget* parent)
    : CodeTreeDialog(departmentTree(), parent)
{
    setObjectName(QStringLiteral("frmSelect_Depart"));
    setWindowTitle(QStringLiteral("请选择部门"));
    ToolBtnSelect = ToolBar1->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    TreeViewDetail->setAccessibleName(QStringLiteral("部门"));
    setFixedSize(320, 420);

    connect(ToolBtnSelect, &QToolButton::clicked, this, &TfrmSelect_Depart::choose);
    connect(TreeViewDetail, &QTreeWidget::itemDoubleClicked, this, &TfrmSelect_Depart::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QWidget::close);
    loadTree(QStringLiteral("读取部门失败！"));
}

void TfrmSelect_Depart::choose()
{
    QTreeWidgetItem* current = TreeViewDetail->currentItem();
    if (!current)
        return;
    // For the root, m_choice keeps its default empty code and name, meaning no department.
    if (!TreeViewDetail->isRoot(current)) {
        // The department may have gone since the tree was read.
        const QString code = CodeTreeView::codeOf(current);
        try {
            OpenSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("select BMCODE, BMMC from JCGL_BMWH where BMCODE = ") + sqlQuote(code));
        } catch (const DataError& error) {
            ShowFailure(this, QStringLiteral("读取部门失败！"), error);
            return;
        }
        if (frmDataModule->ADOQryComm->IsEmpty()) {
            Dialogs::information(this, QStringLiteral("该部门已被删除，请重新选择！"));
            return;
        }
        // The name comes from the fresh query rather than the tree text, so a department renamed
        // since loading is returned under its current name.
        m_choice = { code, frmDataModule->ADOQryComm->FieldByName(QStringLiteral("BMMC")).AsString() };
    }
    // The root and a rechecked department both end here; a failed or empty lookup has already
    // returned, leaving the dialog open.
    DialogConfirmed = true;
    accept();
}

} // namespace qxd
