#pragma once
// "添加服务" ("修改服务" when changing a line): the price and quantity of one
// service for a sale, its amount worked out exactly as they are typed, and
// every earlier sale line of the service below.
#include "client/sales/SaleBook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qxd {

class ClientDataSet;
class DataGrid;

class TfrmcustomerADDSaleProduct : public QDialog {
    Q_OBJECT
public:
    explicit TfrmcustomerADDSaleProduct(QWidget* parent = nullptr);

    // Shows the service of `line` with its price and quantity (empty: the
    // defaults "0.00" and "1") and lists its earlier sales.
    void setLine(const sales::SaleLine& line);
    // The line with the typed price, quantity and their amount.
    sales::SaleLine line() const;

    QLabel* Label1; // code
    QLabel* Label2; // name
    QLabel* Label3; // size, hidden
    QLabel* Label4; // model, hidden
    QLabel* Label5; // material, hidden
    QLabel* Label6; // unit
    QLabel* Label10; // amount
    QLineEdit* Editjiage;
    QLineEdit* Editnum;
    DataGrid* DBGridEhADD;
    ClientDataSet* ClientDataSetADD;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    void showAmount();
    void confirm();

    sales::SaleLine m_line;
};

} // namespace qxd
