#pragma once
// The page control under a customer register's card: the shown customer's
// contacts, contact records, feedback, sales with the total owed,
// opportunities and contract documents, each page with its list and, where
// the page prints, its print button.
#include <QTabWidget>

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

private:
    QWidget* addPage(const QString& name, const QString& title, FormToolBar*& toolBar, DataGrid*& grid,
        ClientDataSet* list);
    PrintMenu* addPrint(QToolButton* button, ClientDataSet* list, const QString& templateName, int firstItem);

    QString m_customerKey;
    QString m_shortName;
};

} // namespace qxd
