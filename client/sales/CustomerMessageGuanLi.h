#pragma once
#include <QDialog>

class QComboBox;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class LabeledEdit;

// The management list "客户提醒管理" of the customer messages: the messages of
// today, of the last seven days on, or all, filtered by the customer's name
// and limited to a number of rows; adding, modifying and deleting them; below,
// the current message's customer with its contacts and contact records.
class TFrmCustomerMessageGuanLi : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCustomerMessageGuanLi(QWidget* parent = nullptr);

    // The list's statement from the name box, the row limit and the period.
    QString listStatement() const;
    // "查询": opens the list on listStatement(). False after telling the user.
    bool query();
    // Reopens the list with its current statement (an advanced query stays
    // filtered) and shows the message `number` when it is listed.
    bool reopen(const QString& number = {});

    void addMessage();
    void modifyMessage();
    void deleteMessage();
    void advancedQuery();

    QToolButton* SpeedButtonQry;
    QToolButton* SpeedButtonADD;
    QToolButton* SpeedButtonDel;
    QToolButton* SpeedButtonMod;
    QToolButton* SpeedButtonQryMX;
    QToolButton* SpeedButtonclose;
    LabeledEdit* LabeledEditJIANC;
    QToolButton* BitBtn1;
    QComboBox* ComboBox1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    ClientDataSet* ClientDataSet1;
    DataGrid* DBGridEh1;

    QTabWidget* PageControl1;
    LabeledEdit* LabeledEditRegDate;
    LabeledEdit* LabeledEditType;
    LabeledEdit* LabeledEditState;
    LabeledEdit* LabeledEditPhase;
    LabeledEdit* LabeledEditName;
    LabeledEdit* LabeledEditAddress;
    LabeledEdit* LabeledEditFax;
    LabeledEdit* LabeledEditMail;
    LabeledEdit* LabeledEditTel;
    LabeledEdit* LabeledEditPostCode;
    LabeledEdit* LabeledEditWebSite;
    ClientDataSet* ADOQueryCustomer;
    ClientDataSet* ADOQueryPerson;
    ClientDataSet* ADOQueryLaiWang;
    DataGrid* DBGridEhPerson;
    DataGrid* DBGridEhLaiWang;

private:
    QWidget* buildDetails();
    void chooseCustomer();
    // The current message's customer into the pages below the list.
    void showCustomer();
    void showDetails();
    bool hasMessage() const;

    QList<LabeledEdit*> m_details;
};

} // namespace qxd
