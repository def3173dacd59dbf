// qxd-migrate FROM_DIR TO_DIR: moves an installation to another program
// folder, also from SQLite to PostgreSQL and back, and checks the copy.
#include "tools/backup/ConsoleProgress.h"

#include "common/core/CommandLine.h"
#include "server/migrate/InstallationMigration.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Prefixes every error line, and is the name handed to the progress reporter and to the help and
// version answer.
const char* kProgram = "qxd-migrate";
const char* kUsage = "usage: qxd-migrate [--postgres CONNINFO [--prefix NAME]] FROM_DIR TO_DIR\n"
                     "       qxd-migrate --verify FROM_DIR TO_DIR\n"
                     "Copies the installation in the program folder FROM_DIR to TO_DIR: every database\n"
                     "(the base, every account set, the log) row by row, the number counters, the\n"
                     "document store QXDFile/ and ServerIP.ini's settings except [database], then\n"
                     "compares every table's rows and checksum on both sides.\n"
                     "TO_DIR's ServerIP.ini decides where its databases go: [database]\n"
                     "backend=postgresql with connection and prefix puts them on a PostgreSQL server,\n"
                     "otherwise they are SQLite files in TO_DIR/data. --postgres writes that section\n"
                     "(NAME: qxd unless --prefix says otherwise). The target must hold no data: no\n"
                     "database of its names, no files in data/ or QXDFile/; otherwise nothing is\n"
                     "written. No server may run on either folder. A failure or Ctrl+C removes what\n"
                     "was made.\n"
                     "  --postgres CONNINFO  put TO_DIR's databases on this PostgreSQL server (libpq's\n"
                     "                       settings, e.g. \"host=db1 user=qxd\", no dbname)\n"
                     "  --prefix NAME        the start of the PostgreSQL database names\n"
                     "  --verify             only compare FROM_DIR's and TO_DIR's tables and documents\n"
                     "  --help               show this text\n"
                     "  --version            show the version\n"
                     "Exit codes: 0 done and every table matches, 1 failed or a table differs,\n"
                     "2 wrong command line.\n";

// Prints a header and then one tab-separated line per table: database, table, source rows, target
// rows and the result of matches(). A negative target row count is printed as the missing marker
// instead of a number, so a table absent on the target still gets a line.
void printChecks(const QList<qxd::TableCheck>& checks)
{
    QTextStream out(stdout);
    out << QStringLiteral("数据库\t表\t源行数\t目标行数\t结果\n");
    for (const qxd::TableCheck& check : checks) {
        out << check.database << '\t' << check.table << '\t' << check.source.rows << '\t'
            << (check.target.rows < 0 ? QStringLiteral("缺少") : QString::number(check.target.rows)) << '\t'
            << (check.matches() ? QStringLiteral("一致") : QStringLiteral("不一致")) << '\n';
    }
}

// Uses std::all_of, so an empty list counts as all matching.
bool allMatch(const QList<qxd::TableCheck>& checks)
{
    return std::all_of(checks.cbegin(), checks.cend(), [](const qxd::TableCheck& c) { return c.matches(); });
}

// Only compares and writes nothing. If the comparison itself cannot run, the error goes to stderr
// and no table is printed. Otherwise the table is always printed, and a single mismatching table
// turns the result into ExitFailure.
int verify(const QString& from, const QString& to)
{
    QList<qxd::TableCheck> checks;
    QString error;
    if (!qxd::verifyInstallations(from, to, qxd::consoleProgress(kProgram), &checks, &error)) {
        QTextStream(stderr) << kProgram << ": " << error << "\n";
        return qxd::ExitFailure;
    }
    printChecks(checks);
    if (allMatch(checks))
        return qxd::ExitOk;
    QTextStream(stderr) << kProgram << ": 校验发现不一致（见上表）\n";
    return qxd::ExitFailure;
}

// Runs the migration, then reports. Checks are printed whenever the result holds any, also on
// failure, so the table that differed is shown before the error line.
int migrate(const qxd::MigrationOptions& options)
{
    QTextStream err(stderr);
    qxd::MigrationResult result;
    QString error;
    const bool ok = qxd::migrateInstallation(options, qxd::consoleProgress(kProgram), &result, &error);
    if (!result.checks.isEmpty())
        printChecks(result.checks);
    if (ok) {
        QTextStream(stdout) << "已把 " << options.from << " 迁移到 " << options.to << "（" << result.databases
                            << " 个数据库，" << result.rows << " 行，" << result.documents
                            << " 个文档），每个表都一致\n";
        return qxd::ExitOk;
    }
    err << kProgram << ": " << error << "\n";
    // The hint depends on how far the run got. Leftovers found in the target are listed first and
    // take precedence. Otherwise, if checks were made or target databases were named, the target
    // was kept, and the message names those databases and TO_DIR/QXDFile to clear. With neither,
    // only the error line is written.
    if (!result.leftovers.isEmpty())
        err << kProgram << ": 目标中还留有以下内容，请手工删除后再迁移："
            << result.leftovers.join(QStringLiteral("、")) << "\n";
    else if (!result.checks.isEmpty() || !result.targetDatabases.isEmpty())
        err << kProgram << ": 目标保留着以便检查；要重新迁移，请先删除数据库 "
            << result.targetDatabases.join(QStringLiteral("、")) << " 和 " << options.to
            << "/QXDFile 中的文件\n";
    return qxd::ExitFailure;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const auto answered = qxd::answerHelpOrVersion(args, kProgram, kUsage))
        return *answered;
    // Removed before takeOption runs, so it is not left over as a positional argument. A count
    // above zero means it was given at least once, and repeats are accepted.
    const bool verifyOnly = args.removeAll(QStringLiteral("--verify")) > 0;
    // The prefix starts from DatabaseBackend's default and is only read when --postgres is given,
    // so --prefix alone is accepted and has no effect.
    QString postgres, prefix = qxd::DatabaseBackend().prefix;
    if (!qxd::takeOption(args, QStringLiteral("--postgres"), &postgres)
        || !qxd::takeOption(args, QStringLiteral("--prefix"), &prefix))
        return qxd::usageError(kProgram, {}, kUsage);
    // Exactly two folders must remain, and neither may start with '-', which catches any option
    // takeOption did not remove. --verify with --postgres is refused because verify takes no
    // target backend.
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-')
        || (verifyOnly && !postgres.isEmpty()))
        return qxd::usageError(kProgram, {}, kUsage);
    if (verifyOnly)
        return verify(args[0], args[1]);
    qxd::MigrationOptions options { args[0], args[1], {} };
    // targetBackend is only assigned when --postgres was given, and then with the prefix taken
    // above: the default one unless --prefix changed it.
    if (!postgres.isEmpty())
        options.targetBackend = qxd::postgresBackend(postgres, prefix);
    return migrate(options);
}
