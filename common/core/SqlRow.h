#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace qxd {

// The columns of one row with their values, written once and turned into an
// insert or an update; every text goes through sqlQuote.
//
//     SqlRow row;
//     row.set("N_KH_NAME", name).setNull("D_BIRTHDAY");
//     exec(row.insertInto("T_KH_OTHER"));
//     exec(row.updateOf("T_KH_OTHER", "N_ID = " + sqlQuote(key)));
class SqlRow {
public:
    // A text value, quoted.
    SqlRow& set(const QString& column, const QString& text);
    // A literal as it stands (a number or NULL the caller has made safe).
    SqlRow& setLiteral(const QString& column, const QString& literal);
    SqlRow& setNull(const QString& column) { return setLiteral(column, QStringLiteral("NULL")); }

    // "insert into table(c1, c2) values(v1, v2)"
    QString insertInto(const QString& table) const;
    // "update table set c1 = v1, c2 = v2 where condition"
    QString updateOf(const QString& table, const QString& condition) const;

private:
    QList<QPair<QString, QString>> m_cells;
};

} // namespace qxd
