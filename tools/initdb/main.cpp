// qxd-initdb DIR: creates the delivered databases below DIR/data.
#include "server/engine/DataFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    const bool mfg = args.removeAll(QStringLiteral("--mfg")) > 0;
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        err << "usage: qxd-initdb [--mfg] DIR\n"
               "Creates DIR/data/qxd_jxc0.db (base), DIR/data/qxd_jxc1.db (account set 1) and\n"
               "DIR/data/LogFile.db; with --mfg only DIR/data/mfg.db, the manufacturing host's\n"
               "database (staff member 1 \"管理员\"). Existing files are never overwritten.\n";
        return 2;
    }
    if (mfg) {
        QString error;
        if (!qxd::createMfgDatabase(args[0], &error)) {
            err << "qxd-initdb: " << error << "\n";
            return 1;
        }
        out << "created " << qxd::mfgDatabasePath(args[0]) << "\n";
        return 0;
    }
    qxd::InstallationOptions options;
    options.accountSetName = QStringLiteral("默认帐套");
    options.userName = QStringLiteral("admin");
    options.password = QStringLiteral("530726");
    QString error;
    if (!qxd::createInstallation(args[0], options, &error)) {
        err << "qxd-initdb: " << error << "\n";
        return 1;
    }
    out << "created " << qxd::dataFolder(args[0]) << " (account set 1 \"" << options.accountSetName
        << "\", user " << options.userName << ")\n";
    return 0;
}
