#pragma once
// "服务销售详细信息": the sales of all customers by date, customer and number,
// with the lines or the repayments of the current sale below; a sale is
// repaid ("还款") or deleted with its lines and repayments here.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

class TFrmCustomerProductSaleMX : public QDialog {
    Q_OBJECT
public:
    // `saleNumber`: the register's selected sale, located and drawn in red.
    explicit TFrmCustomerProductSaleMX(QWidget* parent = nullptr, const QString& saleNumber = {});

    void query(); // "查询"
    void clearConditions(); // "清空条件"
    void repay(); // "还款"
    void deleteSale(); // "删除"

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnQry;
    QToolButton* ToolBtnClear;
    QToolButton* ToolBtnBill;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnExit;
    BlankableDateEdit* DBDateTimeEditEh1;
    BlankableDateEdit* DBDateTimeEditEh2;
    LabeledEdit* LabeledEditJIANC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEdit1;
    QComboBox* ComboBox1;
    ClientDataSet* ClientDataSetSale;
    DataGrid* DBGridEhSale;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Items; // 0 服务销售明细, 1 销售还款明细
    ClientDataSet* ClientDataSetSaleM;
    DataGrid* DBGridEhSaleM;
    ClientDataSet* ClientDataSetHK;
    DataGrid* DBGridEh1;
    QPlainTextEdit* Memo1;

private:
    QString queryStatement() const;
    void showDetail();
    void locateSale(const QString& number);
    bool hasCurrentSale() const;
    QString currentText(const char* column) const;

    QString m_saleNumber;
};

} // namespace qxd
