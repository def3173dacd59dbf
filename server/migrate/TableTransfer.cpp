/*
 * Copies and fingerprints tables through JetDatabase, both built on readInKeyOrder, which pages
 * through a table by its primary key and hands each page to a callback. copyTable turns each page
 * into multi-row INSERT statements inside one transaction of the target, rolling back on any
 * failure or cancel. sumTable feeds each page's compared values into a SHA-256 hash. Both use
 * sqlLiteral, so a number is written and hashed in the same text.
 */
#include "server/migrate/TableTransfer.h"

#include "server/backup/BackupProgress.h"
#include "server/engine/JetDatabase.h"

#include "common/core/SqlQuote.h"

#include <QCryptographicHash>

#include <cmath>

namespace qxd {

namespace {

// An INSERT is sent once its text reaches this size, however few rows it has.
constexpr qsizetype kStatementBytes = 1024 * 1024;

// The rows after `last` in key order: for the key (a, b),
// a > x or (a = x and b > y).
QString afterKey(const TableLayout& table, const Row& last, const QList<int>& keyAt)
{
    QStringList alternatives;
    // For the key (a, b) and a last row with a = 1, b = 2, this gives (a > 1) or (a = 1 and b >
    // 2).
    for (qsizetype i = 0; i < table.key.size(); ++i) {
        QStringList terms;
        for (qsizetype k = 0; k < i; ++k)
            terms << QStringLiteral("%1 = %2").arg(table.key[k], sqlLiteral(last[keyAt[k]]));
        terms << QStringLiteral("%1 > %2").arg(table.key[i], sqlLiteral(last[keyAt[i]]));
        alternatives << u'(' + terms.join(QStringLiteral(" and ")) + u')';
    }
    return alternatives.join(QStringLiteral(" or "));
}

bool isWholeNumber(double value)
{
    // Whole values below 2^53 in magnitude are exact in a double and fit qint64, so 5.0 is written
    // as "5".
    return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0;
}

void addField(QCryptographicHash& hash, char tag, const QByteArray& bytes)
{
    const quint32 size = quint32(bytes.size());
    // Each field is a tag byte, its length as four big-endian bytes, then its bytes, so field
    // boundaries enter the hash: "ab","c" and "a","bc" sum differently.
    const char header[5] = { tag, char(size >> 24), char(size >> 16), char(size >> 8), char(size) };
    hash.addData(QByteArrayView(header, 5));
    hash.addData(bytes);
}

} // namespace

QString sqlLiteral(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("NULL");
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // 17 digits give the same double back.
        return isWholeNumber(value.toDouble()) ? QString::number(qint64(value.toDouble()))
                                               : QString::number(value.toDouble(), 'g', 17);
    default:
        // A null QVariant of any other type is NULL; otherwise its text is quoted by sqlQuote.
        return value.isNull() ? QStringLiteral("NULL") : sqlQuote(value.toString());
    }
}

bool readInKeyOrder(JetDatabase& db, const TableLayout& table,
    const std::function<bool(const RowSet& page)>& onPage, QString* error)
{
    QList<int> keyAt;
    for (const QString& k : table.key)
        keyAt << int(table.columns.indexOf(k));
    // A key column the layout does not select shows up here as -1.
    if (table.key.isEmpty() || keyAt.contains(-1)) {
        *error = QStringLiteral("表 %1 没有主键，无法按顺序读取").arg(table.name);
        return false;
    }
    const QString select = QStringLiteral("select top %1 %2 from %3")
                               .arg(kRowsPerPage)
                               .arg(table.columns.join(QStringLiteral(", ")), table.name);
    const QString order = QStringLiteral(" order by ") + table.key.join(QStringLiteral(", "));
    RowSet page;
    Row last;
    // With 1200 rows the pages hold 500, 500 and 200, and the short page ends the loop; with
    // exactly 1000 rows a third query returns nothing and ends it.
    for (;;) {
        const QString where
            = last.isEmpty() ? QString() : QStringLiteral(" where ") + afterKey(table, last, keyAt);
        if (!db.query(select + where + order, page)) {
            *error = QStringLiteral("%1：读取表 %2 失败：%3")
                         .arg(JetDatabase::displayName(db.path()), table.name, db.errorString());
            return false;
        }
        if (page.rows.isEmpty())
            return true;
        // When onPage returns false, *error keeps whatever value it had, so callers can tell their
        // own stop from a failed query.
        if (!onPage(page))
            return false;
        if (page.rows.size() < kRowsPerPage)
            return true;
        last = page.rows.last();
    }
}

