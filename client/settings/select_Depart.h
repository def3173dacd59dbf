#pragma once
#include "common/setname/CodeTree.h"

class QToolButton;

namespace qxd {

// The department picker "请选择部门". After it closes DialogConfirmed tells
// whether "选择" was used; the choice is departmentName() / departmentCode(),
// both empty when the root "All" was chosen (no department). A chosen
// department is also the current row of ADOQryComm (BMCODE, BMMC).
class TfrmSelect_Depart : public CodeTreeDialog {
    Q_OBJECT
public:
    explicit TfrmSelect_Depart(QWidget* parent = nullptr);

    QString departmentName() const { return m_name; }
    QString departmentCode() const { return m_code; }

    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;

private:
    void choose();

    QString m_name;
    QString m_code;
};

} // namespace qxd
