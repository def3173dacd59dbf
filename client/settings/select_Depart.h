#pragma once
#include "common/setname/CodeTree.h"

class QToolButton;

namespace qxd {

// The department picker "请选择部门", called through pick<TfrmSelect_Depart>(parent):
//
//     if (const auto department = pick<TfrmSelect_Depart>(this))
//         LabeledEdit2->setText(department->name);
//
// The choice is empty (code and name) when the root "All" was chosen: no
// department. A chosen department is also the current row of ADOQryComm
// (BMCODE, BMMC).
class TfrmSelect_Depart : public CodeTreeDialog {
    Q_OBJECT
public:
    struct Choice {
        QString code;
        QString name;
    };

    explicit TfrmSelect_Depart(QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }

    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;

private:
    void choose();

    Choice m_choice;
};

} // namespace qxd
