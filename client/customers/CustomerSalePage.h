#pragma once
// What the register's page "服务销售" does: a new sale and a modification
// through the sale form, the sale details (repayments) and the price history
// of the shown customer; after each form the sale list and the total owed
// are read again.
#include <QObject>

#include <optional>

class QToolButton;

namespace qxd {

class CustomerPages;

class CustomerSalePage : public QObject {
    Q_OBJECT
public:
    // Adds the page's buttons to the sales page's tool bar of `pages`.
    explicit CustomerSalePage(CustomerPages* pages);

    QToolButton* ToolButton2; // 新增
    QToolButton* ToolButton6; // 修改
    QToolButton* ToolButton8; // 详细信息(还款)
    QToolButton* ToolButton14; // 历史售价信息

    void newSale();
    void modifySale();
    void showDetails();
    void showHistory();

    // The select of the sale list of customer `customerKey`.
    static QString listSql(const QString& customerKey);
    // The sale list and the total owed of the shown customer, standing on
    // sale `saleNumber` when it is still listed; a failure is shown.
    void reload(const QString& saleNumber);

private:
    struct Customer {
        QString fullName;
        QString shortName;
        QString salesperson;
    };
    // The shown customer as stored; nothing after telling the user why.
    std::optional<Customer> customer();
    QString selectedSale() const;
    void updateButtons();

    CustomerPages* m_pages;
};

} // namespace qxd
