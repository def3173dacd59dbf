#pragma once
// "客户统计分析": new customers and sales per customer as a chart and as lists.
// A tree on the left picks the statistic; chart statistics count back from the
// server's date over a fixed period (a day, a month, twelve months), the
// rankings cover all sales. Every statistic also lists the customers with
// sales in the period, and the current customer's sales lines below.
#include <QDate>
#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace qxd {

class BlankableDateEdit;
class ChartPanel;
class ClientDataSet;
class DataGrid;

class TfrmCustomerTongJi : public QDialog {
    Q_OBJECT
public:
    // The statistics of the tree, in its order.
    enum class Statistic {
        NewCustomers,
        NewDaily,
        NewMonthly,
        NewYearly,
        Sales,
        SalesRanking,
        DebtRanking,
        SalesDaily,
        SalesMonthly,
        SalesYearly,
        TopAmount,
        TopQuantity,
    };

    explicit TfrmCustomerTongJi(QWidget* parent = nullptr);

    // Selects the tree node of `statistic`, which runs "统计".
    void selectStatistic(Statistic statistic);

    QTreeWidget* TreeViewDetail;
    QGroupBox* GroupBoxOperation;
    BlankableDateEdit* DBDateTimeEditEh1;
    BlankableDateEdit* DBDateTimeEditEh2;
    QPushButton* SpeedBtnTJ;
    QPushButton* SpeedBtnExcel;
    QPushButton* SpeedButton3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

    QTabWidget* PageControl1;
    ChartPanel* DBChart1;
    DataGrid* DBGridEhDate;
    QGroupBox* GroupBoxDateDetail;
    DataGrid* DBGridEhDateDetail;

    QWidget* Panel1;
    DataGrid* DBGridEhXS;
    QGroupBox* GroupBoxXSDetail;
    DataGrid* DBGridEhXSDetail;

    ClientDataSet* CDSTable;
    ClientDataSet* CDSDate;
    ClientDataSet* CDSDateDetail;
    ClientDataSet* CDSXS;
    ClientDataSet* CDSXSDetail;

private:
    void buildTree();
    void buildGrids();
    void statistics(); // "统计" on the selected node
    void runChart(Statistic statistic);
    void runRanking(Statistic statistic);
    void openCustomerList();
    void openDateDetail();
    void openRankingDetail();
    void exportList();
    // The date boxes as a condition on `column`: both ends included, a blank box no limit.
    QString periodCondition(const QString& column) const;

    QString m_dateDetailShown; // customer and period of the lines shown, to skip repeats
    QString m_rankingDetailShown;
};

} // namespace qxd
