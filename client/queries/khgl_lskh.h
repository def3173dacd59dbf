#pragma once
// "流失客户管理": the customers marked lost with their sales and contact
// records, the losses per salesperson, and the stalled customers (no contact
// or no sale for more than a number of days). Read-only; a double-click on a
// customer opens the register of its kind on that customer (by its key N_ID).
#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

class Tfrmkhgl_lskh : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmkhgl_lskh(QWidget* parent = nullptr);

    // The lost customers with their sales totals, narrowed by the conditions
    // on the form when `withConditions` ("查询"); all of them otherwise.
    QString lostStatement(bool withConditions) const;
    // One row per salesperson of any customer: customers, lost customers and
    // the sales totals of the lost ones.
    static QString salespersonStatement();
    // The lost customers of one salesperson (a null name: those without one).
    static QString salespersonLostStatement(const QString& salesperson, bool noSalesperson);
    // The customers whose latest contact or latest sale (or, without one, the
    // registration) lies more than `days` days before `today`.
    static QString stalledStatement(qint64 days, const QDate& today);

    // "查询": the lost customers for the conditions.
    void query();
    // The stalled customers for the days in Edit1 (an empty Edit1 becomes 0).
    void listStalled();

    FormToolBar* ToolBar1;
    QToolButton* ToolButtonQry;
    QToolButton* ToolBtnPrint; // no function
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;

    BlankableDateEdit* DBDateTimeEditEh1;
    BlankableDateEdit* DBDateTimeEditEh2;
    LabeledEdit* LabeledEdit1; // customer code
    LabeledEdit* LabeledEdit2; // salesperson
    QComboBox* ComboBox1; // customer kind
    QComboBox* ComboBox2; // customer stage

    QTabWidget* PageControl1;
    DataGrid* DBGridEhLSKH;
    ClientDataSet* CDSLSKH;
    QTabWidget* PageControl2;
    DataGrid* DBGridEhKHLSXS;
    ClientDataSet* CDSKHLSXS;
    DataGrid* DBGridEhKHLSLX;
    ClientDataSet* CDSKHLSLX;

    DataGrid* DBGridEhYWYQRY;
    ClientDataSet* CDSYWYQRY;
    DataGrid* DBGridEhLSQD;
    ClientDataSet* CDSLSQD;

    QLineEdit* Edit1;
    DataGrid* DBGridEhTDKH;
    ClientDataSet* CDSTDKH;
    QTabWidget* PageControl3;
    DataGrid* DBGridEhTDXS;
    ClientDataSet* ClientDataSetTDXS;
    DataGrid* DBGridEhTDLX;
    ClientDataSet* ClientDataSetTDLX;

private:
    void buildToolBar();
    QWidget* buildConditions();
    QWidget* buildLostPage();
    QWidget* buildSalespersonPage();
    QWidget* buildStalledPage();
    ClientDataSet* dataSet(const char* name);
    void loadLists();
    void open(ClientDataSet* dataSet, const QString& sql);
    void showCustomerLists(ClientDataSet* customers, ClientDataSet* sales, ClientDataSet* contacts);
    void listSalespersonCustomers();
    // The register of the row's customer, by its key; afterwards the list is
    // read again on the same customer.
    void openRegister(ClientDataSet* customers);
};

} // namespace qxd
