#pragma once
#include "common/core/RowSet.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qxd {

// Where a database lives: the path of a SQLite file, or "postgresql:" followed
// by libpq's connection settings ("host=... port=... dbname=...").
bool isPostgresLocation(const QString& location);
QString postgresConnectionSettings(const QString& location); // without the prefix
QString postgresLocation(const QString& connectionSettings);

// What one statement may cost; 0: no limit. Statements from clients run under
// the server's limits, so that no request can exhaust its memory or hold a
// connection without end.
struct StatementLimits {
    qint64 maxRows = 0; // rows of one result
    qint64 maxBytes = 0; // about the memory of one result
    int maxSeconds = 0; // running time of one statement
    int maxValueBytes = 0; // one text or blob value
};

// Rows handed over in parts while the backend produces them, so that a large
// result never waits whole in memory.
struct ResultParts {
    qsizetype partBytes = 1024 * 1024; // a part is sent once its rows reach this size
    std::function<bool(const QByteArray& rows, qint64 count)> send; // false: stop the statement
    bool sent = false; // at least one part went ahead
    // Set by `send` (which then returns false) when the workstation asked for
    // no more rows: a reading statement then ends as a success with the rows
    // sent so far.
    bool stopAsked = false;
    // The encoded columns (RowSetEncoder::encodeColumns): while the first part
    // is sent, as declared (a type settled by the rows is "unknown" yet);
    // at the end, settled.
    QByteArray columns;
    qint64 lastCount = 0; // and the number of rows left in the wire bytes
};

// One connection of a database backend (SQLite, PostgreSQL). It runs one
// client statement at a time in the dialect the clients speak, translating it
// for its database, and begins and ends transactions when told to. The rule of
// when a transaction begins, the number counters and the bookkeeping of a
// transaction's state live once, in JetDatabase, above every backend.
// Errors come back as false with errorString() set, never as exceptions.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;

    // An existing database (brought up to the current schema), or a new, empty one.
    virtual bool open(const QString& location) = 0;
    virtual bool create(const QString& location) = 0;
    virtual void close() = 0; // rolls back an open transaction
    virtual bool isOpen() const = 0;

    // One client statement. The rows go into `encoder` when given (result then
    // gets the columns only), else into result. `beforeSteps` runs once the
    // statement is known to be acceptable and before it touches any row (the
    // transaction rule begins a wanted transaction there); false ends it.
    virtual bool run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps)
        = 0;
    // A script of several statements in the backend's own SQL (schema files).
    virtual bool executeScript(const QString& nativeSql) = 0;
    virtual bool upgradeSchema() = 0;
    virtual bool installTypeGuards() = 0;
    // A consistent copy of the whole database in the file `path`.
    virtual bool copyTo(const QString& path) = 0;

    virtual bool begin() = 0; // takes the write lock (SQLite) or opens the transaction
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    // The backend's own view: false after it rolled a transaction back by itself.
    virtual bool inTransaction() const = 0;
    // Rolls back a transaction that a statement's own BEGIN left open; true when there was one.
    virtual bool rollBackStrayTransaction() = 0;
    // Inside a begun transaction: no other connection reads or advances the
    // number counter `key` until it ends (SQLite's one writer already ensures it).
    virtual bool lockCounter(const QString& key)
    {
        Q_UNUSED(key);
        return true;
    }

    // The mark the backend keeps, apart from the rows, of the last number a
    // table's INTEGER PRIMARY KEY column handed out by itself (0: none), and
    // moving it forward, so that a copied table never hands out a key again
    // that its source had used (rows deleted since keep their numbers used).
    virtual bool autoNumberCounter(const QString& table, const QString& column, qint64* last) = 0;
    virtual bool setAutoNumberCounter(const QString& table, const QString& column, qint64 last) = 0;

    virtual void setDeferredFlush(bool deferred) = 0;
    virtual bool flushDeferredCommits() = 0;
    virtual void setLimits(const StatementLimits& limits) = 0;
    virtual void setGuarded(bool guarded) = 0;
    virtual void setInterruptCheck(std::function<QString()> check) = 0;

    virtual QString errorString() const = 0;
};

} // namespace qxd
