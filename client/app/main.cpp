// QXD_ZIDE: the client program.
#include "client/app/ClientProgram.h"

#include "client/main/ApplicationEvents.h"
#include "common/core/CommandLine.h"
#include "common/core/ProgramFolder.h"
#include "common/ui/InterfaceFont.h"

namespace {
// The program name and usage text go to both the help/version answer and the refusal of unknown
// arguments.
const char* kProgram = "QXD_ZIDE";
const char* kUsage = "usage: QXD_ZIDE\n"
                     "The client: log in to the server named in ServerIP.ini and work in the main\n"
                     "window. Program folder (print/, report/): $QXD_HOME when set; else, when\n"
                     "installed, $XDG_DATA_HOME/qxd with ServerIP.ini in $XDG_CONFIG_HOME/qxd (the\n"
                     "delivered templates are copied there on the first start); else the folder\n"
                     "of the executable.\n"
                     "  --help     show this text\n"
                     "  --version  show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";
} // namespace

int main(int argc, char* argv[])
{
    // Help and version are answered before the application object exists, so no window system is
    // needed to print them.
    if (const auto answered = qxd::answerHelpOrVersion(qxd::argumentsOf(argc, argv), kProgram, kUsage))
        return *answered;
    // Qt takes its own options (-platform, -style, ...) out of argv first.
    qxd::QxdApplication app(argc, argv);
    // Whatever arguments remain once Qt has taken its own options are refused, with the usage text
    // and exit code.
    if (const auto refused = qxd::refuseArguments(argc, argv, kProgram, kUsage))
        return *refused;
    // The folder layout, name and interface language are set before runClientProgram, whose result
    // becomes the exit code.
    qxd::setInstalledFolders(qxd::InstalledFolders::UserData);
    QApplication::setApplicationName(QStringLiteral("QXD_ZIDE"));
    qxd::useChineseInterface();
    return qxd::runClientProgram();
}
