/*
 * Owns the server's state, client server, notification server and shutdown helper as members, and
 * routes the notification server's errors into ServerState::error. checkBaseDatabase,
 * openLogDatabase and listen are the start-up steps. listen reads the address and connection
 * limits from ServerIP.ini before either port opens, so both servers start with their limits.
 * logServerEvents and logServerLine copy the state's signals to stderr for a run without a window.
 */
#include "server/core/ServerRuntime.h"

#include "server/core/FileStore.h"
#include "server/core/FirstStart.h"
#include "server/core/ServerSettings.h"
#include "server/core/SocketActivation.h"

#include <QDateTime>
#include <QSysInfo>
#include <QTextStream>

namespace qxd {

// Only addresses of sibling members are passed here, so the declaration order of the members sets
// which one is built first.
ServerRuntime::ServerRuntime(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_state(programFolder)
    , m_server(&m_state)
    , m_shutdown(&m_state, &m_notifier)
{
    // Notification errors go through the state so that one signal carries every notice.
    connect(&m_notifier, &NotificationServer::error, &m_state, &ServerState::reportError);
}

bool ServerRuntime::checkBaseDatabase(QString* error)
{
    // Only a failed open ends the check: the first-start, limits and leftover steps below report
    // problems but never return false.
    if (!qxd::checkBaseDatabase(m_state.programFolder(), error))
        return false;
    if (isFreshInstallation(m_state.programFolder())) {
        QString firstStartError;
        // On a fresh installation the first start gets this machine's host name; success and
        // failure are both only reported.
        if (runFirstStart(m_state.programFolder(), QSysInfo::machineHostName(), &firstStartError))
            m_state.reportError(
                QStringLiteral("首次启动：帐套 1 的创建日期与 ServerIP.ini 中的计算机名已写入"));
        else
            m_state.reportError(firstStartError);
    }
    QString limitsWarning;
    // Read here only for its warning, so a bad [limits] value is reported at start; the limits it
    // returns are dropped.
    statementLimitsFromIni(m_state.programFolder(), &limitsWarning);
    if (!limitsWarning.isEmpty())
        m_state.reportError(limitsWarning);
    // Before any workstation connects: work files of an earlier run that
    // ended abruptly (half-sent uploads, files set aside) are leftovers.
    if (const int removed = FileStore(m_state.programFolder()).removeLeftovers())
        m_state.reportError(QStringLiteral("已清除上次运行留在文件库中的 %1 个临时文件").arg(removed));
    return true;
}

void ServerRuntime::openLogDatabase()
{
    QString error;
    if (!m_state.openLogDatabase(&error))
        m_state.reportError(QStringLiteral("操作日志数据库没有打开，日志写入将失败：%1").arg(error));
}

bool ServerRuntime::listen(const QHostAddress& defaultAddress, QString* error)
{
    const QString folder = m_state.programFolder();
    QString warning;
    const QHostAddress address = listenAddressFromIni(folder, defaultAddress, &warning);
    if (!warning.isEmpty())
        m_state.reportError(warning);
    // The readers set the warning only on a problem, so it is cleared before each one to keep a
    // stale text from being reported again.
    warning.clear();
    const ConnectionLimits connections = connectionLimitsFromIni(folder, &warning);
    if (!warning.isEmpty())
        m_state.reportError(warning);
    warning.clear();
    // The state gets the whole set. The per-address limit goes to both ports, but the total goes
    // only to the client server; the notification server keeps its own kMaxWorkstations.
    m_state.setConnectionLimits(connections);
    m_server.setMaxConnections(int(connections.total));
    m_server.setMaxPerAddress(int(connections.perAddress));
    m_notifier.setMaxPerAddress(int(connections.perAddress));
    // A descriptor of zero or more means systemd passed a listening socket: the client port is
    // then whatever that socket is bound to, and the port in ServerIP.ini is not read.
    if (const int passed = takeActivatedSocket(); passed >= 0) {
        if (!m_server.setSocketDescriptor(passed)) {
            *error = QStringLiteral("无法接管 systemd 传来的监听端口：%1").arg(m_server.errorString());
            return false;
        }
        m_socketActivated = true;
        // Only under socket activation does a drop to zero connections emit lastClientGone, so the
        // program can end with its last client.
        connect(&m_server, &FwqServer::connectionCountChanged, this, [this](int count) {
            if (count == 0)
                Q_EMIT lastClientGone();
        });
    } else {
        const quint16 port = serverPortFromIni(folder, &warning);
        if (!warning.isEmpty())
            m_state.reportError(warning);
        if (!m_server.listen(address, port)) {
            *error = QStringLiteral("无法在端口 %1 上监听：%2").arg(port).arg(m_server.errorString());
            return false;
        }
    }
    warning.clear();
    const quint16 notifyPort = notifyPortFromIni(folder, &warning);
    if (!warning.isEmpty())
        m_state.reportError(warning);
    // The notification port is always opened on the configured address, even when systemd passed
    // the client port.
    if (!m_notifier.listen(address, notifyPort)) {
        *error = QStringLiteral("无法在通知端口 %1 上监听：%2").arg(notifyPort).arg(m_notifier.errorString());
        return false;
    }
    // serverPort() gives the port actually bound, which under activation comes from the passed
    // socket.
    m_state.reportError(
        QStringLiteral("服务器在端口 %1 上运行%2，通知端口 %3，程序文件夹 %4，监听地址：%5")
            .arg(m_server.serverPort())
            .arg(m_socketActivated ? QStringLiteral("（由 systemd 启动）") : QString())
            .arg(notifyPort)
            .arg(folder)
            .arg(address == QHostAddress::Any ? QStringLiteral("所有网络接口") : address.toString()));
    return true;
}

void logServerLine(const QString& text)
{
    QTextStream err(stderr);
    // A fresh QTextStream per line, ended with Qt::endl, flushes each line at once.
    err << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) << text << Qt::endl;
}

void logServerEvents(ServerRuntime* runtime)
{
    ServerState* state = runtime->state();
    // runtime is the context of every connection here, so the logging stops when the runtime is
    // destroyed.
    QObject::connect(state, &ServerState::clientConnected, runtime,
        [](const QString& peer) { logServerLine(QStringLiteral("连接：%1").arg(peer)); });
    QObject::connect(state, &ServerState::clientDisconnected, runtime,
        [](const QString& peer) { logServerLine(QStringLiteral("断开：%1").arg(peer)); });
    QObject::connect(state, &ServerState::error, runtime, [](const QString& text) { logServerLine(text); });
    // Changes only: the whole list on every call grew the log by its square.
    QObject::connect(state, &ServerState::clientListEdited, runtime, [state](const QString& change) {
        // Example: a join while three names are listed logs the change text followed by the count
        // text for 3 in brackets.
        logServerLine(change + QStringLiteral("（") + ServerState::clientCountText(state->clientList().size())
            + QStringLiteral("）"));
    });
}

} // namespace qxd
