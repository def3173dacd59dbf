// qxd-initdb DIR: creates the delivered databases below DIR/data.
#include "common/core/CommandLine.h"
#include "server/engine/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
const char* kProgram = "qxd-initdb";
const char* kUsage = "usage: qxd-initdb [--mfg] DIR\n"
                     "       qxd-initdb --postgres CONNINFO [--prefix NAME] DIR\n"
                     "Creates DIR/data/qxd_jxc0.db (base), DIR/data/qxd_jxc1.db (account set 1) and\n"
                     "DIR/data/LogFile.db; with --mfg only DIR/data/mfg.db, the manufacturing host's\n"
                     "database (staff member 1 \"管理员\"). Existing files are never overwritten.\n"
                     "With --postgres the databases NAME_jxc0, NAME_jxc1 and NAME_logfile (NAME: qxd\n"
                     "unless --prefix says otherwise) are created on the PostgreSQL server that\n"
                     "CONNINFO names (libpq's settings, e.g. \"host=db1 port=5432 user=qxd\", no dbname),\n"
                     "and DIR/ServerIP.ini gets [database] backend=postgresql with them: from then on\n"
                     "the server, qxd-sql and qxd-backup use PostgreSQL for DIR. Nothing is\n"
                     "written when any of the databases exists already.\n"
                     "  --mfg      create the manufacturing host's database instead\n"
                     "  --postgres CONNINFO  put the databases on a PostgreSQL server\n"
                     "  --prefix NAME        the start of the PostgreSQL database names\n"
                     "  --help     show this text\n"
                     "  --version  show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    // Arguments without the program name. Options are removed as they are recognized, leaving only
    // DIR.
    QStringList args = app.arguments().mid(1);
    if (const auto answered = qxd::answerHelpOrVersion(args, kProgram, kUsage))
        return *answered;
    // --mfg may stand anywhere among the arguments and is removed before the positional check.
    const bool mfg = args.removeAll(QStringLiteral("--mfg")) > 0;
    QString postgres, prefix = QStringLiteral("qxd");
    // takeOption removes each option together with its value; when either call reports failure,
    // the command line is wrong. --prefix keeps qxd unless given.
    if (!qxd::takeOption(args, QStringLiteral("--postgres"), &postgres)
        || !qxd::takeOption(args, QStringLiteral("--prefix"), &prefix))
        return qxd::usageError(kProgram, {}, kUsage);
    // Exactly one DIR must remain, and --mfg cannot be combined with --postgres.
    if (args.size() != 1 || args[0].startsWith(u'-') || (mfg && !postgres.isEmpty()))
        return qxd::usageError(kProgram, {}, kUsage);
    // The manufacturing database is made alone: nothing else is created and no PostgreSQL settings
    // are written.
    if (mfg) {
        QString error;
        if (!qxd::createMfgDatabase(args[0], &error)) {
            err << "qxd-initdb: " << error << "\n";
            return qxd::ExitFailure;
        }
        out << "created " << qxd::mfgDatabasePath(args[0]) << "\n";
        return qxd::ExitOk;
    }
    if (!postgres.isEmpty()) {
        QString error;
        const qxd::DatabaseBackend before = qxd::databaseBackend(args[0]);
        // PostgreSQL settings are written only to a folder that already uses PostgreSQL or has no
        // SQLite base database yet. A folder with SQLite data is refused, pointing to qxd-migrate.
        // A folder already on PostgreSQL gets its settings written again with the given CONNINFO
        // and prefix.
        if (before.postgres || !QFile::exists(qxd::accountSetPath(args[0], QStringLiteral("0")))) {
            // The settings first, so that the installation below lands on PostgreSQL.
            if (!QDir().mkpath(args[0]) || !qxd::writePostgresBackend(args[0], postgres, prefix, &error)) {
                err << "qxd-initdb: " << error << "\n";
                return qxd::ExitFailure;
            }
        } else {
            err << "qxd-initdb: " << QDir::toNativeSeparators(qxd::dataFolder(args[0]))
                << " holds SQLite databases already; qxd-migrate moves them to PostgreSQL\n";
            return qxd::ExitFailure;
        }
    }
    // The same defaults the migration test builds its firm with: one account set, user admin.
    qxd::InstallationOptions options;
    options.accountSetName = QStringLiteral("默认帐套");
    options.userName = QStringLiteral("admin");
    options.password = QStringLiteral("530726");
    QString error;
    if (!qxd::createInstallation(args[0], options, &error)) {
        err << "qxd-initdb: " << error << "\n";
        return qxd::ExitFailure;
    }
    // The backend is read again after creation to report where the databases went. With prefix qxd
    // these are qxd_jxc0, qxd_jxc1 and qxd_logfile; on SQLite, the data folder is reported
    // instead.
    const qxd::DatabaseBackend backend = qxd::databaseBackend(args[0]);
    out << "created "
        << (backend.postgres
                   ? QStringLiteral("PostgreSQL databases %1_jxc0, %1_jxc1, %1_logfile").arg(backend.prefix)
                   : qxd::dataFolder(args[0]))
        << " (account set 1 \"" << options.accountSetName << "\", user " << options.userName << ")\n";
    return qxd::ExitOk;
}
