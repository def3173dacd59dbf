// qxd-restore [--force] FILE DIR: restores a backup into a program folder.
#include "tools/backup/ConsoleProgress.h"

#include "common/core/CommandLine.h"
#include "server/backup/InstallationRestore.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char* kUsage = "usage: qxd-restore [--force] FILE DIR\n"
                     "Checks the backup FILE, then restores its databases and document store into\n"
                     "the program folder DIR (created when missing). A folder that already holds\n"
                     "data is refused unless --force; then the old data is replaced, and removed\n"
                     "only once the restored data is in place. The server must not be running.\n"
                     "Dumps of databases on PostgreSQL are restored with pg_restore onto the server\n"
                     "that DIR's ServerIP.ini names (without one, the backup's).\n"
                     "  --force    replace the data of a folder that already holds some\n"
                     "  --help     show this text\n"
                     "  --version  show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";

} // namespace

// restoreBackup checks and restores the backup. Each problem it reports goes to stderr and gives
// exit code 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const auto answered = qxd::answerHelpOrVersion(args, "qxd-restore", kUsage))
        return *answered;
    // --force is taken out wherever it stands, so it may come before or after FILE and DIR, and
    // given twice it still counts once.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    // What remains must be exactly FILE and DIR, neither beginning with a dash. For example,
    // "--force FILE" leaves one argument and is a usage error.
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-'))
        return qxd::usageError("qxd-restore", {}, kUsage);
    QStringList problems;
    // consoleProgress lets Ctrl+C or SIGTERM cancel the restore through the callback's false
    // return.
    if (!qxd::restoreBackup(args[0], args[1], force, qxd::consoleProgress("qxd-restore"), &problems)) {
        QTextStream err(stderr);
        for (const QString& problem : problems)
            err << "qxd-restore: " << problem << "\n";
        return 1;
    }
    QTextStream(stdout) << "已把 " << args[0] << " 恢复到 " << args[1] << "\n";
    return 0;
}
