#pragma once
#include "server/engine/DatabaseEngine.h"

#include <memory>

struct sqlite3;

namespace qxd {

// The embedded backend: one SQLite file in WAL mode, Jet's functions and
// type guards on the connection, the workstations' statements under an
// authorizer, and writers of one file queued inside this server.
class SqliteEngine final : public DatabaseEngine {
public:
    SqliteEngine() = default;
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    bool open(const QString& path) override;
    bool create(const QString& path) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    bool run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps) override;
    bool executeScript(const QString& nativeSql) override;
    bool upgradeSchema() override;
    bool installTypeGuards() override;
    bool copyTo(const QString& path) override;

    bool begin() override { return rawExec("BEGIN IMMEDIATE"); }
    bool commit() override { return rawExec("COMMIT"); }
    bool rollback() override { return rawExec("ROLLBACK"); }
    bool inTransaction() const override;
    bool autoNumberCounter(const QString& table, const QString& column, qint64* last) override;
    bool setAutoNumberCounter(const QString& table, const QString& column, qint64 last) override;
    bool rollBackStrayTransaction() override;

    // Commits are flushed to disk before a call that made one returns; with
    // deferred flushing they wait for flushDeferredCommits().
    void setDeferredFlush(bool deferred) override { m_deferFlush = deferred; }
    bool flushDeferredCommits() override;
    void setLimits(const StatementLimits& limits) override;
    void setGuarded(bool guarded) override { m_guarded = guarded; }
    void setInterruptCheck(std::function<QString()> check) override { m_interruptCheck = std::move(check); }

    QString errorString() const override { return m_error; }

private:
    bool openFile(const QString& path, int flags);
    bool fail(const QString& message);
    bool failSqlite();
    bool rawExec(const char* sql);
    bool setUpJournal();
    bool hasRow(const char* sql);
    bool runStatement(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps);

    sqlite3* m_db = nullptr;
    QString m_error;
    StatementLimits m_limits;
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
};

} // namespace qxd
