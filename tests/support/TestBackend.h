#pragma once
// Which database backend a test runs on. Tests run on SQLite files unless
// QXD_TEST_POSTGRES=1: then the test program starts a throwaway PostgreSQL
// cluster of its own (stopped and removed at its exit), and each test's
// databases are databases of their own on that cluster.
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

namespace qxd::test {

// The cluster's connection settings (libpq's form, no database name); empty on SQLite.
QString postgresSettings();

inline bool onPostgres()
{
    return !postgresSettings().isEmpty();
}

// A name no other test program or test of this one uses on the cluster.
inline QString uniqueName(const QString& stem)
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

// Where a test keeps a database of its own: a file in `dir`, or a new database on the cluster.
inline QString testDatabase(const QTemporaryDir& dir, const QString& stem)
{
    const QString settings = postgresSettings();
    if (settings.isEmpty())
        return dir.filePath(uniqueName(stem) + QStringLiteral(".db"));
    return postgresLocation(settings + QStringLiteral(" dbname=") + uniqueName(stem.toLower()));
}

// On the cluster, the program folder's databases get a prefix of their own.
inline bool prepareInstallationFolder(const QString& programFolder, QString* prefix, QString* error)
{
    const QString settings = postgresSettings();
    if (settings.isEmpty())
        return true;
    *prefix = uniqueName(QStringLiteral("t"));
    return writePostgresBackend(programFolder, settings, *prefix, error);
}

// Drops what a test left on the cluster (nothing to do for files in a temporary folder).
inline void dropTestDatabase(const QString& location)
{
    QString ignored;
    if (isPostgresLocation(location))
        JetDatabase::dropDatabase(location, &ignored);
}

// Drops every database of an installation on the cluster (the account sets a
// test made with CreateZT too).
void dropInstallation(const QString& programFolder);

} // namespace qxd::test
