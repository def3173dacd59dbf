#pragma once
#include <QString>

namespace qxd {

// The one way a value enters an SQL text: as a quoted literal with every single
// quote doubled, so a value never changes what a statement does.
// sqlQuote("O'Brien") == "'O''Brien'".
QString sqlQuote(const QString& value);
// The same for a name (a table, a database): in double quotes, each one doubled.
// sqlQuoteName("a\"b") == "\"a\"\"b\"".
QString sqlQuoteName(const QString& name);

} // namespace qxd
