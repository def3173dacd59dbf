#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qxd {

// Names of dated backups, "qxd-backup-yyyyMMdd-HHmmss.zip": in name order they
// are in time order.
QString datedBackupFileName(const QDateTime& when);

// Removes the dated backups in folder beyond the newest `keep` (at least one
// stays); files of any other name are never touched. Returns the removed names.
QStringList removeOldBackups(const QString& folder, int keep);

} // namespace qxd
