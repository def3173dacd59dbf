// qxd-initdb DIR: creates the delivered databases below DIR/data.
#include "server/engine/DataFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        err << "usage: qxd-initdb DIR\n"
               "Creates DIR/data/qxd_jxc0.db (base), DIR/data/qxd_jxc1.db (account set 1) and\n"
               "DIR/data/LogFile.db. Existing files are never overwritten.\n";
        return 2;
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
