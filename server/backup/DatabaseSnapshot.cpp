#include "server/backup/DatabaseSnapshot.h"

#include "server/engine/JetFunctions.h"

#include "server/backup/BackupProgress.h"

#include <QFile>

#include <sqlite3.h>

namespace qxd {

namespace {

// Closes a connection when it goes out of scope.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
    QString message() const
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("内存不足");
    }
};

bool openConnection(Connection& c, const QString& path, int flags, QString* error)
{
    // The engine's collation and functions: indexes on date columns are ordered
    // by the date collation, and the integrity check needs it to read them.
    if (sqlite3_open_v2(path.toUtf8().constData(), &c.db, flags, nullptr) == SQLITE_OK
        && jet::registerFunctions(c.db))
        return true;
    *error = QStringLiteral("无法打开 %1：%2").arg(path, c.message());
    return false;
}

QString firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return text;
}

} // namespace

bool snapshotDatabase(const QString& source, const QString& target,
    const std::function<bool(int pagesDone, int pagesTotal)>& onStep, QString* error, int pagesPerStep)
{
    QFile::remove(target);
    bool ok = false;
    {
        Connection from;
        Connection to;
        if (!openConnection(from, source, SQLITE_OPEN_READONLY, error)
            || !openConnection(to, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error))
            return false;
        sqlite3_busy_timeout(from.db, 5000);
        // A temporary file: its durability does not matter until it is archived.
        sqlite3_exec(to.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);

        // In WAL mode an open read transaction pins one snapshot for all steps:
        // writers go on committing to the log, and the copy never restarts.
        const bool wal
            = firstText(from.db, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive)
            == 0;
        if (wal
            && (sqlite3_exec(from.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
                || firstText(from.db, "SELECT count(*) FROM sqlite_master").isEmpty())) {
            *error = QStringLiteral("无法读取 %1：%2").arg(source, from.message());
            return false;
        }

        sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!backup) {
            *error = QStringLiteral("无法备份 %1：%2").arg(source, to.message());
            return false;
        }
        int rc = SQLITE_OK;
        bool cancelled = false;
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(backup, pagesPerStep);
            const int total = sqlite3_backup_pagecount(backup);
            if (onStep && !onStep(total - sqlite3_backup_remaining(backup), total)) {
                cancelled = true;
                break;
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
            else if (rc == SQLITE_OK && !wal)
                sqlite3_sleep(2); // lets a waiting writer take the lock between steps
        }
        sqlite3_backup_finish(backup);
        if (wal)
            sqlite3_exec(from.db, "COMMIT", nullptr, nullptr, nullptr);
        if (cancelled)
            *error = backupCancelledText();
        else if (rc != SQLITE_DONE)
            *error = QStringLiteral("备份 %1 失败：%2").arg(source, QString::fromUtf8(sqlite3_errstr(rc)));
        // The copy stands alone: one file, no write-ahead log beside it.
        else if (sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            *error = QStringLiteral("无法写入 %1：%2").arg(target, to.message());
        else
            ok = true;
    }
    if (!ok)
        QFile::remove(target);
    return ok;
}

QStringList databaseProblems(const QString& path)
{
    Connection c;
    QString error;
    if (!openConnection(c, path, SQLITE_OPEN_READONLY, &error))
        return { error };
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check(20)", -1, &statement, nullptr) != SQLITE_OK)
        return { c.message() };
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const QString line
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << c.message();
    sqlite3_finalize(statement);
    return problems;
}

} // namespace qxd
