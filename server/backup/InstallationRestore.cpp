#include "server/backup/InstallationRestore.h"

#include "server/backup/BackupCheck.h"
#include "server/backup/BackupManifest.h"

#include "common/core/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qxd {

namespace {

const QStringList kReplacedFolders = { QStringLiteral("data"), QStringLiteral("QXDFile") };

// The data a restore would replace: a database in data/ or anything in QXDFile/.
QStringList heldData(const QDir& folder)
{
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
            const auto [from, to] = m_done.takeLast();
            ok = QDir().rename(to, from) && ok;
        }
        return ok;
    }

private:
    QList<std::pair<QString, QString>> m_done;
};

} // namespace

bool restoreBackup(const QString& archivePath, const QString& programFolder, bool replace,
    const BackupProgress& progress, QStringList* problems)
{
    const QString folderPath = QDir::cleanPath(QDir(programFolder).absolutePath());
    const QFileInfo folderInfo(folderPath);
    const QString parent = folderInfo.absolutePath();
    if (folderInfo.exists() && !folderInfo.isDir()) {
        *problems << QStringLiteral("%1 不是文件夹").arg(folderPath);
        return false;
    }
    if (!QDir().mkpath(parent)) {
        *problems << QStringLiteral("无法创建文件夹 %1").arg(parent);
        return false;
    }
    SingleInstance server(serverMutexName(), folderPath);
    if (!server.acquire()) {
        *problems << QStringLiteral("服务器正在程序文件夹 %1 上运行，请先退出服务器再恢复").arg(folderPath);
        return false;
    }
    const QDir folder(folderPath);
    if (const QStringList held = heldData(folder); !held.isEmpty() && !replace) {
        *problems << QStringLiteral("%1 已有数据（%2），没有改动任何文件；要用备份替换它们，请加 --force")
                         .arg(folderPath, held.join(QStringLiteral("、")));
        return false;
    }

    // Checked and unpacked beside the folder, on the same file system, so that
    // moving it into place is a rename.
    const QString hidden = parent + QStringLiteral("/.") + folderInfo.fileName();
    QTemporaryDir staging(hidden + QStringLiteral(".restore-XXXXXX"));
    if (!staging.isValid()) {
        *problems << QStringLiteral("无法在 %1 中写入：%2").arg(parent, staging.errorString());
        return false;
    }
    const BackupCheck check = checkBackup(archivePath, progress, staging.path());
    if (!check.passed()) {
        *problems << check.problems;
        *problems << QStringLiteral("备份没有通过检查，%1 没有改动").arg(folderPath);
        return false;
    }
    const QDir unpacked(staging.path());
    for (const QString& part : kReplacedFolders)
        unpacked.mkpath(part);
    // Only the server's user may read the databases.
    QFile::setPermissions(
        unpacked.filePath(QStringLiteral("data")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryDir aside(hidden + QStringLiteral(".replaced-XXXXXX"));
    if (!aside.isValid() || !QDir().mkpath(folderPath)) {
        *problems << QStringLiteral("无法在 %1 中写入").arg(parent);
        return false;
    }
    Moves moves;
    bool ok = true;
    for (const QString& part : kReplacedFolders)
        if (ok && QFileInfo::exists(folder.filePath(part)))
            ok = moves.move(folder.filePath(part), QDir(aside.path()).filePath(part));
    for (const QString& part : kReplacedFolders)
        ok = ok && moves.move(unpacked.filePath(part), folder.filePath(part));
    const QString settings = unpacked.filePath(backupEntry::settings);
    if (ok && QFileInfo::exists(settings) && !QFileInfo::exists(folder.filePath(backupEntry::settings)))
        ok = moves.move(settings, folder.filePath(backupEntry::settings));
    if (!ok) {
        if (!moves.undo()) {
            aside.setAutoRemove(false);
            *problems
                << QStringLiteral("无法把原来的数据移回 %1，它们在 %2 中").arg(folderPath, aside.path());
        }
        *problems << QStringLiteral("无法把恢复的数据移入 %1").arg(folderPath);
        return false;
    }
    if (progress)
        progress(1, QStringLiteral("恢复完成"));
    return true;
}

} // namespace qxd
