// mfghost: the manufacturing host on data/mfg.db of its program folder (QXD_HOME).
#include "common/core/CommandLine.h"
#include "common/core/ProgramFolder.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "common/ui/InterfaceFont.h"
#include "plugins/mfgset/host/MfgHostWindow.h"
#include "server/engine/DataFolder.h"
#include "server/engine/EngineConnection.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// The program name is used in the help, version and argument-refusal messages.
const char* kProgram = "mfghost";
const char* kUsage = "usage: mfghost\n"
                     "The manufacturing host: log in as a staff member and open the forms of\n"
                     "libmfgset.so on the database data/mfg.db of the program folder: $QXD_HOME\n"
                     "when set; else, when installed, $XDG_DATA_HOME/qxd-mfg (the database is\n"
                     "created there on the first start); else the folder of the executable.\n"
                     "  --help     show this text\n"
                     "  --version  show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";
} // namespace

int main(int argc, char* argv[])
{
    // --help and --version are answered before QApplication exists.
    if (const auto answered = qxd::answerHelpOrVersion(qxd::argumentsOf(argc, argv), kProgram, kUsage))
        return *answered;
    // Qt takes its own options (-platform, -style, ...) out of argv first.
    QApplication app(argc, argv);
    // Any argument still left after Qt removed its own options is refused with the usage text; the
    // usage gives 2 as the code for a wrong command line.
    if (const auto refused = qxd::refuseArguments(argc, argv, kProgram, kUsage))
        return *refused;
    // The installed folders are set before programFolder() is asked, since that answer may depend
    // on them.
    qxd::setInstalledFolders(qxd::InstalledFolders::MfgData);
    qxd::useChineseInterface();
    const QString folder = qxd::programFolder();
    const QString path = qxd::mfgDatabasePath(folder);
    // Installed from a package, the host has no qxd-initdb at hand: it makes its own database.
    if (!QFileInfo::exists(path) && !qxd::deliveredFolder().isEmpty()) {
        QString error;
        // The database is created only when the file is missing and deliveredFolder() is
        // non-empty; if creation fails, a warning is shown and the program exits with ExitFailure.
        if (!qxd::createMfgDatabase(folder, &error)) {
            qxd::Dialogs::warning(nullptr, error, QStringLiteral("提示"));
            return qxd::ExitFailure;
        }
    }
    qxd::EngineConnection database;
    // The file is checked again because a non-installed start with no database creates nothing;
    // the message then tells the user to run qxd-initdb --mfg on the folder.
    if (!QFileInfo::exists(path) || !database.openDatabase(path)) {
        qxd::Dialogs::warning(nullptr,
            QStringLiteral("无法打开生产数据库 %1。\n请先运行 qxd-initdb --mfg %2").arg(path, folder),
            QStringLiteral("提示"));
        return qxd::ExitFailure;
    }
    qxd::TfrmDataModule dataModule;
    // The connection is attached before askMfgLogin reads the staff table through the data module.
    dataModule.useConnection(&database);
    QString userName, employeeCode;
    // A cancelled login exits with ExitOk, not with a failure code.
    if (!qxd::askMfgLogin(&userName, &employeeCode))
        return qxd::ExitOk;
    qxd::TfrmMfgHost window(userName, employeeCode);
    window.show();
    return app.exec();
}
