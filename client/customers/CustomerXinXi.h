#pragma once
// The customer register: a card over the customers of one kind (corporate
// "集团客户" or individual "个人客户") with navigation, new, modify, delete,
// save and cancel, the quick search and the drop-down list, the finder, the
// print menus and the pages of the shown customer's detail lists.
//
// The browse set holds only the customers' keys in key order, so a register
// of 100,000 customers opens at once; the shown customer's row is read by its
// key. Searches ask the server for at most kSearchLimit matches.
//
//     TFrmCustomerXinXi::openOn(this, customerKey);       // modal, on that customer
#include "client/customers/CustomerSearch.h"
#include "common/kit/RecordCard.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class CustomerPages;
class DataGrid;
class FormToolBar;
class LabeledEdit;
class PrintMenu;

enum class CustomerKind { Corporate, Individual };

// The stored N_KY_TYPE of a kind.
QString customerKindText(CustomerKind kind);

class TFrmCustomerXinXi : public QDialog, private RecordCardForm {
    Q_OBJECT
public:
    // Matches a search or the drop-down list shows at most.
    static constexpr int kSearchLimit = 200;
    // Typing settles this long before a search runs, so keystrokes never queue requests.
    static constexpr int kTypingPauseMs = 150;

    // The corporate register, showing the customer with key N_ID
    // `customerKey` (the first customer when empty or not of this kind).
    explicit TFrmCustomerXinXi(QWidget* parent = nullptr, const QString& customerKey = {});
    ~TFrmCustomerXinXi() override;

    // Opens the corporate register modally on a customer; deleted when closed.
    static void openOn(QWidget* parent, const QString& customerKey = {});

    CustomerKind kind() const { return m_kind; }
    RecordCard* card() const { return m_card; }
    // The key N_ID of the shown (or entered) customer; empty when none.
    QString customerKey() const { return m_customerKey; }
    // The statement the browse set was opened with (also after a search).
    QString browseQuery() const;

    // Shows the customer on which the browse set stands, with its lists.
    void showCurrentCustomer();
    // Makes the customer with key `customerKey` the shown one. A customer of
    // another kind is not found: false, and the card stays as it was.
    bool goToCustomer(const QString& customerKey);
    // Reloads the browse set (another form used it) and stands on the shown customer.
    void restoreBrowseSet();

    // The quick search at once, without waiting for typing to settle
    // (benchmarks call this; typing into LabeledEditQry ends here too).
    void searchNow(const QString& typed);
    // The drop-down list's filter at once.
    void filterDropDownNow(const QString& typed);
    // The search statement for `typed`: at most kSearchLimit customers of this
    // kind in key order, with `columns`.
    QString searchQuery(const QString& typed, const QString& columns) const;
    // The last search or drop-down filter found more than kSearchLimit customers.
    bool searchHasMore() const { return m_searchHasMore; }
    bool dropDownHasMore() const { return m_dropDownHasMore; }

    void showDropDown();
    void hideDropDown();

    FormToolBar* ToolBar1;
    QToolButton* ToolButtonQry;
    QToolButton* ToolBtnFirst;
    QToolButton* ToolBtnPrior;
    QToolButton* ToolBtnNext;
    QToolButton* ToolBtnLast;
    QToolButton* ToolBtnNew;
    QToolButton* ToolBtnIn; // hidden, no function
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnPrint;
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;
    PrintMenu* PrintCard;

    // Quick search.
    QFrame* Panel1;
    LabeledEdit* LabeledEditQry;
    QPushButton* BitBtnQry;
    QLabel* LabelQryMore;

    // The card.
    QFrame* Panel2;
    LabeledEdit* LabeledEditBH;
    LabeledEdit* LabeledEditJIANC;
    LabeledEdit* LabeledEditQUANC;
    LabeledEdit* LabeledEditPerson;
    LabeledEdit* LabeledEditTel;
    LabeledEdit* LabeledEditChuanZ;
    LabeledEdit* LabeledEdit1; // salesperson
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditADDR;
    LabeledEdit* LabeledEditYouBian;
    BlankableDateEdit* DateTimePickerDengJi;
    LabeledEdit* LabeledEditWWW;
    LabeledEdit* LabeledEditEMail;
    QComboBox* ComboBoxLaiYuan;
    QComboBox* ComboBox1; // stage
    QComboBox* ComboBoxState;
    QComboBox* ComboBoxLevel;
    QPlainTextEdit* MemoBeiZhu;
    QPushButton* Button1 = nullptr; // corporate only: shows the enterprise panel

