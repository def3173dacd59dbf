#pragma once
// "请选择服务": services of the item master by category and condition; each
// one added with its price and quantity through the line dialog goes into
// the list "所添加的服务", which "确定" hands to the sale.
#include "client/sales/SaleBook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qxd {

class ClientDataSet;
class CodeTreeView;
class DataGrid;

class TfrmcustomerSelectSaleProduct : public QDialog {
    Q_OBJECT
public:
    explicit TfrmcustomerSelectSaleProduct(QWidget* parent = nullptr);

    // The added services, top to bottom; rows left empty are not lines.
    QList<sales::SaleLine> chosenLines() const;

    CodeTreeView* TreeViewType;
    ClientDataSet* ADOQrySelect;
    DataGrid* DBGridSelect;
    QLineEdit* Edit_Num;
    QLineEdit* Edit_Name;
    QLineEdit* Edit_GG; // hidden
    QLineEdit* Edit_XH; // hidden
    QTableWidget* StringGrid1;
    QPushButton* Button5; // 查询
    QPushButton* Button7; // 添加服务
    QPushButton* Button1; // 删除
    QPushButton* Button2; // 修改
    QPushButton* Button4; // 确定
    QPushButton* Button3; // 取消

    void query(); // "查询"
    void addService(); // "添加服务"
    void removeRow(); // "删除"
    void modifyRow(); // "修改"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QString& condition);
    void selectNode();
    sales::SaleLine rowLine(int row) const;
    void putRow(int row, const sales::SaleLine& line);
};

} // namespace qxd
