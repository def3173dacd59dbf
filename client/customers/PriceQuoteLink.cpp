/*
 * Opens the quote form modally on a quote key; a new quote gets the given customer's code and
 * short name read from T_KH_INFO. After the form is gone, every open customer register reloads its
 * browse set, and the number of the saved quote, if any, is returned.
 */
#include "client/customers/PriceQuoteLink.h"

#include "client/customers/CustomerXinXi.h"
#include "client/sales/customer_price.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/kit/RecordCard.h"

namespace qxd {

std::optional<QString> openPriceQuote(QWidget* parent, const QString& quoteKey, const QString& customerKey)
{
    QString saved;
    {
        Tfrmcustomer_price quote(parent, quoteKey);
        quote.setClosesAfterSave(true);
        if (!customerKey.isEmpty() && quote.card()->state() == RecordState::New) {
            try {
                // The shared data module set is used; a failed read is swallowed and leaves the
                // customer to be picked in the form.
                ClientDataSet& read = *frmDataModule->ADOQryComm2;
                OpenSQLText(read,
                    QStringLiteral("select N_KH_ID, N_KH_S_NAME from T_KH_INFO where N_ID = ")
                        + sqlQuote(customerKey));
                // No row for the key means nothing is prefilled.
                if (!read.IsEmpty())
                    quote.setCustomer(read.Fields(0).AsString(), read.Fields(1).AsString());
            } catch (const DataError&) {
                // The customer is then picked in the form.
            }
        }
        quote.exec();
        saved = quote.savedQuote();
    }
    // The quote form used the registers' browse set; they stand on their customer again.
    if (FrmCustomerXinXi)
        FrmCustomerXinXi->restoreBrowseSet();
    if (FrmCustomerXinXi_GeRen)
        FrmCustomerXinXi_GeRen->restoreBrowseSet();
    // An empty saved number means no save succeeded, so nothing is returned.
    if (saved.isEmpty())
        return std::nullopt;
    return saved;
}

} // namespace qxd
