#pragma once
// "服务销售信息": one sale of services to a customer, new or modified. The
// lines stay in the form until "确定" writes header and lines in one
// transaction; receivable, discount, received and owed are exact to the cent.
#include "client/sales/SaleBook.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class LabeledEdit;
class PrintMenu;

class TFrmCustomerProductSale : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCustomerProductSale(QWidget* parent = nullptr);

    // A new sale of customer `customerKey` under a newly drawn number; false
    // after telling the user why it could not start.
    bool newSale(const QString& customerKey, const QString& customerName, const QString& salesperson);
    // Sale `number` as it is stored, to modify; false after telling the user why.
    bool modifySale(const QString& number, const QString& customerName);

    int mode() const { return m_mode; } // 1 new, 2 modify
    QString saleNumber() const;

    // What "新增服务" does with each chosen service.
    void appendLine(const sales::SaleLine& line);
    void addServices(); // "新增服务"
    void modifyService(); // "修改服务"
    void removeService(); // "删除服务"
    bool save(); // "确定"

    QLabel* LabelADDMOD;
    LabeledEdit* LabeledEditXSDH;
    LabeledEdit* LabeledEditKHMC;
    QDateEdit* DateTimePickerXSRQ;
    LabeledEdit* LabeledEditOldBH;
    LabeledEdit* LabeledEditYSJE;
    LabeledEdit* LabeledEditSSJE;
    LabeledEdit* LabeledEditYFJE;
    LabeledEdit* LabeledEditYWY;
    LabeledEdit* LabeledEditBZ;
    ClientDataSet* ClientDataSetSaleM;
    DataGrid* DBGridEhSaleM;
    QPushButton* ButtonADD;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* Button4;
    QPushButton* ButtonOK;
    QPushButton* ButtonClose;
    PrintMenu* PrintSale;

private:
    void setMode(int mode);
    void openLines(const QString& condition);
    void putLine(const sales::SaleLine& line);
    sales::SaleLine currentLine();
    QList<sales::SaleLine> lines();
    qint64 receivableCents() const;
    void showReceivable();
    void updateLineButtons();
    // The entered amounts; nothing after telling the user what is wrong.
    std::optional<sales::SaleAmounts> enteredAmounts();

    int m_mode = 1;
    QString m_customerKey;
    sales::SaleAmounts m_loaded; // modify: the amounts as loaded
};

} // namespace qxd
