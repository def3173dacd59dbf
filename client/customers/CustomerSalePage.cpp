/*
 * Runs the sales page of a customer register: four buttons on the sales tool bar of CustomerPages
 * open the sale form for a new or modified sale, the sale details and the price history of the
 * shown customer. New sale, modify and history first read the customer's names and salesperson
 * from T_KH_INFO, so a customer deleted meanwhile is reported and nothing opens. After the sale
 * form or the details, reload reopens the shared ClientDataSetSale, returns to the sale worked on
 * and rewrites the total owed in Label8. The buttons' enabled state follows each reset of that
 * sale list.
 */
#include "client/customers/CustomerSalePage.h"

#include "client/customers/CustomerPages.h"
#include "client/sales/CustomerProductSale.h"
#include "client/sales/CustomerProductSaleHistory.h"
#include "client/sales/CustomerProductSaleMX.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"

#include <QLabel>
#include <QToolButton>

#include <optional>

namespace qxd {

CustomerSalePage::CustomerSalePage(CustomerPages* pages)
    : QObject(pages)
    , m_pages(pages)
{
    FormToolBar* bar = pages->ToolBarSale;
    // The lambda captures only the tool bar; the page is passed in so that it is the receiver of
    // the connection, and the slot is disconnected when the page goes away.
    const auto add = [bar](const char* name, const QString& caption, void (CustomerSalePage::*run)(),
                         CustomerSalePage* page) {
        QToolButton* button = bar->addButton(QLatin1String(name), caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, page, run);
        return button;
    };
    ToolButton2 = add("ToolButton2", QStringLiteral("新增"), &CustomerSalePage::newSale, this);
    ToolButton6 = add("ToolButton6", QStringLiteral("修改"), &CustomerSalePage::modifySale, this);
    ToolButton8 = add("ToolButton8", QStringLiteral("详细信息(还款)"), &CustomerSalePage::showDetails, this);
    ToolButton14 = add("ToolButton14", QStringLiteral("历史售价信息"), &CustomerSalePage::showHistory, this);
    // Buttons are checked again each time the sale list is reset, so a reload or a clear of the
    // list also updates them.
    connect(pages->ClientDataSetSale, &ClientDataSet::dataReset, this, &CustomerSalePage::updateButtons);
    updateButtons();
}

void CustomerSalePage::updateButtons()
{
    // Add, details and history need only a shown customer; modify also needs a current sale row.
    const bool customer = !m_pages->customerKey().isEmpty();
    const bool sale = !selectedSale().isEmpty();
    ToolButton2->setEnabled(customer);
    ToolButton6->setEnabled(sale);
    ToolButton8->setEnabled(customer);
    ToolButton14->setEnabled(customer);
}

QString CustomerSalePage::selectedSale() const
{
    ClientDataSet* sales = m_pages->ClientDataSetSale;
    // An unopened, empty or unpositioned list gives an empty number, which disables modify and
    // makes modifySale return at once.
    if (!sales->Active() || sales->IsEmpty() || sales->currentRow() < 0)
        return {};
    return sales->FieldByName(QStringLiteral("N_ID")).AsString();
}

std::optional<CustomerSalePage::Customer> CustomerSalePage::customer()
{
    std::optional<Customer> shown;
    QWidget* parent = m_pages->window();
    // RunShowingFailure shows its own message on a read failure and returns false; then `read` is
    // false and no second message follows.
    const bool read = RunShowingFailure(parent, QStringLiteral("读取数据失败！"), [&] {
        ClientDataSet& row = *frmDataModule->ADOQryComm;
        OpenSQLText(row,
            QStringLiteral("select N_KH_NAME, N_KH_S_NAME, N_YWYG_ID from T_KH_INFO where N_ID = %1")
                .arg(sqlQuote(m_pages->customerKey())));
        // No row means the customer was deleted after it was shown; `shown` stays empty and the
        // message below tells the user.
        if (row.IsEmpty())
            return;
        const auto text
            = [&row](const char* column) { return row.FieldByName(QLatin1String(column)).AsString(); };
        shown = Customer { text("N_KH_NAME"), text("N_KH_S_NAME"), text("N_YWYG_ID") };
    });
    if (read && !shown)
        Dialogs::information(parent, QStringLiteral("该客户已被删除！"));
    return shown;
}

void CustomerSalePage::newSale()
{
    if (m_pages->customerKey().isEmpty())
        return;
    const auto shown = customer();
    if (!shown)
        return;
    QString saved;
    {
        // The block ends the form's life before the list is read again.
        TFrmCustomerProductSale form(m_pages->window());
        // `saved` is set only when the form's preparation succeeds and the user accepts, so only
        // then does the reload stand on the new sale.
        if (form.newSale(m_pages->customerKey(), shown->fullName, shown->salesperson)
            && form.exec() == QDialog::Accepted)
            saved = form.saleNumber();
    }
    // Read again whatever the form's outcome.
    reload(saved);
}

void CustomerSalePage::modifySale()
{
    const QString number = selectedSale();
    if (number.isEmpty())
        return;
    const auto shown = customer();
    if (!shown)
        return;
    {
        TFrmCustomerProductSale form(m_pages->window());
        // The dialog's result is not checked; the list is reloaded on the same sale either way.
        if (form.modifySale(number, shown->fullName))
            form.exec();
    }
    reload(number);
}

void CustomerSalePage::showDetails()
{
    // The details button needs only a shown customer, so the number may be empty here and is
    // handed to the details form as it is.
    const QString number = selectedSale();
    {
        TFrmCustomerProductSaleMX details(m_pages->window(), number);
        details.exec();
    }
    reload(number);
}

void CustomerSalePage::showHistory()
{
    if (m_pages->customerKey().isEmpty())
        return;
    const auto shown = customer();
    if (!shown)
        return;
    TFrmCustomerProductSaleHistory history(
        m_pages->window(), m_pages->customerKey(), shown->shortName + QStringLiteral("的历史售价信息"));
    history.exec();
}

QString CustomerSalePage::listSql(const QString& customerKey)
{
    // The key goes through sqlQuote as a literal, not inserted raw into the statement.
    return QStringLiteral("select * from T_KH_XS where N_KH_ID_FK=%1").arg(sqlQuote(customerKey));
}

void CustomerSalePage::reload(const QString& saleNumber)
{
    // With no customer shown, the list and the total owed label are left as they are.
    if (m_pages->customerKey().isEmpty())
        return;
    ClientDataSet* sales = m_pages->ClientDataSetSale;
    const bool read = RunShowingFailure(m_pages->window(), QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*sales, listSql(m_pages->customerKey()));
        // The number is matched against N_ID case-insensitively; an empty number skips the search.
        if (!saleNumber.isEmpty())
            sales->Locate(QStringLiteral("N_ID"), saleNumber, ClientDataSet::CaseInsensitive);
    });
    // After a failed read, arrearsText is told the total is not known, so the label does not keep
    // a figure from the previous list.
    m_pages->Label8->setText(CustomerPages::arrearsText(sales, read));
}

} // namespace qxd
