// QXD_ZIDE_Ser: the application server. With a display it lives in the tray;
// without one (or on the offscreen platform) it runs headless.
#include "common/core/CommandLine.h"
#include "common/core/ProgramFolder.h"
#include "common/ui/InterfaceFont.h"
#include "server/core/HeadlessServer.h"
#include "server/window/ServerProgram.h"
#include "server/window/ServerRegistration.h"

#include <QApplication>

#include <memory>

namespace {
// The name that help, version and usage errors are reported under.
const char* kProgram = "QXD_ZIDE_Ser";
// The usage text that answerHelpOrVersion shows for --help, and that usage errors show with their
// message.
const char* kUsage = "usage: QXD_ZIDE_Ser\n"
                     "       QXD_ZIDE_Ser -REGSERVER [DIR] | -UNREGSERVER [DIR]\n"
                     "The application server. With a display it lives in the tray; without one (or\n"
                     "with QT_QPA_PLATFORM=offscreen) it runs headless and writes to stderr.\n"
                     "Program folder (ServerIP.ini, data/, QXDFile/): $QXD_HOME when set; else, when\n"
                     "installed, /var/lib/qxd ($STATE_DIRECTORY under systemd); else the folder of\n"
                     "the executable.\n"
                     "  -REGSERVER [DIR]    write the systemd socket and service units that start the\n"
                     "                      server when a client connects, into DIR (default: the\n"
                     "                      system's folder as root, else the user's)\n"
                     "  -UNREGSERVER [DIR]  remove them\n"
                     "  --help              show this text\n"
                     "  --version           show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";

// A platform of offscreen or minimal counts as no display even when DISPLAY or WAYLAND_DISPLAY is
// set: QT_QPA_PLATFORM=offscreen with DISPLAY=:0 still runs headless.
bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char* argv[])
{
    const QStringList arguments = qxd::argumentsOf(argc, argv);
    // Help and version are answered from the raw arguments, before any application object or
    // folder is set up.
    if (const auto answered = qxd::answerHelpOrVersion(arguments, kProgram, kUsage))
        return *answered;
    const auto action = qxd::ServerRegistration::actionOf(arguments);
    const bool registration = action != qxd::ServerRegistration::Action::None;
    // A registration takes at most one folder after its switch, so a longer command line is
    // refused as a usage error before anything is written.
    if (registration && arguments.size() > 2)
        return qxd::usageError(kProgram, QStringLiteral("too many arguments"), kUsage);
    // Registering or unregistering never opens a window, even with a display.
    const bool windowed = !registration && hasDisplay();
    // QApplication takes Qt's own options (-platform, -style, ...) out of argv.
    const std::unique_ptr<QCoreApplication> app = windowed ? std::make_unique<QApplication>(argc, argv)
                                                           : std::make_unique<QCoreApplication>(argc, argv);
    // The installed folders are chosen after the application object exists and before both the
    // registration and programFolder() need them.
    qxd::setInstalledFolders(qxd::InstalledFolders::ServerState);
    if (registration)
        return qxd::runRegistration(action, arguments);
    // Unknown options are checked only after the QApplication constructor has taken Qt's own
    // options out of argv, so those are not refused.
    if (const auto refused = qxd::refuseArguments(argc, argv, kProgram, kUsage))
        return *refused;
    QCoreApplication::setApplicationName(QStringLiteral("QXD_ZIDE_Ser"));
    if (!windowed)
        return qxd::runHeadlessServer(qxd::programFolder());
    // Only the windowed server switches to the Chinese interface; the headless one goes straight
    // to stderr.
    qxd::useChineseInterface();
    return qxd::runWindowedServer(qxd::programFolder());
}
