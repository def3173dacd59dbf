#pragma once
#include "common/kit/RecordCard.h"

#include <QDialog>

class QPushButton;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

// Staff maintenance "员工设置": the list of employees with their departments and
// an entry strip above it, on the kit's RecordCard. Changes are not logged, and
// "删除" removes the highlighted employee without asking.
class TfrmSet_Person : public QDialog, private RecordCardForm {
    Q_OBJECT
public:
    explicit TfrmSet_Person(QWidget* parent = nullptr);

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
    void chooseDepartment();

    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    bool checkEntry() override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation) const override { return {}; }
    QString recordKey() const override { return m_employeeCode; }
    QString keyField() const override { return QStringLiteral("YGCODE"); }

    RecordCard* m_card;
    QString m_employeeCode;
    QString m_departmentCode;
};

} // namespace qxd
