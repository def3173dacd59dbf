#pragma once
// "基础维护设置": the entries of seven categories of the dictionary T_DIC_M
// (customer source, level, state, stage, industry, enterprise nature and the
// stages of a sales opportunity with their probability) that the customer
// forms offer in their list boxes. Each change runs in one server transaction
// with its operation-log row.
#include "common/kit/RecordCard.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace qxd {

class DataGrid;
class FormToolBar;
class LabeledEdit;

class TFrmCustome_set : public QDialog, private RecordCardForm {
    Q_OBJECT
public:
    explicit TFrmCustome_set(QWidget* parent = nullptr);

    // Shows the category of the radio group's item `index` (0 = 客户来源设置).
    void setCategory(int index);
    QString categoryKey() const { return m_categoryKey; }
    // N_DIC_MR_ID of the entry shown (allocated already for a new one).
    QString entryKey() const { return m_entryKey; }
    RecordCard* card() const { return m_card; }

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnNew;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnUp; // 上移: the shown entry one place up in its list
    QToolButton* ToolBtnDown; // 下移
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;
    QGroupBox* RadioGroup1; // items "RadioGroup1_" + category key
    DataGrid* DBGridEh1;
    QWidget* Panel2;
    LabeledEdit* LabeledEdit1; // 名称
    LabeledEdit* LabeledEdit2; // 机率 (sales-opportunity stages only)
    QLabel* LabelPercent;

private:
    void dropBlankRow();
    void moveEntry(int step);

    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    void prepareNew() override;
    bool checkEntry() override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override { return m_entryKey; }
    QString keyField() const override { return QStringLiteral("N_DIC_MR_ID"); }

    QButtonGroup* m_categories;
    RecordCard* m_card;
    QString m_categoryKey;
    QString m_entryKey;
    // The list shows a blank row for a new entry until it is saved or cancelled.
    bool m_blankRow = false;
    int m_rowBeforeNew = -1;
};

} // namespace qxd
