#pragma once
#include "common/core/RowSet.h"
#include "server/migrate/MigrationTables.h"

#include <QByteArray>

#include <functional>

namespace qxd {

class JetDatabase;

// Moving one table's rows between two databases of any backend through
// JetDatabase, and the fingerprint that tells whether two tables hold the
// same rows. Rows are read in key order a page at a time (keyset
// pagination), so a table of any size needs the memory of one page only.

constexpr int kRowsPerPage = 500;

// Hands each page of rows (the layout's columns, in key order) to onPage;
// onPage returning false stops the reading (*error stays empty).
bool readInKeyOrder(JetDatabase& db, const TableLayout& table,
    const std::function<bool(const RowSet& page)>& onPage, QString* error);

// Copies every row of `table` from `from` into the empty table of `to`, in one
// transaction of `to`: all rows or none. onRows(rows copied so far) is called
// after each page; false cancels (the rows go again, *error says so).
bool copyTable(JetDatabase& from, JetDatabase& to, const TableLayout& table,
    const std::function<bool(qint64 rowsDone)>& onRows, QString* error);

// The rows of a table and a SHA-256 sum over their values in key order, taken
// from the values as JetDatabase reads them, so that the same rows on SQLite and
// on PostgreSQL give the same sum (a number 5 and 5.0 alike, dates as stored).
// The table's derived columns are left out.
struct TableSum {
    qint64 rows = 0;
    QByteArray sha256; // hex
    bool operator==(const TableSum& other) const = default;
};
bool sumTable(JetDatabase& db, const TableLayout& table, TableSum* sum, QString* error);

// A value as an SQL literal: NULL, a number, or a quoted text.
QString sqlLiteral(const QVariant& value);

} // namespace qxd
