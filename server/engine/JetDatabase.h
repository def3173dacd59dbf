#pragma once
#include "common/core/RowSet.h"
#include "server/engine/DatabaseEngine.h"

#include <QString>

#include <functional>
#include <memory>

namespace qxd {

// One connection to one database, speaking Jet SQL, on the backend its
// location names: a SQLite file, or a PostgreSQL database ("postgresql:" and
// its connection settings; see isPostgresLocation()). Errors come back as false
// with errorString() set, never as exceptions.
//
// Transactions: beginTrans() only marks a transaction as wanted; the first
// statement after it opens it (BEGIN IMMEDIATE on SQLite), so the write lock is
// held only while statements run, never while somebody looks at a dialog.
class JetDatabase {
public:
    using Limits = StatementLimits;
    using ResultParts = qxd::ResultParts;

    JetDatabase();
    ~JetDatabase();
    JetDatabase(const JetDatabase&) = delete;
    JetDatabase& operator=(const JetDatabase&) = delete;

    // Opens an existing database; fails for a missing or damaged one.
    // A previous database is released first, even when the new one fails.
    bool open(const QString& location);
    // Creates a new, empty database (refuses an existing one).
    bool create(const QString& location);
    void close(); // rolls back an open transaction
    bool isOpen() const;
    QString path() const { return m_path; }

    // A statement that returns rows.
    bool query(const QString& jetSql, RowSet& result);
    // The same, its rows written straight into their wire form (RowSet::encode()'s
    // bytes) as the backend produces them: no row of values is held on the way.
    // With parts, rows go ahead in parts; when any went, `wire` holds only the rows left.
    bool queryEncoded(const QString& jetSql, QByteArray& wire, ResultParts* parts = nullptr);
    // A statement that returns no rows; *rowsAffected gets the count.
    bool execute(const QString& jetSql, qint64* rowsAffected = nullptr);
    // Runs a script of several statements in the backend's own SQL (schema files).
    bool executeScript(const QString& nativeSql);
    // Brings a database written by an older version up to the current
    // schema (open() does this by itself). False with errorString() when it fails.
    bool upgradeSchema();
    // Adds the triggers that keep date, number and yes/no columns to their type.
    bool installTypeGuards();
    // Writes a consistent copy of the whole database to path (replacing it), also
    // while other connections use the database.
    bool copyTo(const QString& path);

    bool beginTrans();
    bool commitTrans();
    bool rollbackTrans();
    bool transactionWanted() const { return m_wanted; }
    // Commits are flushed to disk before a call that made one returns; with
    // deferred flushing they wait for flushDeferredCommits() (a log written
    // inside another connection's transaction is flushed when that ends).
    void setDeferredFlush(bool deferred);
    bool flushDeferredCommits();
    bool transactionActive() const { return m_active; }
    // Rolls back a transaction that a statement's own BEGIN left open (not one
    // of beginTrans()); true when there was one.
    bool rollBackStrayTransaction();

    // Reads and advances the counter `key` of table DH in one locked step.
    // mode 0: date (yyyymmdd) + daily counter of 3 digits, 4 after the 999th; mode 1: sequential, at
    // least 8 digits; mode 2: the last number, nothing written.
    bool nextBillNo(const QString& key, int mode, const QString& yyyymmdd, QString* number);

    // The table's own mark of the last number its INTEGER PRIMARY KEY column
    // handed out (0: none), and moving it forward (DatabaseEngine.h).
    bool autoNumberCounter(const QString& table, const QString& column, qint64* last);
    bool setAutoNumberCounter(const QString& table, const QString& column, qint64 last);

    QString errorString() const { return m_error; }

    // Whole databases, whichever backend their location names. A copy is made
    // only where nothing exists yet; a drop removes the database and its journals.
    static bool exists(const QString& location);
    static bool copyDatabase(const QString& from, const QString& to, QString* error);
    static bool dropDatabase(const QString& location, QString* error);
    // A location as a person reads it: the file, or the PostgreSQL database's name.
    static QString displayName(const QString& location);

    void setLimits(const Limits& limits);
    // Statements from workstations: no ATTACH, DETACH, VACUUM, PRAGMA, schema
    // changes, extension loading or transaction control of their own (that is
    // BeginTrans/CommitTrans/RollbackTrans's), so that a request can neither
    // write files elsewhere nor change the books' structure.
    void setGuarded(bool guarded);
    // Asked about every 50 ms while a statement runs: a non-empty answer ends
    // the statement with that reason (the workstation is gone, the server is
    // stopping). Called on the statement's thread.
    void setInterruptCheck(std::function<QString()> check);

private:
    bool fail(const QString& message);
    // Takes the backend's error; a transaction the backend has rolled back by
    // itself (a full disk, for one) ends here too, and the message says so.
    bool failWithEngine();
    bool ensureTransactionStarted();
    bool run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts = nullptr);
    // The backend for a location, configured with this connection's settings.
    void selectEngine(const QString& location);

    std::unique_ptr<DatabaseEngine> m_engine;
    QString m_path;
    QString m_error;
    bool m_wanted = false; // beginTrans() called, not yet committed or rolled back
    bool m_active = false; // the backend's transaction has begun
    Limits m_limits;
    bool m_guarded = false;
    bool m_deferFlush = false;
    std::function<QString()> m_interruptCheck;
};

} // namespace qxd
