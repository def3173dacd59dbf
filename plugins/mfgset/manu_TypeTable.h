#pragma once
// The four type tables of the manufacturing data (plan types, machines, demand
// types, forecast types): one form, four configurations.
#include "common/kit/RecordCard.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace qxd {
class DataGrid;
class LabeledEdit;
} // namespace qxd

namespace qxd::mfgset {

struct TypeTableConfig {
    QString objectName; // "frmmanu_jhlxwh"
    QString caption; // "计划类型维护"
    QString table; // "JCGL_JHLXWH"
    QString codeColumn; // "JHLXCODE"
    QString nameColumn; // "JHLXMC"
    QString prefix; // "SCJH"; the DH key is the table name

    static TypeTableConfig jhlxwh();
    static TypeTableConfig jtsbwh();
    static TypeTableConfig xqlxwh();
    static TypeTableConfig yclxwh();
};

class TfrmManuTypeTable : public QDialog, public RecordCardForm {
    Q_OBJECT
public:
    TfrmManuTypeTable(QWidget* parent, const TypeTableConfig& config);
    bool load();

    ClientDataSet* ADOQryResult;
    QLineEdit* EditNum;
    QLineEdit* EditName;
    QLineEdit* LabeledEdit1;
    DataGrid* DBGridResult;
    QToolButton* ToolBtnAdd;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnExit;
    RecordCard* card() const { return m_card; }

protected:
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    void prepareNew() override;
    bool checkEntry() override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override;
    QString keyField() const override { return m_config.codeColumn; }

private:
    TypeTableConfig m_config;
    RecordCard* m_card;
    QString m_rememberedCode;
};

} // namespace qxd::mfgset