bool copyTable(JetDatabase& from, JetDatabase& to, const TableLayout& table,
    const std::function<bool(qint64 rowsDone)>& onRows, QString* error)
{
    const QString insert = QStringLiteral("insert into %1 (%2) values ")
                               .arg(table.name, table.columns.join(QStringLiteral(", ")));
    const auto failed = [&](const QString& message) {
        *error = message;
        // This rollback on every failure path leaves the target table empty again.
        if (to.transactionWanted())
            to.rollbackTrans();
        return false;
    };
    if (!to.beginTrans())
        return failed(to.errorString());
    qint64 done = 0;
    QString statement;
    const auto flush = [&] {
        if (statement.isEmpty())
            return true;
        const bool ok = to.execute(statement);
        statement.clear();
        return ok;
    };
    bool cancelled = false;
    const bool read = readInKeyOrder(
        from, table,
        [&](const RowSet& page) {
            for (const Row& row : page.rows) {
                QStringList values;
                values.reserve(row.size());
                for (const QVariant& value : row)
                    values << sqlLiteral(value);
                // Rows become further value tuples of one INSERT. It is sent at kStatementBytes
                // and at each page's end, so onRows counts only rows already executed.
                statement
                    += (statement.isEmpty() ? insert : QStringLiteral(",")) + u'(' + values.join(u',') + u')';
                if (statement.size() >= kStatementBytes && !flush())
                    return false;
            }
            if (!flush())
                return false;
            done += page.rows.size();
            // The flag tells a cancel apart from a failed write, since both make the callback
            // return false with *error still empty.
            cancelled = onRows && !onRows(done);
            return !cancelled;
        },
        error);
    if (cancelled)
        return failed(backupCancelledText());
    if (!read)
        return failed(error->isEmpty()
                ? QStringLiteral("%1：写入表 %2 失败：%3")
                      .arg(JetDatabase::displayName(to.path()), table.name, to.errorString())
                : *error);
    if (!to.commitTrans())
        return failed(QStringLiteral("%1：写入表 %2 失败：%3")
                          .arg(JetDatabase::displayName(to.path()), table.name, to.errorString()));
    return true;
}

bool sumTable(JetDatabase& db, const TableLayout& table, TableSum* sum, QString* error)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 rows = 0;
    QList<bool> compared;
    for (const QString& column : table.columns)
        compared << !table.derived.contains(column);
    const bool read = readInKeyOrder(
        db, table,
        [&](const RowSet& page) {
            for (const Row& row : page.rows) {
                for (qsizetype c = 0; c < row.size(); ++c) {
                    if (!compared[c])
                        continue;
                    const QVariant& value = row[c];
                    // Null text gets N, not T, so it differs from empty text.
                    switch (value.typeId()) {
                    case QMetaType::UnknownType:
                        addField(hash, 'N', {});
                        break;
                    case QMetaType::LongLong:
                    case QMetaType::Int:
                    case QMetaType::Double:
                        // A whole number reads alike from an integer and a real column.
                        addField(hash, 'R', sqlLiteral(value).toUtf8());
                        break;
                    default:
                        addField(hash, value.isNull() ? 'N' : 'T', value.toString().toUtf8());
                    }
                }
                ++rows;
            }
            return true;
        },
        error);
    if (!read)
        return false;
    *sum = { rows, hash.result().toHex() };
    return true;
}

} // namespace qxd
