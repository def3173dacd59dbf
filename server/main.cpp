// QXD_ZIDE_Ser: the application server. With a display it lives in the tray;
// without one (or on the offscreen platform) it runs headless.
#include "common/core/ProgramFolder.h"
#include "common/ui/InterfaceFont.h"
#include "server/core/HeadlessServer.h"
#include "server/window/ServerProgram.h"
#include "server/window/ServerRegistration.h"

#include <QApplication>

namespace {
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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto action = qxd::ServerRegistration::actionOf(arguments);
        action != qxd::ServerRegistration::Action::None) {
        QCoreApplication app(argc, argv);
        return qxd::runRegistration(action, arguments);
    }
    if (!hasDisplay()) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QXD_ZIDE_Ser"));
        return qxd::runHeadlessServer(qxd::programFolder());
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QXD_ZIDE_Ser"));
    qxd::useChineseInterface();
    return qxd::runWindowedServer(qxd::programFolder());
}
