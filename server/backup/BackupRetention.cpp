/*
 * Names dated backups so that sorting by name sorts by time, and prunes the oldest of them.
 */
#include "server/backup/BackupRetention.h"

#include <QDir>
#include <QRegularExpression>

namespace qxd {

QString datedBackupFileName(const QDateTime& when)
{
    return QStringLiteral("qxd-backup-%1.zip").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QStringList removeOldBackups(const QString& folder, int keep)
{
    static const QRegularExpression dated(QStringLiteral("^qxd-backup-\\d{8}-\\d{6}\\.zip$"));
    QDir dir(folder);
    QStringList backups = dir.entryList({ QStringLiteral("qxd-backup-*.zip") }, QDir::Files, QDir::Name);
    backups.removeIf([](const QString& name) { return !dated.match(name).hasMatch(); });
    QStringList removed;
    // The newest max(keep, 1) are kept: five backups with keep 2 remove indexes 0 to 2, and keep 0
    // acts as 1. Failed removals are left out of the result.
    for (qsizetype i = 0; i + std::max(keep, 1) < backups.size(); ++i)
        if (dir.remove(backups[i]))
            removed << backups[i];
    return removed;
}

} // namespace qxd
