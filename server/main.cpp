// QXD_ZIDE_Ser: the application server, for now without a window. Serves the
// client connections until SIGTERM or SIGINT.
#include <FwqServer.h>
#include <ProgramFolder.h>
#include <ServerSettings.h>
#include <ServerState.h>
#include <StopSignals.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QTextStream>

namespace {
void logLine(const QString& text)
{
    QTextStream err(stderr);
    err << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) << text << Qt::endl;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QXD_ZIDE_Ser"));
    const QString folder = qxd::programFolder();

    qxd::StopSignals stopSignals;
    QObject::connect(&stopSignals, &qxd::StopSignals::stopRequested, &app, [](int signalNumber) {
        logLine(QStringLiteral("收到信号 %1，服务器退出").arg(signalNumber));
        QCoreApplication::quit();
    });

    QString error;
    if (!qxd::checkBaseDatabase(folder, &error)) {
        logLine(QStringLiteral("数据库连接有误!（%1）").arg(error));
        return 1;
    }
    qxd::ServerState state(folder);
    if (!state.openLogDatabase(&error))
        logLine(QStringLiteral("操作日志数据库没有打开，日志写入将失败：%1").arg(error));
    QObject::connect(&state, &qxd::ServerState::clientConnected, &app,
        [](const QString& peer) { logLine(QStringLiteral("连接：%1").arg(peer)); });
    QObject::connect(&state, &qxd::ServerState::clientDisconnected, &app,
        [](const QString& peer) { logLine(QStringLiteral("断开：%1").arg(peer)); });
    QObject::connect(&state, &qxd::ServerState::error, &app, [](const QString& text) { logLine(text); });
    QObject::connect(&state, &qxd::ServerState::clientListChanged, &app,
        [](const QStringList& clients, const QString& countText) {
            logLine(countText + QStringLiteral("：") + clients.join(QStringLiteral("，")));
        });

    QString warning;
    const quint16 port = qxd::serverPortFromIni(folder, &warning);
    if (!warning.isEmpty())
        logLine(warning);
    qxd::FwqServer server(&state);
    if (!server.listen(QHostAddress::Any, port)) {
        logLine(QStringLiteral("无法在端口 %1 上监听：%2").arg(port).arg(server.errorString()));
        return 1;
    }
    logLine(QStringLiteral("服务器在端口 %1 上运行，程序文件夹 %2").arg(server.serverPort()).arg(folder));
    return app.exec();
}
