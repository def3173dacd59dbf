#pragma once
#include "common/setname/CodeTree.h"

class QToolButton;

namespace qxd {

// Department maintenance "部门设置": the department tree, where "同级" and "子级"
// add a department beside or below the current one, "修改" renames it and
// "删除" removes an empty one. Every change runs in one server transaction and
// is logged.
class TfrmSet_Depart : public CodeTreeDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Depart(QWidget* parent = nullptr);

    QToolButton* ToolBtnSib;
    QToolButton* ToolBtnSub;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnMod;
    QToolButton* ToolButtonHelp;
    QToolButton* ToolBtnExit;

private:
    void addDepartment(bool child);
    void deleteDepartment();
    void renameDepartment();
};

} // namespace qxd
