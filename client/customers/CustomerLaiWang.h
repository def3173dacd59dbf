#pragma once
// "来往信息": one contact record of a customer (table T_KH_TOCH). In add mode
// the record's type is chosen and, for "服务反馈" or "客户报价", the check box
// asks for the detail right after the record is stored; in modify mode the
// type is fixed and "详细信息" opens the linked feedback row or quote.
//
//     TFrmCustomerLaiWang dialog(this, TFrmCustomerLaiWang::Mode::Add);
//     dialog.newFor(customerKey);
//     if (dialog.exec() == QDialog::Accepted && dialog.detailWanted())
//         dialog.openDetail();
#include "client/customers/CustomerDetailDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace qxd {

class ClientDataSet;
class LabeledEdit;

class TFrmCustomerLaiWang : public CustomerDetailDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    TFrmCustomerLaiWang(QWidget* parent, Mode mode);

    Mode mode() const { return m_mode; }
    // A new record of the customer with key `customerKey`: dated today, "业务联系".
    void newFor(const QString& customerKey);
    // The record on the current row of `records` (T_KH_TOCH rows). Throws DataError.
    void loadRow(ClientDataSet& records);

    // The type as stored: the chosen caption, or for "其他" the trimmed typed text.
    QString typeText() const;
    // N_ID of the record (0 for a new record until it is stored).
    qint64 recordNumber() const { return m_recordNumber; }
    // The detail link N_XQ: the feedback row's key or the quote number.
    QString detailLink() const { return m_detailLink; }
    // Add mode: the check box for a detail was ticked on a type that has one.
    bool detailWanted() const;
    // Opens the stored record's feedback row or quote; a new one when there is
    // none yet, which is linked to the record at once.
    void openDetail();

    QGroupBox* RadioGroup1; // "信息类型"
    QRadioButton* RadioButton1; // 业务联系
    QRadioButton* RadioButton2; // 服务反馈
    QRadioButton* RadioButton3; // 客户回访
    QRadioButton* RadioButton4; // 客户报价
    QRadioButton* RadioButton5; // 其他
    QLineEdit* Edit1; // the type typed for "其他"
    QCheckBox* CheckBox1; // add mode: enter the detail after saving
    QPushButton* Button1; // modify mode: "详细信息"
    QDateEdit* DateTimePickerJWRQ;
    LabeledEdit* LabeledEditPerson; // our representative
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditKHPerson;
    LabeledEdit* LabeledEditZhuTi;
    QComboBox* ComboBoxJieGuo;
    QPlainTextEdit* MemoQingKuang;
    QPlainTextEdit* MemoZongJie;

protected:
    bool checkEntry() override;
    void store() override;

private:
    void showTypeControls();
    void chooseStaff();
    void openFeedback();
    void openQuote();

    Mode m_mode;
    QButtonGroup* m_types;
    QString m_customerKey;
    qint64 m_recordNumber = 0;
    QString m_detailLink;
};

} // namespace qxd
