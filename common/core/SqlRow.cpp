/*
 * Collects column and literal pairs in call order and joins them into an insert or an update
 * statement. Text values are quoted on the way in by set, while literals, table names, column
 * names and the update condition go into the statement unchanged.
 */
#include "common/core/SqlRow.h"

#include "common/core/SqlQuote.h"

#include <QStringList>

namespace qxd {

SqlRow& SqlRow::set(const QString& column, const QString& text)
{
    return setLiteral(column, sqlQuote(text));
}

SqlRow& SqlRow::setLiteral(const QString& column, const QString& literal)
{
    // Duplicates are kept: setting one column twice lists it twice in the statement.
    m_cells.append({ column, literal });
    return *this;
}

QString SqlRow::insertInto(const QString& table) const
{
    QStringList columns;
    QStringList values;
    for (const auto& [column, literal] : m_cells) {
        columns << column;
        values << literal;
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString SqlRow::updateOf(const QString& table, const QString& condition) const
{
    QStringList assignments;
    for (const auto& [column, literal] : m_cells)
        assignments << column + QStringLiteral(" = ") + literal;
    return QStringLiteral("update %1 set %2 where %3")
        .arg(table, assignments.join(QStringLiteral(", ")), condition);
}

} // namespace qxd
