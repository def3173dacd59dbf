#pragma once
#include "server/backup/BackupProgress.h"

#include <QString>
#include <QStringList>

namespace qxd {

// What checking a backup archive found: one problem per line; none when the
// manifest is there, every entry matches its sum and every database passes
// PRAGMA integrity_check (a PostgreSQL dump: pg_restore reads it whole).
struct BackupCheck {
    QStringList problems;
    int files = 0;
    int databases = 0;
    bool passed() const { return problems.isEmpty(); }
};

// Reads every entry of the archive once. With extractTo, the entries are also
// written below that folder (which must exist): a restore checks and unpacks
// in one pass. Cancelling adds the problem backupCancelledText().
BackupCheck checkBackup(
    const QString& archivePath, const BackupProgress& progress = {}, const QString& extractTo = {});

} // namespace qxd
