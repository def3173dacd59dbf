#include "tests/support/TestBackend.h"

#include "tests/support/PgCluster.h"
#include "tests/support/PgConnection.h"

#include <memory>

namespace qxd::test {

QString postgresSettings()
{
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
    PgConnection maintenance;
    const QString settings = postgresSettings();
    // host=H port=P user=U, as postgresSettings() writes them.
    const QString host = settings.section(u' ', 0, 0).section(u'=', 1);
    const quint16 port = quint16(settings.section(u' ', 1, 1).section(u'=', 1).toUInt());
    const QString user = settings.section(u' ', 2, 2).section(u'=', 1);
    if (!maintenance.connect(host, port, user))
        return;
    const PgResult names = maintenance.execParams("select datname from pg_database where datname like $1",
        { (backend.prefix + QStringLiteral("\\_%")).toUtf8() });
    for (int r = 0; names && r < PQntuples(names.get()); ++r)
        maintenance.command(QByteArray("drop database if exists \"") + PQgetvalue(names.get(), r, 0) + '"');
}

} // namespace qxd::test
