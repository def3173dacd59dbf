#include "server/core/NotificationServer.h"

#include "server/core/KeepAlive.h"

#include <QTcpSocket>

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

void NotificationServer::acceptPending()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        if (m_sockets.size() >= kMaxWorkstations) {
            Q_EMIT error(QStringLiteral("通知端口：拒绝了 %1，已有 %2 台客户机")
                             .arg(peerOf(socket))
                             .arg(kMaxWorkstations));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!enableKeepAlive(socket->socketDescriptor()))
            Q_EMIT error(QStringLiteral("通知端口：%1 无法打开连接保活探测").arg(peerOf(socket)));
        m_sockets.append(socket);
        // "IMOK" and anything else a workstation says carries no meaning.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
    }
}

void NotificationServer::drop(QTcpSocket* socket)
{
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
        if (socket->state() == QAbstractSocket::ConnectedState && socket->write(kStop) == kStop.size()) {
            socket->flush();
            ++sent;
        } else {
            Q_EMIT error(
                QStringLiteral("通知端口：无法通知 %1：%2").arg(peerOf(socket), socket->errorString()));
        }
    }
    return sent;
}

} // namespace qxd
