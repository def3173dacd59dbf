#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

// The entry dialog "客户提醒" of one timed customer message (T_KH_ACTION): a
// new message (mode 1) or a stored one (mode 2). "保存" writes it in one
// transaction with its log row and closes; a failure keeps the dialog open
// with the typed values and the server's reason.
class TFrmCustomerMessage : public QDialog {
    Q_OBJECT
public:
    // A stored message as the list hands it over for modifying.
    struct Message {
        QString number; // N_ID
        QString customerKey; // N_KH_ID_FK
        QString customerName; // N_KH_S_NAME
        QString content; // N_CONTET
        QString object; // N_OBJECT
        QString when; // D_DATE as text
        bool active = true; // N_ACCPET = 是
    };

    // A new message: the reminder time is now, addressed to "全体人员".
    explicit TFrmCustomerMessage(QWidget* parent = nullptr);
    // Shows `message` for modifying (mode 2).
    void setMessage(const Message& message);

    int mode() const { return m_mode; }
    // The number of the message saved last (allocated when a new one is saved).
    QString number() const { return m_number; }
    QString customerKey() const { return m_customerKey; }

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPlainTextEdit* Memo1;
    QComboBox* ComboBox1;
    QDateTimeEdit* DBDateTimeEditEh1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    QPushButton* Button2;

    // "保存": true when the message was stored (the dialog then closes).
    bool save();

private:
    void loadAddressees();
    void chooseCustomer();
    void writeMessage(const QString& active, const QString& when);

    int m_mode = 1; // 1 new, 2 modify
    QString m_number;
    QString m_customerKey;
};

} // namespace qxd
