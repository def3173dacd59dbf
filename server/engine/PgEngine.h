#pragma once
#include "server/engine/DatabaseEngine.h"
#include "server/engine/JetSql.h"

#include <QHash>
#include <QPair>
#include <QProcessEnvironment>

struct pg_conn;
struct pg_result;

namespace qxd {

// The PostgreSQL backend on libpq: the clients' statements are rewritten for
// PostgreSQL (PgDialect.h), run in libpq's single-row mode so that a large
// result is encoded and sent in parts as it arrives, and ended by a cancel
// request when the time limit passes or the workstation is gone. Inside a
// transaction every statement runs under a savepoint, so that a failed
// statement leaves the transaction as SQLite does: open, without that
// statement's changes.
class PgEngine final : public DatabaseEngine {
public:
    PgEngine() = default;
    ~PgEngine() override;
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    bool open(const QString& location) override;
    bool create(const QString& location) override;
    void close() override;
    bool isOpen() const override { return m_conn != nullptr; }

    bool run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
        qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps) override;
    bool executeScript(const QString& schemaSql) override;
    bool upgradeSchema() override;
    bool installTypeGuards() override { return true; } // part of the generated schema
    bool copyTo(const QString& path) override;

    bool begin() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;
    bool autoNumberCounter(const QString& table, const QString& column, qint64* last) override;
    bool setAutoNumberCounter(const QString& table, const QString& column, qint64 last) override;
    bool rollBackStrayTransaction() override { return false; } // statements cannot begin one
    bool lockCounter(const QString& key) override;

    // A commit is on disk when PostgreSQL reports it.
    void setDeferredFlush(bool) override { }
    bool flushDeferredCommits() override { return true; }
    void setLimits(const StatementLimits& limits) override { m_limits = limits; }
    void setGuarded(bool guarded) override { m_guarded = guarded; }
    void setInterruptCheck(std::function<QString()> check) override { m_interruptCheck = std::move(check); }

    QString errorString() const override { return m_error; }

    // The database name in a location's connection settings.
    static QString databaseName(const QString& location);
    // Whole databases on the server of a location, through its maintenance database.
    static bool databaseExists(const QString& location);
    // `to` as a copy of `from` (its template); refused while another session uses `from`.
    static bool copyDatabase(const QString& from, const QString& to, QString* error);
    // A new database without tables, for pg_restore to fill.
    static bool createEmptyDatabase(const QString& location, QString* error);
    // With endSessions, sessions still connected to it are ended first (a
    // restore's own database that a cancelled pg_restore may still hold).
    static bool dropDatabase(const QString& location, QString* error, bool endSessions = false);
    // The databases on the server of a location whose names match the regular
    // expression `namePattern`, with their sizes in bytes, by name.
    static bool listDatabases(const QString& location, const QString& namePattern,
        QList<QPair<QString, qint64>>* found, QString* error);
    // Renames the database of a location; refused while a session uses it.
    static bool renameDatabase(const QString& location, const QString& newName, QString* error);
    // How PostgreSQL's client programs (pg_dump, pg_restore) reach the database
    // of a location: *environment gets the settings libpq reads from the
    // environment (the password among them, so it is never on a command line),
    // *connection the rest with the database name, for their --dbname.
    static bool clientSettings(
        const QString& location, QProcessEnvironment* environment, QString* connection, QString* error);

private:
    bool connect(const QString& settings, const QString& database);
    // One statement about a whole database, run on the maintenance database;
    // *state gets the SQLSTATE of a failure.
    static bool onServer(
        const QString& location, const QByteArray& statement, QByteArray* state, QString* error);
    // The same, its failure in words: knownMessage for the SQLSTATE knownState
    // (a database in use, one that exists), else failure followed by the server's.
    static bool onServerSaying(const QString& location, const QString& statement,
        const QByteArray& knownState, const QString& knownMessage, const QString& failure, QString* error);
    bool fail(const QString& message);
    bool failResult(const pg_result* result);
    bool command(const char* sql); // one statement of our own, whole result
    // Why a workstation's statement may not run on the server; empty when it may.
    QString refusal(const QList<jet::Token>& tokens, bool wantRows) const;
    // `tokens`: those of `sql`, which comes back unchanged when it names no password.
    static QString withoutPasswords(QList<jet::Token> tokens, const QString& sql);
    // Waits for the statement's results, checking the time limit and the
    // interrupt every 50 ms; a cancel request ends the statement.
    pg_result* nextResult();
    void drainPipeline();
    // The declared type of a result column from its table's column, when it has one.
    bool loadDeclaredTypes();
    bool hasRows(const char* query, const QList<const char*>& values, bool* has);
    bool hasColumn(const char* table, const char* column, bool* has);
    bool hasTrigger(const char* name, bool* has);

    pg_conn* m_conn = nullptr;
    QString m_error;
    StatementLimits m_limits;
    bool m_guarded = false;
    std::function<QString()> m_interruptCheck;
    qint64 m_deadlineMs = 0;
    bool m_cancelled = false;
    QString m_cancelReason;
    bool m_savepoint = false; // a statement savepoint of the open transaction exists
    // (table, column number) -> the column as declared, and the password column.
    struct DeclaredColumn {
        QString name;
        FieldType type = FieldType::Unknown;
    };
    QHash<QPair<quint32, int>, DeclaredColumn> m_declared;
    QPair<quint32, int> m_passwordColumn { 0, 0 }; // (0, 0): none
};

} // namespace qxd
