#pragma once
// The price quote behind a contact record of type "客户报价". The quote form
// is not part of the program yet; until it is, the link tells the user so.
#include <QString>

#include <optional>

class QWidget;

namespace qxd {

// Opens the quote with number N_PJ_ID `quoteKey`, or a new quote when it is
// empty. Returns the number of a quote saved meanwhile (to link the contact
// record to), nothing when none was saved.
std::optional<QString> openPriceQuote(QWidget* parent, const QString& quoteKey);

} // namespace qxd
