#pragma once
#include "server/backup/BackupProgress.h"

#include <QString>

namespace qxd {

// Writes a backup of the installation in programFolder to archivePath while its
// server runs: every database of data/ through SQLite's online backup API (or,
// for an installation on PostgreSQL, each of its databases on the server
// through pg_dump), the document store QXDFile/ and ServerIP.ini, with a
// manifest of SHA-256 sums.
//
// The archive is a zip file (libzip): the project already depends on libzip,
// any computer can open a zip to take out one document, every entry carries its
// own CRC beside the manifest's sums, and entries can be read one at a time for
// checking and restoring. Deflate shrinks database pages well enough.
//
// Everything is first copied into a temporary folder beside the archive (so the
// archive holds one consistent state and the live files are never read by the
// archiver), then archived. A failure or a cancel leaves no archive and no
// temporary files; an existing archivePath is replaced only on success.
struct BackupSummary {
    int databases = 0;
    int documents = 0;
};
bool writeBackup(const QString& programFolder, const QString& archivePath, const BackupProgress& progress,
    QString* error, BackupSummary* summary = nullptr, int pagesPerStep = 256);

} // namespace qxd
