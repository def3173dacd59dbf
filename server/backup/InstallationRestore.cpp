/*
 * Restores a backup into a program folder in steps, each able to refuse before the folder changes.
 * It locks the folder against a server, refuses held data, and checks and unpacks the archive into
 * a hidden folder beside it. It then matches the backends and stages PostgreSQL databases. The
 * swap moves the old data/ and QXDFile/ into a second hidden folder, moves the unpacked ones in,
 * and adds the settings file if missing. Moves records each rename so a failure can reverse them,
 * and PostgresRestore is rolled back too.
 */
#include "server/backup/InstallationRestore.h"

#include "server/backup/BackupCheck.h"
#include "server/backup/BackupManifest.h"
#include "server/backup/PostgresDump.h"
#include "server/backup/PostgresRestore.h"

#include "common/core/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace qxd {

namespace {

// Both swap loops take these in this order: data before QXDFile.
const QStringList kReplacedFolders = { QStringLiteral("data"), QStringLiteral("QXDFile") };

// The data a restore would replace: a database in data/ or anything in QXDFile/.
QStringList heldData(const QDir& folder)
{
    // Each database is named on its own; QXDFile/ counts as one entry if it holds anything, hidden
    // files included.
    QStringList held;
    const QStringList databases = QDir(folder.filePath(QStringLiteral("data")))
                                      .entryList({ QStringLiteral("*.db") }, QDir::Files, QDir::Name);
    for (const QString& name : databases)
        held << QStringLiteral("data/") + name;
    if (!QDir(folder.filePath(QStringLiteral("QXDFile")))
             .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        held << QStringLiteral("QXDFile/");
    return held;
}

// Renames that can be undone in reverse order.
class Moves {
public:
    // Only successful renames are recorded, so undo reverses exactly those.
    bool move(const QString& from, const QString& to)
    {
        if (!QDir().rename(from, to))
            return false;
        m_done.append({ from, to });
        return true;
    }
    bool undo()
    {
        bool ok = true;
        while (!m_done.isEmpty()) {
            // takeLast undoes the newest rename first, so a spot a later move filled is emptied
            // before the earlier move back needs it. A failed rename does not stop the others; the
            // result is false if any failed.
            const auto [from, to] = m_done.takeLast();
            ok = QDir().rename(to, from) && ok;
        }
        return ok;
    }

private:
    QList<std::pair<QString, QString>> m_done;
};

// Refuses a folder that holds data (files, or databases on its PostgreSQL
// server) unless they are to be replaced.
bool refuseHeldData(const QDir& folder, const DatabaseBackend& backend, bool replace, QStringList* problems)
{
    if (!backend.error.isEmpty()) {
        *problems << backend.error;
        return false;
    }
    QStringList held = heldData(folder);
    if (backend.postgres) {
        if (const QString missing = postgresProgramsMissing(); !missing.isEmpty()) {
            *problems << missing;
            return false;
        }
        QList<PostgresDatabase> present;
        QString error;
        if (!postgresDatabases(backend, &present, &error)) {
            *problems << error;
            return false;
        }
        // Each database on the server is named as prefix_ending.
        for (const PostgresDatabase& database : std::as_const(present))
            held << backend.prefix + u'_' + database.ending;
    }
    // An empty folder always passes; a folder with data passes only when replace is set.
    if (held.isEmpty() || replace)
        return true;
    *problems << QStringLiteral("%1 已有数据（%2），没有改动任何文件；要用备份替换它们，请加 --force")
                     .arg(folder.path(), held.join(QStringLiteral("、")));
    return false;
}

} // namespace

bool restoreBackup(const QString& archivePath, const QString& programFolder, bool replace,
    const BackupProgress& progress, QStringList* problems)
{
    // cleanPath drops a trailing slash, so fileName() is the folder's own name: /srv/app/ gives
    // /srv/app, app and then /srv/.app below.
    const QString folderPath = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QFileInfo folderInfo(folderPath);
    const QString parent = folderInfo.absolutePath();
    if (folderInfo.exists() && !folderInfo.isDir()) {
        *problems << QStringLiteral("%1 不是文件夹").arg(folderPath);
        return false;
    }
    // The parent must exist for the staging folders; the program folder itself is created only
    // just before the swap.
    if (!QDir().mkpath(parent)) {
        *problems << QStringLiteral("无法创建文件夹 %1").arg(parent);
        return false;
    }
    SingleInstance server(serverMutexName(), folderPath);
    // The lock is held until restoreBackup returns, so a server cannot start on the folder during
    // the restore.
    if (!server.acquire()) {
        *problems << QStringLiteral("服务器正在程序文件夹 %1 上运行，请先退出服务器再恢复").arg(folderPath);
        return false;
    }
    const QDir folder(folderPath);
    // The folder's settings say where its databases live; a folder without
    // settings takes the backup's.
    const bool hasSettings = QFileInfo::exists(folder.filePath(backupEntry::settings));
    // The folder's current backend; it is checked for held data before the archive is even read.
    DatabaseBackend backend = databaseBackend(folderPath);
    if (!refuseHeldData(folder, backend, replace, problems))
        return false;

    // Checked and unpacked beside the folder, on the same file system, so that
    // moving it into place is a rename.
    const QString hidden = parent + QStringLiteral("/.") + folderInfo.fileName();
    QTemporaryDir staging(hidden + QStringLiteral(".restore-XXXXXX"));
    if (!staging.isValid()) {
        *problems << QStringLiteral("无法在 %1 中写入：%2").arg(parent, staging.errorString());
        return false;
    }
    // On PostgreSQL the check is the first half of the work, restoring the databases the second.
    double reached = 0;
    const BackupProgress checking = [&](double fraction, const QString& step) {
        // On PostgreSQL the check fills 0 to 0.5, so 0.8 of the check reports 0.4; reached keeps
        // the last value for the restore's start.
        reached = backend.postgres ? fraction / 2 : fraction;
        return !progress || progress(reached, step);
    };
    const BackupCheck check = checkBackup(archivePath, checking, staging.path());
    if (!check.passed()) {
        *problems << check.problems;
        *problems << QStringLiteral("备份没有通过检查，%1 没有改动").arg(folderPath);
        return false;
    }
    const QDir unpacked(staging.path());
    // Without its own settings the folder takes the backend from the unpacked settings, and a
    // PostgreSQL server named there gets its own held-data check. The assignment replaces backend
    // even when it is not PostgreSQL.
    if (!hasSettings && (backend = databaseBackend(unpacked.path())).postgres
        && !refuseHeldData(folder, backend, replace, problems))
        return false;
    // Whether the base database's dump is present decides which backend the backup came from.
    const bool dumped = QFileInfo::exists(unpacked.filePath(backupEntry::postgresBaseDatabase));
    if (dumped != backend.postgres) {
        *problems << (dumped
                ? QStringLiteral("备份中的数据库在 PostgreSQL 上，而 %1 的 ServerIP.ini 没有指向 "
                                 "PostgreSQL 服务器（[database] backend=postgresql），没有改动")
                : QStringLiteral("备份中是 SQLite 数据库，而 %1 的 ServerIP.ini 指向 PostgreSQL "
                                 "服务器，没有改动；要把它们搬到 PostgreSQL 上，请先恢复到另一个"
                                 "文件夹，再用 qxd-migrate"))
                         .arg(folderPath);
        return false;
    }
    // Restored beside the present databases first (dropped again when the object
    // ends uncommitted); swapped in with the files below.
    std::optional<PostgresRestore> databases;
    if (backend.postgres) {
        databases.emplace(backend);
        QString error;
        const double start = reached;
        // Maps the restore onto what the check left: from 0.5, a restore at 0.5 reports 0.75.
        const BackupProgress restoring = [&](double fraction, const QString& step) {
            return !progress || progress(start + (1 - start) * fraction, step);
        };
        if (!databases->stage(unpacked.path(), restoring, &error)) {
            *problems << error << QStringLiteral("%1 没有改动").arg(folderPath);
            return false;
        }
    }
    // Both folders are made in the unpacked tree, so the swap always has something to move and a
    // backup without documents restores an empty store.
    for (const QString& part : kReplacedFolders)
        unpacked.mkpath(part);
    // Only the server's user may read the databases.
    QFile::setPermissions(
        unpacked.filePath(QStringLiteral("data")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryDir aside(hidden + QStringLiteral(".replaced-XXXXXX"));
    // mkpath also creates a program folder that did not exist, so the moves have a target.
    if (!aside.isValid() || !QDir().mkpath(folderPath)) {
        *problems << QStringLiteral("无法在 %1 中写入").arg(parent);
        return false;
    }
    Moves moves;
    QString swapError;
    // The databases are swapped first; if that fails, ok stays false and no file is moved.
    bool ok = !databases || databases->swapIn(replace, &swapError);
    // Old folders are moved aside only where they exist.
    for (const QString& part : kReplacedFolders)
        if (ok && QFileInfo::exists(folder.filePath(part)))
            ok = moves.move(folder.filePath(part), QDir(aside.path()).filePath(part));
    for (const QString& part : kReplacedFolders)
        ok = ok && moves.move(unpacked.filePath(part), folder.filePath(part));
    const QString settings = unpacked.filePath(backupEntry::settings);
    // The folder's own settings file is kept; the backup's is moved in only where there is none.
    if (ok && QFileInfo::exists(settings) && !QFileInfo::exists(folder.filePath(backupEntry::settings)))
        ok = moves.move(settings, folder.filePath(backupEntry::settings));
    if (!ok) {
        if (!swapError.isEmpty())
            *problems << swapError;
        if (!moves.undo()) {
            // Keeps the old data on disk when it could not be moved back, and says where it is.
            aside.setAutoRemove(false);
            *problems
                << QStringLiteral("无法把原来的数据移回 %1，它们在 %2 中").arg(folderPath, aside.path());
        }
        // Runs after the file renames are undone, so files and databases return to their old state
        // together.
        if (QString stuck; databases && !databases->rollBack(&stuck))
            *problems << stuck;
        *problems << QStringLiteral("无法把恢复的数据移入 %1").arg(folderPath);
        return false;
    }
    // Committed only after every move succeeded; the aside folder with the old data is then
    // removed on return.
    if (databases)
        databases->commit();
    if (progress)
        progress(1, QStringLiteral("恢复完成"));
    return true;
}

} // namespace qxd
