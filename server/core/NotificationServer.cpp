/*
 * Accepts workstation sockets on the notification port, refuses those over the total or
 * per-address limit, and keeps the rest in m_sockets until they disconnect, fail or miss the
 * greeting deadline. A kept socket counts as a workstation only once its data has contained "IMOK"
 * (m_greeted). drop removes a socket from both collections and deletes it, and sendStop writes
 * "Stop" to every kept socket at shutdown.
 */
#include "server/core/NotificationServer.h"

#include "server/core/KeepAlive.h"

#include <QTcpSocket>
#include <QTimer>

namespace qxd {

namespace {
const QByteArray kStop = QByteArrayLiteral("Stop");

QString peerOf(const QTcpSocket* socket)
{
    return QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
}
} // namespace

NotificationServer::NotificationServer(QObject* parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &NotificationServer::acceptPending);
}

int NotificationServer::socketsFrom(const QHostAddress& address) const
{
    int count = 0;
    // Greeted and ungreeted sockets alike are counted, so a computer's silent sockets also use up
    // its per-address allowance.
    for (const QTcpSocket* socket : m_sockets)
        count += socket->peerAddress().isEqual(address) ? 1 : 0;
    return count;
}

void NotificationServer::acceptPending()
{
    // Drains every queued connection in one call, since more than one may be pending when
    // newConnection arrives.
    while (QTcpSocket* socket = nextPendingConnection()) {
        QString refusal;
        if (m_sockets.size() >= kMaxWorkstations)
            refusal = QStringLiteral("已有 %1 台客户机").arg(kMaxWorkstations);
        else if (socketsFrom(socket->peerAddress()) >= m_maxPerAddress)
            refusal = QStringLiteral("这台电脑已有 %1 个连接").arg(m_maxPerAddress);
        if (!refusal.isEmpty()) {
            Q_EMIT error(QStringLiteral("通知端口：拒绝了 %1，%2").arg(peerOf(socket), refusal));
            // A refused socket never enters m_sockets, so it is ended here and needs no drop.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!enableKeepAlive(socket->socketDescriptor()))
            Q_EMIT error(QStringLiteral("通知端口：%1 无法打开连接保活探测").arg(peerOf(socket)));
        m_sockets.append(socket);
        // A workstation greets with "IMOK"; anything after it carries no
        // meaning and is read and dropped.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // readAll also empties the read buffer, so data after the greeting does not pile up.
            if (socket->readAll().contains("IMOK"))
                m_greeted.insert(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
        // The socket is the timer's context, so a socket already deleted never fires it.
        QTimer::singleShot(kGreetingSeconds * 1000, socket, [this, socket] {
            if (!m_greeted.contains(socket)) {
                Q_EMIT error(QStringLiteral("通知端口：%1 在 %2 秒内没有报到，已断开")
                                 .arg(peerOf(socket))
                                 .arg(kGreetingSeconds));
                socket->abort();
                // drop can run twice for one socket (here and from disconnected); removeOne fails
                // the second time, so deleteLater is called only once.
                drop(socket);
            }
        });
    }
}

void NotificationServer::drop(QTcpSocket* socket)
{
    m_greeted.remove(socket);
    if (m_sockets.removeOne(socket))
        socket->deleteLater();
}

int NotificationServer::sendStop()
{
    // A workstation that connected a moment ago may still wait in the queue.
    waitForNewConnection(0);
    int sent = 0;
    // A copy: a failing write may drop its socket from the list.
    const QList<QTcpSocket*> sockets = m_sockets;
    for (QTcpSocket* socket : sockets) {
        // A socket counts only when it is connected and all 4 bytes of "Stop" were queued; flush
        // tries to write them at once instead of on a later event-loop turn.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->write(kStop) == kStop.size()) {
            socket->flush();
            ++sent;
        } else {
            Q_EMIT error(
                QStringLiteral("通知端口：无法通知 %1：%2").arg(peerOf(socket), socket->errorString()));
        }
    }
    // Every kept socket written is counted, including ones that never greeted.
    return sent;
}

} // namespace qxd
