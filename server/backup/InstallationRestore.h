#pragma once
#include "server/backup/BackupProgress.h"

#include <QString>
#include <QStringList>

namespace qxd {

// Restores a backup archive into a program folder: data/ and QXDFile/ are
// replaced as wholes; ServerIP.ini from the archive is written only where the
// folder has none (an existing one describes this computer's ports).
//
// The archive is checked and unpacked into a temporary folder beside the
// program folder first; nothing in the program folder changes unless every
// check passes. A folder that already holds data is refused unless `replace`;
// then the old data is moved aside and removed only once the new data is in
// place, and moved back if that fails. Refused while a server runs on the folder.
//
// Where the folder's settings (else the backup's) name a PostgreSQL server, the
// backup's dumps are restored with pg_restore into new databases on it, which
// replace the installation's databases only together with the files
// (PostgresRestore). A backup of the other backend is refused.
// False with *problems, one per line.
bool restoreBackup(const QString& archivePath, const QString& programFolder, bool replace,
    const BackupProgress& progress, QStringList* problems);

} // namespace qxd
