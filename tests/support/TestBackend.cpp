/*
 * Decides once per test program whether tests run on SQLite or PostgreSQL. On PostgreSQL it starts
 * one cluster, hands out its connection settings and drops an installation's databases afterwards.
 */
#include "tests/support/TestBackend.h"

#include "tests/support/PgCluster.h"

#include <memory>

namespace qxd::test {

QString postgresSettings()
{
    // The lambda runs only once, on first use, so every caller shares one cluster and one settings
    // string. A missing or failed cluster ends the program with qFatal rather than letting tests
    // quietly fall back to SQLite.
    static const QString settings = [] {
        if (qEnvironmentVariable("QXD_TEST_POSTGRES") != QLatin1String("1"))
            return QString();
        const QString bin = PgCluster::findBinDir();
        if (bin.isEmpty())
            qFatal("QXD_TEST_POSTGRES=1, but PostgreSQL's initdb is not installed (scripts/install-deps.sh)");
        // Lives until the program ends; its clean-up at exit stops and removes it.
        static std::unique_ptr<PgCluster> cluster = std::make_unique<PgCluster>(bin);
        // A throwaway cluster needs no durability: tests create and drop many databases.
        if (!cluster->isValid()
            || !cluster->start(
                QStringLiteral("-c fsync=off -c full_page_writes=off -c synchronous_commit=off")))
            qFatal("cannot start a PostgreSQL cluster for the test: %s", qPrintable(cluster->errorString()));
        return QStringLiteral("host=%1 port=%2 user=%3")
            .arg(cluster->host())
            .arg(cluster->port())
            .arg(cluster->user());
    }();
    return settings;
}

void dropInstallation(const QString& programFolder)
{
    const DatabaseBackend backend = databaseBackend(programFolder);
    if (!backend.postgres)
        return;
    QList<PostgresDatabase> found;
    QString ignored;
    // Clean-up is best effort: if listing the databases fails, nothing is dropped and no error is
    // reported.
    if (!postgresDatabases(backend, &found, &ignored))
        return;
    for (const PostgresDatabase& database : found)
        JetDatabase::dropDatabase(postgresDatabasePath(backend, database.ending), &ignored);
}

} // namespace qxd::test
