#pragma once
// The pages "销售机会" and "合同文档" of a customer register: their buttons
// and what they do for the shown customer, and the customer's pipeline beside
// the opportunity list. Opportunities are written by the page after the
// dialog's "保存"; contract files go to the server's document store. Every
// failure is shown, and a failed save keeps the dialog open with its input.
#include <QObject>

class QToolButton;

namespace qxd {

class CustomerPages;
class PipelinePanel;
class Tfrmcustomer_hetong_Add;

class CustomerDealPages : public QObject {
    Q_OBJECT
public:
    explicit CustomerDealPages(CustomerPages* pages);

    QToolButton* ToolButton15; // 新增 opportunity
    QToolButton* ToolButton17; // 修改
    QToolButton* ToolButton18; // 删除
    QToolButton* ToolButton22; // 新增 contract
    QToolButton* ToolButton23; // 修改
    QToolButton* ToolButton24; // 删除
    PipelinePanel* Pipeline;

    void newOpportunity();
    void modifyOpportunity();
    void deleteOpportunity();
    void newContract();
    void modifyContract();
    void deleteContract();
    void openContract();

private:
    struct Customer {
        QString fullName; // N_KH_NAME
        QString salesperson; // N_YWYG_ID
    };
    // The shown customer's name and salesperson as stored; false after telling why not.
    bool readCustomer(Customer* customer);
    void updateButtons();
    void refreshPipeline();
    void reloadOpportunities(qint64 locate = 0);
    void reloadContracts(const QString& locate = {});
    // Shows the contract dialog, which stores through the page; reloads after a save.
    void runContractDialog(Tfrmcustomer_hetong_Add& dialog);

    CustomerPages* m_pages;
};

} // namespace qxd
