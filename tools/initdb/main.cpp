// qxd-initdb DIR: creates the delivered databases below DIR/data.
#include "common/core/CommandLine.h"
#include "server/engine/DataFolder.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
const char* kProgram = "qxd-initdb";
const char* kUsage = "usage: qxd-initdb [--mfg] DIR\n"
                     "Creates DIR/data/qxd_jxc0.db (base), DIR/data/qxd_jxc1.db (account set 1) and\n"
                     "DIR/data/LogFile.db; with --mfg only DIR/data/mfg.db, the manufacturing host's\n"
                     "database (staff member 1 \"管理员\"). Existing files are never overwritten.\n"
                     "  --mfg      create the manufacturing host's database instead\n"
                     "  --help     show this text\n"
                     "  --version  show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    if (const auto answered = qxd::answerHelpOrVersion(args, kProgram, kUsage))
        return *answered;
    const bool mfg = args.removeAll(QStringLiteral("--mfg")) > 0;
    if (args.size() != 1 || args[0].startsWith(u'-'))
        return qxd::usageError(kProgram, {}, kUsage);
    if (mfg) {
        QString error;
        if (!qxd::createMfgDatabase(args[0], &error)) {
            err << "qxd-initdb: " << error << "\n";
            return qxd::ExitFailure;
        }
        out << "created " << qxd::mfgDatabasePath(args[0]) << "\n";
        return qxd::ExitOk;
    }
    qxd::InstallationOptions options;
    options.accountSetName = QStringLiteral("默认帐套");
    options.userName = QStringLiteral("admin");
    options.password = QStringLiteral("530726");
    QString error;
    if (!qxd::createInstallation(args[0], options, &error)) {
        err << "qxd-initdb: " << error << "\n";
        return qxd::ExitFailure;
    }
    out << "created " << qxd::dataFolder(args[0]) << " (account set 1 \"" << options.accountSetName
        << "\", user " << options.userName << ")\n";
    return qxd::ExitOk;
}