    // The enterprise panel (corporate only; all null for individual customers).
    QFrame* Panel3 = nullptr;
    QComboBox* ComboBoxGuiMo = nullptr;
    QComboBox* ComboBoxQYXingZhi = nullptr;
    QComboBox* ComboBoxHYXingZhi = nullptr;
    LabeledEdit* LabeledEditShuiHao = nullptr;
    BlankableDateEdit* DateTimePickerZhuCe = nullptr;
    LabeledEdit* LabeledEditZhuCeMoney = nullptr;
    LabeledEdit* LabeledEditZiChan = nullptr;
    LabeledEdit* LabeledEditBank = nullptr;
    LabeledEdit* LabeledEditBankNO = nullptr;
    QPlainTextEdit* MemoJYHuanWei = nullptr;
    QPlainTextEdit* MemoJYChanPin = nullptr;

    // The drop-down customer list.
    QFrame* Panel4;
    LabeledEdit* LabeledEdit2;
    DataGrid* DBGridEh2;
    ClientDataSet* CDSKH;
    QLabel* LabelKHMore;
    QPushButton* Button2;
    QPushButton* Button3;

    CustomerPages* PageControl1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;

    // The shown customer's whole row (what "打印" prints).
    ClientDataSet* ADOQryCustomer;

protected:
    TFrmCustomerXinXi(QWidget* parent, CustomerKind kind, const QString& customerKey);
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    void prepareNew() override;
    bool checkEntry() override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override { return m_customerKey; }
    QString keyField() const override { return QStringLiteral("N_ID"); }

    void buildToolBar();
    void buildSearchPanel();
    void buildCard();
    void buildEnterprisePanel();
    void buildDropDown();
    void loadDictionaryLists();
    void showCustomerRow();
    void setStatus(const QString& user, const QString& date);

    QString kindCondition() const;
    bool moreMatchesAfter(const QString& typed, const ClientDataSet& found);
    // The quick search's condition for `typed`, on the path that suits it
    // (one probe of the index per text typed, kept for the next statements).
    QString searchCondition(const QString& typed) const;
    mutable QString m_probedText;
    mutable SearchPath m_probedPath = SearchPath::Index;
    bool checkRequired();
    bool askLostReason();
    bool confirmNotDuplicate();
    QList<QPair<QString, QString>> columnValues() const;
    QList<QWidget*> entryControls() const;

    void chooseSalesperson();
    void findCustomer();
    void chooseFromDropDown();
    void afterSave(RecordOperation operation);

    CustomerKind m_kind;
    RecordCard* m_card = nullptr;
    QString m_customerKey;
    QString m_loadedState; // ComboBoxState as the customer was shown: tells a change to "流失"
    QString m_savedKey;
    bool m_lostConfirmed = false;
    QString m_lostReason;
    bool m_searchHasMore = false;
    bool m_dropDownHasMore = false;
    QTimer* m_searchTimer;
    QTimer* m_dropDownTimer;
};

// The individual register "个人客户信息": the same register for customers of
// kind "个人客户", without the enterprise panel.
class TFrmCustomerXinXi_GeRen : public TFrmCustomerXinXi {
    Q_OBJECT
public:
    explicit TFrmCustomerXinXi_GeRen(QWidget* parent = nullptr, const QString& customerKey = {});
    ~TFrmCustomerXinXi_GeRen() override;

    static void openOn(QWidget* parent, const QString& customerKey = {});
};

// Opens the register of the customer's own kind on it (the customer query's
// "单据"). False when no customer has this key (after telling the user).
bool openCustomerRegister(QWidget* parent, const QString& customerKey);

// Set while a register is open (other forms ask whether it is).
extern TFrmCustomerXinXi* FrmCustomerXinXi;
extern TFrmCustomerXinXi_GeRen* FrmCustomerXinXi_GeRen;

} // namespace qxd
