#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;

// The staff picker "请选择人员", optionally narrowed to one department. After it
// closes DialogConfirmed tells whether an employee was chosen; the choice is the
// current row of ADOQryResult (YGCODE, N_EMPL_NAME, BMCODE, BMMC).
class TfrmSelect_Person : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelect_Person(QWidget* parent = nullptr);

    // The chosen employee's name (N_EMPL_NAME of the current row).
    QString employeeName() const;

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;
    QLabel* Label1;
    QLineEdit* EditDepart;
    QPushButton* BitBtnDepart;
    DataGrid* DBGridEh1;
    ClientDataSet* ADOQryResult;

private:
    void chooseDepartment();
    void listStaff();
    void choose();

    QString m_departmentCode; // empty: every department
};

} // namespace qxd
