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

// The staff picker "请选择人员", optionally narrowed to one department; called
// through pick<TfrmSelect_Person>(parent). The choice is the current row of
// ADOQryResult (YGCODE, N_EMPL_NAME, BMCODE, BMMC).
class TfrmSelect_Person : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString code;
        QString name;
        QString departmentCode;
        QString departmentName; // empty for an employee without a department
    };

    explicit TfrmSelect_Person(QWidget* parent = nullptr);

    // The employee of the current row (empty when there is none).
    Choice choice() const;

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
