#pragma once
// "律师业务分析": sale lines with their customer, salesperson and service
// category, totals of quantity and amount, and two charts of the lines by
// category (quantity and amount). Built on the query template.
#include "client/templates/pattern_qry.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qxd {

class ChartPanel;

class TFrmCustomerSaleStat : public TfrmPattern_qry {
    Q_OBJECT
public:
    explicit TFrmCustomerSaleStat(QWidget* parent = nullptr);

    // The statement of "统计" for the conditions as they stand.
    QString statisticsSql() const;
    // The same lines summed per category, for the charts of a long result.
    QString categorySql() const;

    QLineEdit* EditKH;
    QPushButton* BitBtn1;
    QLineEdit* EditYWY;
    QPushButton* BitBtnDepart;
    QComboBox* ComboBox1;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Items; // 0 "饼型图", 1 "柱型图"
    QTabWidget* PageControl1;
    ChartPanel* DBChart1; // quantity per line
    ChartPanel* DBChart2; // amount per line
    DataGrid* DBGridResult; // the template's result grid
    ClientDataSet* ADOQryResult; // the template's result set
    ClientDataSet* ADOQryCategory; // the sums per category

protected:
    void onQuery() override;
    void onExcel() override;

private:
    void buildConditions();
    void buildPages();
    void clearConditions();
    QString conditionsSql() const;
    int rowLimit() const; // 0 for "全部"
    void bindCharts(ClientDataSet* source);
};

} // namespace qxd
