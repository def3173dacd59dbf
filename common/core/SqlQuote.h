#pragma once
#include <QString>

namespace qxd {

// The one way a value enters an SQL text: as a quoted literal with every single
// quote doubled, so a value never changes what a statement does.
// sqlQuote("O'Brien") == "'O''Brien'".
QString sqlQuote(const QString& value);

} // namespace qxd
