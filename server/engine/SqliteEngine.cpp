#include "server/engine/SqliteEngine.h"

#include "server/engine/DataFolder.h"

#include "server/engine/JetFunctions.h"
#include "server/engine/JetSql.h"
#include "server/engine/ResultSink.h"

#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qxd {

namespace {
constexpr int kBusyTimeoutMs = 15000;

// How long a waiter sleeps when no release is announced: a lock held by a
// program outside this server (qxd-sql on the file, a backup) is noticed too.
constexpr int kUnannouncedWaitMs = 20;

} // namespace

// Writers of one database file inside this server queue here: whoever ends a
// write transaction announces it, and the waiters retry at once instead of
// sleeping in steps while SQLite's lock is already free.
struct SqliteEngine::WriteGate {
    std::mutex mutex;
    std::condition_variable released;
    quint64 releases = 0; // announced ends of write transactions
    // Group flush: a connection's commit is counted once it is in the WAL; a
    // flush covers every commit counted before it began, so a connection whose
    // commit a flush already covered does not flush again, and connections that
    // come while one flushes wait for it instead of each starting a flush.
    std::atomic<quint64> written { 0 };
    std::mutex flushMutex;
    quint64 flushed = 0; // under flushMutex

    static std::shared_ptr<WriteGate> forFile(const QString& path)
    {
        static std::mutex registryMutex;
        static std::map<QString, std::weak_ptr<WriteGate>> gates;
        const QString key = QFileInfo(path).canonicalFilePath();
        const std::lock_guard lock(registryMutex);
        for (auto it = gates.begin(); it != gates.end();)
            it = it->second.expired() ? gates.erase(it) : std::next(it);
        std::weak_ptr<WriteGate>& slot = gates[key.isEmpty() ? path : key];
        std::shared_ptr<WriteGate> gate = slot.lock();
        if (!gate) {
            gate = std::make_shared<WriteGate>();
            slot = gate;
        }
        return gate;
    }
    quint64 count()
    {
        const std::lock_guard lock(mutex);
        return releases;
    }
    void announce()
    {
        {
            const std::lock_guard lock(mutex);
            ++releases;
        }
        // One waiter at a time: only one can take the lock, and waking every
        // writer on each release costs the others their turn on the CPU. A
        // waiter that was not woken tries again by itself within
        // kUnannouncedWaitMs.
        released.notify_one();
    }
};

// SQLite's busy handler: waits for the announced release of the write lock,
// gives up after kBusyTimeoutMs ("database is locked"), and ends at once when
// the statement's workstation is gone.
int SqliteEngine::waitForWriteLock(void* database, int attempt)
{
    auto* self = static_cast<SqliteEngine*>(database);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (attempt == 0)
        self->m_busySinceMs = now;
    if (now - self->m_busySinceMs >= kBusyTimeoutMs)
        return 0;
    if (self->m_interruptCheck) {
        const QString reason = self->m_interruptCheck();
        if (!reason.isEmpty()) {
            self->m_interruptReason = reason;
            return 0;
        }
    }
    WriteGate& gate = *self->m_gate;
    std::unique_lock lock(gate.mutex);
    // A release since this statement last tried: try again at once.
    if (gate.releases == self->m_releasesSeen)
        gate.released.wait_for(lock, std::chrono::milliseconds(kUnannouncedWaitMs),
            [&] { return gate.releases != self->m_releasesSeen; });
    self->m_releasesSeen = gate.releases;
    return 1;
}

SqliteEngine::~SqliteEngine()
{
    close();
}

bool SqliteEngine::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool SqliteEngine::failSqlite()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    // A key taken meanwhile (another workstation saved the same code): say so
    // in words a user understands, naming the column.
    const int code = sqlite3_extended_errcode(m_db);
    if (code == SQLITE_TOOBIG && m_limits.maxValueBytes > 0)
        m_error = QStringLiteral("值超过 %1 字节的限制").arg(m_limits.maxValueBytes);
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        m_error = QStringLiteral(
            "数据重复：%1 的值已被另一条记录使用（可能是另一个工作站刚刚保存了它），没有保存。")
                      .arg(m_error.section(QStringLiteral(": "), 1));
    return false;
}

