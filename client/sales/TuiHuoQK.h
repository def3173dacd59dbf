#pragma once
#include "client/templates/pattern_Add.h"

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class LabeledEdit;

// The returns card "退货情况" over T_KH_RETURN on the entry template: when and
// how goods came back, who received them, which product (copied by name from
// the service picker, not linked to a sale), why, and how it was settled.
class TFrmTuiHuoQK : public TfrmPattern_Add {
    Q_OBJECT
public:
    explicit TFrmTuiHuoQK(QWidget* parent = nullptr);

    // The number (N_ID) of the shown return.
    QString shownKey() const { return m_number; }

    QDateEdit* DateTimePicker1;
    QComboBox* ComboBoxFangS;
    LabeledEdit* LabeledEditPerson;
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditKHPerson;
    LabeledEdit* LabeledEditKHBM;
    LabeledEdit* LabeledEditKHMC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEditChanPin;
    QPushButton* BitBtn3;
    LabeledEdit* LabeledEditGG;
    LabeledEdit* LabeledEditDJ;
    LabeledEdit* LabeledEditXHAO;
    LabeledEdit* LabeledEditDW;
    LabeledEdit* LabeledEditNUM;
    QPlainTextEdit* MemoNeiR;
    QPlainTextEdit* MemoYuanY;
    QPlainTextEdit* MemoJieGuo;

protected:
    void SetBrowseState() override;
    void SetEditState(bool inserting) override;
    void ShowRecord() override;
    void ClearForm() override;
    void PrepareNew() override;
    bool CheckEntry() override;
    void WriteRecord(const QString& operation) override;
    QString RecordRemark(RecordOperation operation) const override;
    QString RecordKey() const override { return m_number; }
    QString RecordKeyField() const override { return QStringLiteral("N_ID"); }

private:
    void buildFields();
    void chooseCustomer();
    void choosePerson();
    void chooseProduct();
    void setEntryEnabled(bool editing);
    QList<LabeledEdit*> edits() const;
    QList<QPlainTextEdit*> memos() const;

    QString m_number; // N_ID of the shown or entered return
};

} // namespace qxd
