#pragma once
// "添加还款": a repayment against one sale that is not fully paid. The amount
// is checked against what the sale owes as stored when it is saved; more than
// that is refused.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class LabeledEdit;

class TFrmCustomerReturnMoney : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCustomerReturnMoney(QWidget* parent = nullptr);

    // The sale to repay, its customer and what it owes (as the caller read
    // it); draws the repayment number. False after telling the user why not.
    bool prepare(const QString& saleNumber, const QString& customerShortName, const QString& owed);
    QString saleNumber() const { return m_saleNumber; }

    bool save(); // "保存"

    QLabel* Label5; // heading with the sale number
    LabeledEdit* LabeledEditBH;
    LabeledEdit* LabeledEditKHMC;
    QLabel* Label3; // owed
    QLabel* Label6; // "元"
    LabeledEdit* LabeledEditHKJE;
    QDateEdit* DateTimePicker1;
    LabeledEdit* LabeledEditYWY;
    QPushButton* BitBtn1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    QString m_saleNumber;
};

} // namespace qxd
