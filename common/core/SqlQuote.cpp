/*
 * Turns a value into a single-quoted SQL literal and a name into a double-quoted identifier,
 * doubling each embedded quote character.
 */
#include "common/core/SqlQuote.h"

namespace qxd {

QString sqlQuote(const QString& value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += u'\'';
    for (const QChar c : value) {
        if (c == u'\'')
            quoted += u'\'';
        quoted += c;
    }
    quoted += u'\'';
    return quoted;
}

QString sqlQuoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace qxd
