#pragma once
#include "common/core/RowSet.h"

#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

namespace qxd {

// One connection to one database file, speaking Jet SQL. Errors come back as
// false with errorString() set, never as exceptions.
//
// Transactions: beginTrans() only marks a transaction as wanted; the first
// statement after it opens it with BEGIN IMMEDIATE, so the write lock is held
// only while statements run, never while somebody looks at a dialog.
class JetDatabase {
public:
    JetDatabase() = default;
    ~JetDatabase();
    JetDatabase(const JetDatabase&) = delete;
    JetDatabase& operator=(const JetDatabase&) = delete;

    // Opens an existing database file; fails for a missing or damaged file.
    // A previous database is released first, even when the new one fails.
    bool open(const QString& path);
    // Creates a new, empty database file (refuses an existing one).
    bool create(const QString& path);
    void close(); // rolls back an open transaction
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // A statement that returns rows.
    bool query(const QString& jetSql, RowSet& result);
    // Rows handed over in parts while SQLite steps, so that a large result
    // never waits whole in memory.
    struct ResultParts {
        qsizetype partBytes = 1024 * 1024; // a part is sent once its rows reach this size
        std::function<bool(const QByteArray& rows, qint64 count)> send; // false: stop the statement
        bool sent = false; // at least one part went ahead
        // The encoded columns (RowSetEncoder::encodeColumns): while the first part
        // is sent, as declared (a type settled by the rows is "unknown" yet);
        // at the end, settled.
        QByteArray columns;
        qint64 lastCount = 0; // and the number of rows left in the wire bytes
    };
    // The same, its rows written straight into their wire form (RowSet::encode()'s
    // bytes) as SQLite steps: no row of values is held on the way. With parts,
    // rows go ahead in parts; when any went, `wire` holds only the rows left.
    bool queryEncoded(const QString& jetSql, QByteArray& wire, ResultParts* parts = nullptr);
    // A statement that returns no rows; *rowsAffected gets the count.
    bool execute(const QString& jetSql, qint64* rowsAffected = nullptr);
    // Runs a script of several native SQLite statements (schema files).
    bool executeScript(const QString& sqliteSql);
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
    void setDeferredFlush(bool deferred) { m_deferFlush = deferred; }
    bool flushDeferredCommits();
    bool transactionActive() const { return m_active; }
    // Rolls back a transaction that a statement's own BEGIN left open (not one
    // of beginTrans()); true when there was one.
    bool rollBackStrayTransaction();

    // Reads and advances the counter `key` of table DH in one locked step.
    // mode 0: date (yyyymmdd) + daily counter of 3 digits, 4 after the 999th; mode 1: sequential, at
    // least 8 digits; mode 2: the last number, nothing written.
    bool nextBillNo(const QString& key, int mode, const QString& yyyymmdd, QString* number);

    QString errorString() const { return m_error; }

    // What one statement may cost; 0: no limit. Statements from clients run
    // under the server's limits, so that no request can exhaust its memory
    // or hold a connection without end.
    struct Limits {
        qint64 maxRows = 0; // rows of one result
        qint64 maxBytes = 0; // about the memory of one result
        int maxSeconds = 0; // running time of one statement
        int maxValueBytes = 0; // one text or blob value
    };
    void setLimits(const Limits& limits);
    // Statements from workstations: no ATTACH, DETACH, VACUUM, PRAGMA, schema
    // changes, extension loading or transaction control of their own (that is
    // BeginTrans/CommitTrans/RollbackTrans's), so that a request can neither
    // write files elsewhere nor change the books' structure.
    void setGuarded(bool guarded) { m_guarded = guarded; }
    // Asked about every 50 ms while a statement runs: a non-empty answer ends
    // the statement with that reason (the workstation is gone, the server is
    // stopping). Called on the statement's thread.
    void setInterruptCheck(std::function<QString()> check) { m_interruptCheck = std::move(check); }

private:
    bool openFile(const QString& path, int flags);
    bool fail(const QString& message);
    bool failSqlite();
    bool ensureTransactionStarted();
    // The rows go into `encoder` when given (result then gets the columns only).
    bool run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts = nullptr);
    bool rawExec(const char* sql);
    bool setUpJournal();
    bool hasRow(const char* sql);
    void syncTransactionState();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_error;
    bool m_wanted = false; // beginTrans() called, not yet committed or rolled back
    bool m_active = false; // BEGIN IMMEDIATE has run
    Limits m_limits;
    bool m_guarded = false;
    bool m_authorizing = false; // a guarded statement is being prepared
    QString m_refusal; // why the authorizer refused it
    static int authorize(
        void* database, int action, const char* a, const char* b, const char* c, const char* d);
    std::function<QString()> m_interruptCheck;
    qint64 m_nextInterruptCheckMs = 0;
    QString m_interruptReason; // why the running statement was ended
    qint64 m_deadlineMs = 0; // the running statement's end by its time limit (steady clock)
    static int checkDeadline(void* database);
    struct WriteGate;
    std::shared_ptr<WriteGate> m_gate; // shared by this server's connections to the file
    quint64 m_releasesSeen = 0;
    qint64 m_busySinceMs = 0;
    static int waitForWriteLock(void* database, int attempt);
    void announceIfUnlocked();
    // Group commit: a commit is written to the WAL without waiting for the disk
    // and the write lock is free at once; the connection then flushes the WAL
    // itself before it reports success, so commits of several connections share
    // one flush and a reported commit is on disk as with synchronous=FULL.
    bool m_flushesOwnCommits = false; // the file is in WAL mode
    bool m_unflushed = false; // a commit since the last flush
    bool m_deferFlush = false;
    static int noteCommit(void* database);
    bool flushCommits();
    bool runStatement(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts);
};

} // namespace qxd
