#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxd {

// "流失原因": asks why a customer is lost when its state is changed to "流失".
// A picker: "确定" sets DialogConfirmed, and the choice is the typed reason.
//
//     if (const auto reason = pick<TfrmCustomerLiuShiYY>(this, fullName)) ...
class TfrmCustomerLiuShiYY : public QDialog {
    Q_OBJECT
public:
    using Choice = QString;

    TfrmCustomerLiuShiYY(QWidget* parent, const QString& customerName);
    Choice choice() const;

    QGroupBox* GroupBox1;
    QLabel* Label3; // the customer's full name
    QLineEdit* Edit1; // the reason
    QPushButton* Button1;
    QPushButton* Button2;
};

} // namespace qxd
