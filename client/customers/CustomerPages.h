#pragma once
// The page control under a customer register's card: the shown customer's
// contacts, contact records, feedback, sales with the total owed,
// opportunities and contract documents, each page with its list and, where
// the page prints, its print button. The contacts, contact records and
// feedback pages add, modify and delete rows of the shown customer through
// their dialogs and reload their list afterwards.
#include <QTabWidget>
#include <QVariant>

class QLabel;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class PrintMenu;

class CustomerPages : public QTabWidget {
    Q_OBJECT
public:
    explicit CustomerPages(QWidget* parent = nullptr);

    // Loads every list of the customer with key `customerKey`; `shortName` is
    // what the page prints call it (KHJC). Throws DataError.
    void loadFor(const QString& customerKey, const QString& shortName);
    // No customer shown: empty lists, the total owed blank ("元"), or 0 for a
    // customer being entered.
    void clearLists(bool newEntry);
    QString customerKey() const { return m_customerKey; }

    // The total owed as the label shows it, from the sales rows in whole cents.
    static QString arrearsText(const ClientDataSet* sales, bool known);

    QWidget* TabSheet2; // 相关人员信息
    QWidget* TabSheet3; // 来往信息
    QWidget* TabSheet4; // 反馈信息
    QWidget* TabSheet5; // 服务销售
    QWidget* TabSheet6; // 销售机会
    QWidget* TabSheet7; // 合同文档

    FormToolBar* ToolBarPerson;
    FormToolBar* ToolBarLaiWang;
    FormToolBar* ToolBarFanKui;
    FormToolBar* ToolBarSale;
    FormToolBar* ToolBarXSJH;
    FormToolBar* ToolBarWD;

    QToolButton* ToolButtonNewPerson;
    QToolButton* ToolButtonModPerson;
    QToolButton* ToolButtonDelPerson;
    QToolButton* ToolButtonNewLaiWang;
    QToolButton* ToolButtonModLaiWang;
    QToolButton* ToolButtonDelLaiWang;
    QToolButton* ToolButtonNewFanKui;
    QToolButton* ToolButtonModFanKui;
    QToolButton* ToolButtonDelFanKui;

    QToolButton* ToolButtonPrintPerson;
    QToolButton* ToolButtonPrintLaiWang;
    QToolButton* ToolButtonPrintFanKui;
    QToolButton* ToolButton11;
    QLabel* Label8; // total owed, on the sales page's tool bar

    ClientDataSet* ADOQueryPerson;
    ClientDataSet* ADOQueryLaiWang;
    ClientDataSet* ADOQueryFanKui;
    ClientDataSet* ClientDataSetSale;
    ClientDataSet* CDSXSJH;
    ClientDataSet* CDSWD;

    DataGrid* DBGridEhPerson;
    DataGrid* DBGridEhLaiWang;
    DataGrid* DBGridEhFanKui;
    DataGrid* DBGridEhSale;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh3;

    PrintMenu* PrintPerson;
    PrintMenu* PrintLaiWang;
    PrintMenu* PrintFanKui;
    PrintMenu* PrintSale;

    // The page operations, on the shown customer (what the buttons run).
    void newPerson();
    void modifyPerson();
    void deletePerson();
    void newLaiWang();
    void modifyLaiWang();
    void deleteLaiWang();
    void newFanKui();
    void modifyFanKui();
    void deleteFanKui();

private:
    void addRowButtons(FormToolBar* bar, const QString& suffix, QToolButton*& add, QToolButton*& modify,
        QToolButton*& remove, void (CustomerPages::*onAdd)(), void (CustomerPages::*onModify)(),
        void (CustomerPages::*onRemove)());
    void updateRowButtons();
    // Reloads one list of the shown customer, standing on the row whose
    // `keyField` is `key` when given; a failure is shown.
    void reloadList(ClientDataSet* list, const QString& keyField = {}, const QVariant& key = {});
    // The select of a contacts, contact-record or feedback list for the shown customer.
    QString detailListSql(const ClientDataSet* list) const;
    // The current row of `list` when it has one (modify and delete need it).
    static bool hasCurrentRow(const ClientDataSet* list);
    // Asks, then deletes the current row of `list` with `statement`, and reloads it.
    void deleteRow(ClientDataSet* list, const QString& statement);

    QWidget* addPage(const QString& name, const QString& title, FormToolBar*& toolBar, DataGrid*& grid,
        ClientDataSet* list);
    PrintMenu* addPrint(QToolButton* button, ClientDataSet* list, const QString& templateName, int firstItem);

    QString m_customerKey;
    QString m_shortName;
};

} // namespace qxd
