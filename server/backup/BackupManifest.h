#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;

namespace qxd {

// What a backup archive holds, by entry name: the SQLite databases
// "data/<name>.db" or the PostgreSQL databases as pg_dump's custom format
// "postgresql/<ending>.dump" (ending "jxc0", "jxcN", "logfile": named without
// the installation's prefix, so that they can be restored under another), the
// document store "QXDFile/<path>", the settings "ServerIP.ini", and the
// manifest of their SHA-256 sums. The manifest has one line "<sum>  <name>"
// per file, as sha256sum writes it, so an unpacked archive can also be checked
// with `sha256sum -c MANIFEST.sha256`.
namespace backupEntry {
inline const QString manifest = QStringLiteral("MANIFEST.sha256");
inline const QString settings = QStringLiteral("ServerIP.ini");
inline const QString dataFolder = QStringLiteral("data/");
inline const QString documentFolder = QStringLiteral("QXDFile/");
inline const QString baseDatabase = QStringLiteral("data/qxd_jxc0.db");
inline const QString postgresFolder = QStringLiteral("postgresql/");
inline const QString postgresBaseDatabase = QStringLiteral("postgresql/jxc0.dump");

bool isDatabase(const QString& name);
bool isPostgresDump(const QString& name);
QString postgresDump(const QString& ending);
QString postgresDumpEnding(const QString& name);
// A name a restore may write: one of the forms above, relative, without "..",
// backslashes or control characters, so no entry can reach outside the folder.
bool isAllowed(const QString& name);
} // namespace backupEntry

// Sums by entry name, lowercase hex.
using BackupSums = QMap<QString, QByteArray>;

QByteArray formatManifest(const BackupSums& sums);
// Reads a manifest; each line it cannot read adds a problem.
BackupSums parseManifest(const QByteArray& text, QStringList* problems);

// The SHA-256 of what remains to be read from a device, lowercase hex; empty on a read error.
QByteArray sha256Hex(QIODevice* device);

} // namespace qxd
