/*
 * Runs the server without a window until the event loop quits. One instance is allowed per lock.
 * The base database is checked before listening, and the daily backup starts only once listening
 * succeeds. SIGTERM and SIGINT begin an orderly shutdown, and the server also quits when the last
 * client disconnects.
 */
#include "server/core/HeadlessServer.h"

#include "server/core/DailyBackup.h"
#include "server/core/ServerRuntime.h"
#include "server/core/StopSignals.h"

#include "common/core/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

namespace qxd {

namespace {
// A first signal quits at once when no workstation is connected. Otherwise it announces the
// shutdown and quits after waitSeconds(); a second signal during that wait quits at once.
void beginShutdown(OrderlyShutdown* shutdown, int signalNumber)
{
    if (shutdown->isUnderWay()) {
        logServerLine(QStringLiteral("再次收到信号 %1，服务器立即退出").arg(signalNumber));
        QCoreApplication::quit();
        return;
    }
    if (!shutdown->hasWorkstations()) {
        logServerLine(QStringLiteral("收到信号 %1，没有连接中的客户机，服务器退出").arg(signalNumber));
        QCoreApplication::quit();
        return;
    }
    const int told = shutdown->announce();
    const int seconds = OrderlyShutdown::waitSeconds();
    logServerLine(QStringLiteral("收到信号 %1：不再接受登录，已通知 %2 台客户机，%3 秒后服务器退出")
                      .arg(signalNumber)
                      .arg(told)
                      .arg(seconds));
    // qApp is the context, so the timer stays valid for the whole event loop.
    QTimer::singleShot(seconds * 1000, qApp, [] {
        logServerLine(QStringLiteral("等待结束，服务器退出"));
        QCoreApplication::quit();
    });
}
} // namespace

int runHeadlessServer(const QString& programFolder)
{
    // The lock is held for the whole run; a second copy logs the lock file path and returns 1.
    SingleInstance instance(serverMutexName());
    if (!instance.acquire()) {
        logServerLine(QStringLiteral("客户管理服务端已经运行（锁文件 %1），这一份不再启动")
                          .arg(instance.lockFilePath()));
        return 1;
    }
    StopSignals stopSignals;
    // Without signal handling the server still runs; it can only be killed.
    if (!stopSignals.isValid())
        logServerLine(QStringLiteral("无法接收 SIGTERM/SIGINT，服务器只能被强行结束"));

    ServerRuntime runtime(programFolder);
    logServerEvents(&runtime);
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &runtime,
        [&runtime](int signalNumber) { beginShutdown(runtime.shutdown(), signalNumber); });
    QObject::connect(&runtime, &ServerRuntime::lastClientGone, &runtime, [] {
        logServerLine(QStringLiteral("最后一台客户机已断开，由 systemd 启动的服务器退出"));
        QCoreApplication::quit();
    });

    QString error;
    // Checked before listening, so no client reaches a server whose base database cannot be
    // opened.
    if (!runtime.checkBaseDatabase(&error)) {
        logServerLine(QStringLiteral("数据库连接有误!（%1）").arg(error));
        return 1;
    }
    runtime.openLogDatabase();
    if (!runtime.listen(QHostAddress::Any, &error)) {
        logServerLine(error);
        return 1;
    }
    DailyBackup dailyBackup(programFolder);
    QObject::connect(&dailyBackup, &DailyBackup::notice, &dailyBackup, &logServerLine);
    dailyBackup.start();
    // The return value is whatever QCoreApplication::quit() left, normally 0.
    return QCoreApplication::exec();
}

} // namespace qxd
