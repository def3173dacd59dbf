#pragma once
// "产品报价": the price offered to one customer for one service or product on
// a date, a card on the entry template over T_KH_PRO_PRICE. Quote numbers are
// "CPBJ" + the day's running number.
//
//     Tfrmcustomer_price quote(this);            // a new quote, already started
//     Tfrmcustomer_price quote(this, number);    // that quote, being modified
#include "client/templates/pattern_Add.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class BlankableDateEdit;
class LabeledEdit;

class Tfrmcustomer_price : public TfrmPattern_Add {
    Q_OBJECT
public:
    // Without `quoteNumber`: every quote behind, the last one current, and a
    // new quote started. With it: that quote alone, in its modify state (a
    // new quote when it no longer exists).
    explicit Tfrmcustomer_price(QWidget* parent = nullptr, const QString& quoteNumber = {});

    // The customer a new quote is for (code N_KH_ID and short name).
    void setCustomer(const QString& code, const QString& shortName);
    // Closing after a save or a cancel, for callers that open the form for
    // one quote (the contact record): only a save that succeeded closes it.
    void setClosesAfterSave(bool closes) { m_closesAfterSave = closes; }
    // The number of the shown or entered quote.
    QString quoteNumber() const { return m_number; }
    // The number of the last quote saved through this form; empty when none.
    QString savedQuote() const { return m_savedNumber; }

    QGroupBox* GroupBoxDatePrice;
    BlankableDateEdit* DatePrice;
    QLabel* LabelQuoteNumber;
    LabeledEdit* EditCustomerNum;
    QPushButton* BtnCustomerNum;
    LabeledEdit* EditCustomerName;
    LabeledEdit* EditProductNum;
    QPushButton* BtnProductNum;
    LabeledEdit* EditProductName;
    LabeledEdit* EditSize;
    LabeledEdit* EditType;
    LabeledEdit* EditUnit;
    LabeledEdit* EditNumber;
    LabeledEdit* EditPrice;
    QPlainTextEdit* MemoRemark;

protected:
    void SetBrowseState() override;
    void SetEditState(bool inserting) override;
    void ShowRecord() override;
    void ClearForm() override;
    void WriteRecord(const QString& operation) override;
    QString RecordRemark(RecordOperation operation) const override;
    QString RecordKey() const override { return m_number; }
    QString RecordKeyField() const override { return QStringLiteral("N_PJ_ID"); }
    void PrepareNew() override;
    bool CheckEntry() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields();
    void chooseCustomer();
    void chooseProduct();
    void setEntryEnabled(bool editing);
    // What the entry controls hold, to tell a changed quote from the shown one.
    QStringList entryValues() const;

    QString m_number; // N_PJ_ID
    QStringList m_shownValues; // entryValues() as the stored quote was shown
    QString m_savedNumber;
    bool m_closesAfterSave = false;
};

} // namespace qxd