bool SqliteEngine::open(const QString& path)
{
    close();
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到数据库文件 %1").arg(path));
    if (!openFile(path, SQLITE_OPEN_READWRITE))
        return false;
    if (upgradeSchema())
        return true;
    const QString message = QStringLiteral("无法更新数据库文件 %1：%2").arg(path, m_error);
    close();
    m_error = message;
    return false;
}

bool SqliteEngine::hasRow(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

bool SqliteEngine::upgradeSchema()
{
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    if (!hasRow("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'T_KH_INFO'"))
        return true;
    for (const SchemaUpgrade& upgrade : schemaUpgrades()) {
        const QByteArray probe = upgrade.column
            ? QByteArray("SELECT 1 FROM pragma_table_info('") + upgrade.table + "') WHERE name = '"
                + upgrade.column + "'"
            : QByteArray("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = '") + upgrade.table
                + "'";
        if (hasRow(probe.constData()))
            continue;
        const QString script = schemaScript(QLatin1String(upgrade.script));
        if (script.isEmpty())
            return fail(QStringLiteral("缺少数据库更新脚本 %1.sql").arg(QLatin1String(upgrade.script)));
        if (!rawExec("BEGIN IMMEDIATE"))
            return false;
        if (!rawExec(script.toUtf8().constData()) || !rawExec("COMMIT")) {
            const QString error = m_error;
            rawExec("ROLLBACK");
            m_error = error;
            return false;
        }
    }
    for (const QString& name : indexScripts()) {
        const QString script = schemaScript(name);
        if (script.isEmpty())
            return fail(QStringLiteral("缺少数据库更新脚本 %1.sql").arg(name));
        if (!rawExec(script.toUtf8().constData()))
            return false;
    }
    return true;
}

bool SqliteEngine::create(const QString& path)
{
    close();
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("数据库文件 %1 已经存在").arg(path));
    return openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqliteEngine::openFile(const QString& path, int flags)
{
    m_error.clear();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_error = QStringLiteral("无法打开数据库文件 %1：%2")
                      .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_gate = WriteGate::forFile(path);
    sqlite3_busy_handler(m_db, &SqliteEngine::waitForWriteLock, this);
    sqlite3_progress_handler(m_db, 10000, &SqliteEngine::checkDeadline, this);
    sqlite3_set_authorizer(m_db, &SqliteEngine::authorize, this);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (m_limits.maxValueBytes > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_limits.maxValueBytes);
    sqlite3_extended_result_codes(m_db, 1);
    // The first read checks that the file is a database at all.
    if (!jet::registerFunctions(m_db) || !setUpJournal()
        || !rawExec("PRAGMA foreign_keys=ON; SELECT count(*) FROM sqlite_master;")) {
        const QString message = QStringLiteral("无法打开数据库文件 %1：%2").arg(path, m_error);
        close();
        m_error = message;
        return false;
    }
    return true;
}

bool SqliteEngine::setUpJournal()
{
    // WAL where the file allows it; then commits are flushed by flushCommits().
    if (!rawExec("PRAGMA journal_mode=WAL"))
        return false;
    m_flushesOwnCommits = hasRow("SELECT 1 FROM pragma_journal_mode WHERE journal_mode = 'wal'");
    if (!m_flushesOwnCommits)
        return rawExec("PRAGMA synchronous=FULL");
    sqlite3_commit_hook(m_db, &SqliteEngine::noteCommit, this);
    return rawExec("PRAGMA synchronous=NORMAL");
}

int SqliteEngine::noteCommit(void* database)
{
    static_cast<SqliteEngine*>(database)->m_unflushed = true;
    return 0; // the commit goes ahead
}

bool SqliteEngine::flushDeferredCommits()
{
    const bool deferred = std::exchange(m_deferFlush, false);
    const bool flushed = flushCommits();
    m_deferFlush = deferred;
    return flushed;
}

bool SqliteEngine::flushCommits()
{
    if (!m_unflushed || !m_db || m_deferFlush)
        return true;
    m_unflushed = false;
    WriteGate& gate = *m_gate;
    const quint64 mine = gate.written.fetch_add(1) + 1;
    const std::lock_guard flushing(gate.flushMutex);
    if (gate.flushed >= mine)
        return true; // flushed by another connection meanwhile
    // Every commit counted so far is in the WAL file, which is one file for all
    // connections: this flush puts them all on disk.
    const quint64 covered = gate.written.load();
    sqlite3_file* wal = nullptr;
    int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
    if (rc == SQLITE_OK && wal && wal->pMethods)
        rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
    else if (rc == SQLITE_OK)
        rc = SQLITE_IOERR_FSYNC; // no WAL to flush: never leave a commit unflushed silently
    if (rc == SQLITE_OK) {
        gate.flushed = qMax(gate.flushed, covered);
        return true;
    }
    return fail(QStringLiteral("数据已提交，但未能写到磁盘上（%1），请检查服务器的磁盘")
                    .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

void SqliteEngine::setLimits(const StatementLimits& limits)
{
    m_limits = limits;
    if (m_db && limits.maxValueBytes > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
}

namespace {
// The statement's first word, after blanks and comments.
QString firstWord(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < sql.size() && sql[end].isLetter())
        ++end;
    return sql.mid(i, end - i);
}
} // namespace

int SqliteEngine::authorize(
    void* database, int action, const char* a, const char* b, const char*, const char* trigger)
{
    auto* self = static_cast<SqliteEngine*>(database);
    // The schema's own triggers (type guards, search keys) may do what a
    // workstation's statement may not; workstations cannot create triggers.
    if (!self->m_authorizing || trigger)
        return SQLITE_OK;
    const auto is
        = [](const char* name, const char* expected) { return name && qstricmp(name, expected) == 0; };
    switch (action) {
    // The users' password hashes never leave the server and change only
    // through its user methods; a workstation reads the column as NULL.
    case SQLITE_READ:
        return is(a, "YH") && is(b, "YHMM") ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_INSERT:
        if (is(a, "YH")) {
            self->m_refusal = QStringLiteral("用户只能通过用户管理添加");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_UPDATE:
        if (is(a, "YH") && is(b, "YHMM")) {
            self->m_refusal = QStringLiteral("密码只能通过用户管理修改");
            return SQLITE_DENY;
        }
        if (is(a, "LogFile")) {
            self->m_refusal = QStringLiteral("操作日志不能修改");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_DELETE:
        if (is(a, "LogFile")) {
            self->m_refusal = QStringLiteral("操作日志只能在日志查看中按日期段删除");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        self->m_refusal = QStringLiteral("服务器不执行附加或分离数据库的语句");
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        self->m_refusal = QStringLiteral("服务器不执行 PRAGMA 语句");
        return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        self->m_refusal = QStringLiteral(
            "事务只能由 BeginTrans、CommitTrans 和 RollbackTrans 控制，不能在语句中开始或结束");
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        if (b && qstricmp(b, "load_extension") == 0) {
            self->m_refusal = QStringLiteral("服务器不加载扩展");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        self->m_refusal = QStringLiteral("服务器不执行改变数据库结构的语句");
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

int SqliteEngine::checkDeadline(void* database)
{
    auto* self = static_cast<SqliteEngine*>(database);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (self->m_deadlineMs > 0 && now > self->m_deadlineMs)
        return 1;
    if (self->m_interruptCheck && now >= self->m_nextInterruptCheckMs) {
        self->m_nextInterruptCheckMs = now + 50;
        self->m_interruptReason = self->m_interruptCheck();
        if (!self->m_interruptReason.isEmpty())
            return 1;
    }
    return 0;
}

void SqliteEngine::close()
{
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_gate->announce();
    }
    m_gate.reset();
    m_db = nullptr;
}

bool SqliteEngine::rawExec(const char* sql)
{
    char* message = nullptr;
    m_releasesSeen = m_gate->count();
    const bool ok = sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    announceIfUnlocked();
    if (ok)
        return flushCommits();
    m_error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
    sqlite3_free(message);
    const QString error = m_error;
    flushCommits(); // what a script committed before it failed
    m_error = error;
    return false;
}

void SqliteEngine::announceIfUnlocked()
{
    // Outside a transaction this connection holds no write lock (any more).
    if (m_db && sqlite3_get_autocommit(m_db))
        m_gate->announce();
}

bool SqliteEngine::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool SqliteEngine::rollBackStrayTransaction()
{
    if (!inTransaction())
        return false;
    const QString message = m_error;
    rawExec("ROLLBACK");
    m_error = message;
    return true;
}

bool SqliteEngine::autoNumberCounter(const QString& table, const QString& column, qint64* last)
{
    Q_UNUSED(column); // a table has one INTEGER PRIMARY KEY
    *last = 0;
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    // Only AUTOINCREMENT tables keep a mark apart from their rows, in sqlite_sequence.
    if (!hasRow("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"))
        return true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            m_db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", -1, &statement, nullptr)
        != SQLITE_OK)
        return failSqlite();
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        *last = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE || failSqlite();
}

bool SqliteEngine::setAutoNumberCounter(const QString& table, const QString& column, qint64 last)
{
    Q_UNUSED(column);
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    // A table without AUTOINCREMENT hands out one more than its largest key:
    // its rows are its mark. An AUTOINCREMENT table's mark only ever grows.
    const QString sql = QStringLiteral(
        "UPDATE sqlite_sequence SET seq = %2 WHERE name = %1 COLLATE NOCASE AND seq < %2;"
        "INSERT INTO sqlite_sequence(name, seq) SELECT %1, %2 WHERE NOT EXISTS"
        " (SELECT 1 FROM sqlite_sequence WHERE name = %1 COLLATE NOCASE) AND EXISTS (SELECT 1 FROM"
        " sqlite_master WHERE type = 'table' AND name = %1 COLLATE NOCASE AND sql LIKE '%AUTOINCREMENT%')")
                            .arg(sqlQuote(table), QString::number(last));
    if (!hasRow("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"))
        return true;
    return rawExec(sql.toUtf8().constData());
}

bool SqliteEngine::executeScript(const QString& nativeSql)
{
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    m_error.clear();
    return rawExec(nativeSql.toUtf8().constData());
}

bool SqliteEngine::installTypeGuards()
{
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    return jet::installTypeGuards(m_db, &m_error);
}

bool SqliteEngine::copyTo(const QString& path)
{
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    // Copy into a temporary file first so that a failure never leaves half a database.
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(
            temporary.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        m_error = QStringLiteral("无法创建 %1").arg(temporary);
        sqlite3_close(target);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    if (backup)
        sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    else
        m_error = QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    if (rc != SQLITE_OK) {
        QFile::remove(temporary);
        if (m_error.isEmpty())
            m_error = QStringLiteral("复制数据库失败");
        return false;
    }
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return fail(QStringLiteral("无法写入 %1").arg(path));
    }
    return true;
}

bool SqliteEngine::run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
    qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps)
{
    // The statement has released the write lock (when it committed by itself)
    // before its commit is flushed.
    const bool ok = runStatement(jetSql, wantRows, result, encoder, rowsAffected, parts, beforeSteps);
    return flushCommits() && ok;
}

bool SqliteEngine::runStatement(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
    qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps)
{
    if (!m_db)
        return fail(QStringLiteral("数据库连接没有打开"));
    m_error.clear();
    QString translateError;
    const QString sql = jet::translate(jetSql, &translateError);
    if (sql.isEmpty() && !translateError.isEmpty())
        return fail(translateError);

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    m_authorizing = m_guarded;
    m_refusal.clear();
    const int prepared = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    m_authorizing = false;
    if (prepared != SQLITE_OK)
        return m_refusal.isEmpty() ? failSqlite() : fail(m_refusal);
    // VACUUM asks the authorizer nothing; it is never a workstation's to run.
    if (m_guarded && stmt
        && firstWord(QString::fromUtf8(sqlite3_sql(stmt)))
                .compare(QLatin1String("vacuum"), Qt::CaseInsensitive)
            == 0) {
        sqlite3_finalize(stmt);
        return fail(QStringLiteral("服务器不执行 VACUUM 语句"));
    }
    if (!stmt)
        return fail(QStringLiteral("SQL 语句为空"));
    // One statement per request: whatever follows the first must be blank.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            sqlite3_finalize(stmt);
            return fail(QStringLiteral("一次只能执行一条 SQL 语句"));
        }
    }
    const int columnCount = sqlite3_column_count(stmt);
    if (wantRows && columnCount == 0) {
        sqlite3_finalize(stmt);
        return fail(QStringLiteral("该语句不返回结果集，请用执行方式运行"));
    }
    if (!wantRows && columnCount > 0) {
        sqlite3_finalize(stmt);
        return fail(QStringLiteral("该语句返回结果集，请用打开方式运行"));
    }
    m_releasesSeen = m_gate->count();
    if (beforeSteps && !beforeSteps()) {
        sqlite3_finalize(stmt);
        return false;
    }
    const bool writes = !sqlite3_stmt_readonly(stmt);
    // However the statement ends, a write outside a transaction has freed the lock.
    const auto announce = qScopeGuard([&] {
        if (writes)
            announceIfUnlocked();
    });

    // Columns without a declared type take theirs from their values.
    ResultSink sink(m_limits, result, encoder, parts);
    if (wantRows) {
        for (int c = 0; c < columnCount; ++c) {
            const char* decl = sqlite3_column_decltype(stmt, c);
            sink.addColumn(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                decl ? fieldTypeFromDeclared(QString::fromUtf8(decl)) : FieldType::Unknown);
        }
    }
    // The time limit counts from here; the progress handler ends the statement.
    m_deadlineMs
        = m_limits.maxSeconds > 0 ? QDateTime::currentMSecsSinceEpoch() + m_limits.maxSeconds * 1000LL : 0;
    m_interruptReason.clear();
    m_nextInterruptCheckMs = 0;
    const auto overLimit = [&](const QString& message) {
        sqlite3_finalize(stmt);
        m_deadlineMs = 0;
        sink.dropRows();
        return fail(message);
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (const QString limit = sink.beginRow(); !limit.isEmpty())
            return overLimit(limit);
        // The cells as SQLite holds them; only a RowSet wanted by the server
        // itself gets values of its own. Each cell is read through its value
        // (one column call instead of three; the connection has no mutex of
        // its own to take and is used by this thread only).
        for (int c = 0; c < columnCount; ++c) {
            sqlite3_value* cell = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(cell)) {
            case SQLITE_INTEGER:
                sink.appendInteger(sqlite3_value_int64(cell));
                break;
            case SQLITE_FLOAT:
                sink.appendDouble(sqlite3_value_double(cell));
                break;
            case SQLITE_TEXT:
                sink.appendText(
                    reinterpret_cast<const char*>(sqlite3_value_text(cell)), sqlite3_value_bytes(cell));
                break;
            case SQLITE_BLOB:
                sink.appendBytes(
                    static_cast<const char*>(sqlite3_value_blob(cell)), sqlite3_value_bytes(cell));
                break;
            default:
                sink.appendNull();
            }
        }
        if (!sink.endRow()) {
            // A reading statement the workstation wants no more rows of ends
            // here as a success; a writing one runs to its end.
            if (sink.stopAsked() && !writes) {
                rc = SQLITE_DONE;
                break;
            }
            if (!sink.stopAsked())
                return overLimit(QStringLiteral("结果未能送达，查询已中止"));
            sink.ignoreStop();
        }
    }
    const bool timedOut
        = rc == SQLITE_INTERRUPT && m_deadlineMs > 0 && QDateTime::currentMSecsSinceEpoch() > m_deadlineMs;
    m_deadlineMs = 0;
    if (rc != SQLITE_DONE) {
        sqlite3_finalize(stmt);
        if (wantRows)
            sink.dropRows();
        if (timedOut)
            return fail(QStringLiteral("语句执行超过 %1 秒的限制，已中止").arg(m_limits.maxSeconds));
        if (rc == SQLITE_INTERRUPT && !m_interruptReason.isEmpty())
            return fail(m_interruptReason);
        return failSqlite();
    }
    sqlite3_finalize(stmt);
    if (rowsAffected)
        *rowsAffected = sqlite3_changes64(m_db);
    if (wantRows)
        sink.settleTypes();
    return true;
}

} // namespace qxd
