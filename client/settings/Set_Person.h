#pragma once
#include <QDialog>

class QPushButton;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

// Staff maintenance "员工设置": the list of employees with their departments and
// an entry strip above it. "新增" and "修改" switch to the edit state, "保存"
// stores the entry, "删除" removes the highlighted employee.
class TfrmSet_Person : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Person(QWidget* parent = nullptr);

    // The smallest positive employee number not in use, given the numbers in use;
    // codes that are not whole numbers are passed over.
    static QString firstFreeCode(const QStringList& codesInUse);

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnNew;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;
    LabeledEdit* LabeledEdit1; // 员工名称
    LabeledEdit* LabeledEdit2; // 部门名称, filled by the department picker
    QPushButton* Button1;
    DataGrid* DBGridEh1;
    ClientDataSet* ClientDataSet1;

protected:
    void reject() override;

private:
    void setEditState(bool editing);
    void showRow();
    void clearForm();
    void reloadList(const QString& selectCode);
    void startNew();
    void startModify();
    void cancelEntry();
    void chooseDepartment();
    void save();
    void deleteEmployee();
    QString nextFreeCode();

    QString m_mode; // "NEW", "MOD" or empty
    QString m_employeeCode;
    QString m_departmentCode;
};

} // namespace qxd
