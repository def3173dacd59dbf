/*
 * Starts the windowed server. It refuses a second copy, then builds the runtime and its window. It
 * wires the end of the program to the window, to stop signals and to the runtime's last-client
 * signal. It checks the database, listens, and starts the daily backup before entering the event
 * loop. Every path to the end uses the same endProgram lambda. All objects live on this function's
 * stack, so they stay alive until exec returns.
 */
#include "server/window/ServerProgram.h"

#include "server/window/frmDorva.h"

#include "common/core/SingleInstance.h"
#include "common/ui/Dialogs.h"
#include "server/core/DailyBackup.h"
#include "server/core/ServerRuntime.h"
#include "server/core/StopSignals.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace qxd {

int runWindowedServer(const QString& programFolder)
{
    // The lock is held for the whole run; a second start shows the warning and returns 1 without
    // touching the runtime.
    SingleInstance instance(serverMutexName());
    if (!instance.acquire()) {
        Dialogs::warning(nullptr, QStringLiteral("客户管理服务端已经运行,请从任务栏的小图表中打开！"));
        return 1;
    }
    QApplication::setApplicationDisplayName(serverApplicationTitle());
    // The window is mostly hidden: closing a message box must not end the server.
    QApplication::setQuitOnLastWindowClosed(false);

    ServerRuntime runtime(programFolder);
    logServerEvents(&runtime);
    TDorva window(runtime.state(), runtime.shutdown(),
        QSystemTrayIcon::isSystemTrayAvailable() ? TDorva::Tray::Use : TDorva::Tray::None);
    // exit(), not quit(): quit() would first ask the window to close, and the
    // window's close only hides it.
    const auto endProgram = [] { QCoreApplication::exit(0); };
    QObject::connect(&window, &TDorva::programEnd, qApp, endProgram);

    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &window,
        [&window, &runtime, endProgram](int signalNumber) {
            logServerLine(QStringLiteral("收到信号 %1").arg(signalNumber));
            // The first signal runs the same orderly exit as the menu's exit item, but
            // exitServer(false) skips the operator's question.
            if (runtime.shutdown()->isUnderWay())
                endProgram(); // a second signal does not wait
            else
                window.exitServer(false);
        });
    // The runtime's last-client signal also ends the loop, through the same direct exit as the
    // window.
    QObject::connect(&runtime, &ServerRuntime::lastClientGone, qApp, endProgram);

    QString error;
    // A failed database check is only reported. The server still goes on to listen, but the log
    // database stays unopened.
    if (runtime.checkBaseDatabase(&error))
        runtime.openLogDatabase();
    else {
        logServerLine(QStringLiteral("数据库连接有误!（%1）").arg(error));
        Dialogs::information(&window, QStringLiteral("数据库连接有误!"));
    }
    // Failing to listen is fatal: the error is logged, shown over the window, and 1 is returned
    // before the event loop starts.
    if (!runtime.listen(QHostAddress::Any, &error)) {
        logServerLine(error);
        Dialogs::warning(&window, error);
        return 1;
    }
    DailyBackup dailyBackup(programFolder);
    QObject::connect(&dailyBackup, &DailyBackup::notice, &dailyBackup, &logServerLine);
    dailyBackup.start();
    // Without a tray nothing else could reach the window, so it is shown at start.
    if (!window.hasTray())
        window.showWindow();
    return QApplication::exec();
}

} // namespace qxd
