#pragma once
// The price quote behind a contact record of type "客户报价": the quote form
// opened on the linked quote, or on a new quote for the record's customer.
#include <QString>

#include <optional>

class QWidget;

namespace qxd {

// Opens the quote with number N_PJ_ID `quoteKey` for modifying, or a new
// quote when it is empty or gone; a new quote is for the customer with key
// N_ID `customerKey` when given. The form closes after a save that succeeded.
// Returns the number of the quote saved (to link the contact record to),
// nothing when none was saved.
std::optional<QString> openPriceQuote(
    QWidget* parent, const QString& quoteKey, const QString& customerKey = {});

} // namespace qxd
