#include "client/customers/PriceQuoteLink.h"

#include "common/ui/Dialogs.h"

namespace qxd {

std::optional<QString> openPriceQuote(QWidget* parent, const QString& quoteKey)
{
    Q_UNUSED(quoteKey)
    Dialogs::information(parent, QStringLiteral("报价单功能尚未提供"));
    return std::nullopt;
}

} // namespace qxd
