/*
 * Accepts TCP connections and runs each FwqConnection on a QThread of its own, recording the
 * thread and the peer address. When a connection finishes, it quits its thread directly. The
 * thread's end deletes the connection, and on the server's thread it removes the bookkeeping.
 * closeAllConnections() takes the whole list over first, so that handler finds nothing left to
 * wait for or delete.
 */
#include "server/core/FwqServer.h"

#include "server/core/FwqConnection.h"
#include "server/core/ServerState.h"

#include "common/core/Protocol.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QThread>

#include <sys/socket.h>

namespace qxd {

namespace {
// Asks the system for the peer before any socket object exists. On failure it returns a null
// address, which skips the per-address limit.
QHostAddress peerOf(qintptr socketDescriptor)
{
    sockaddr_storage peer {};
    socklen_t length = sizeof(peer);
    if (::getpeername(int(socketDescriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&peer));
}
} // namespace

FwqServer::FwqServer(ServerState* state, QObject* parent)
    : QTcpServer(parent)
    , m_state(state)
{
}

FwqServer::~FwqServer()
{
    close();
    closeAllConnections();
}

void FwqServer::closeAllConnections()
{
    // A statement still running would hold its thread: end them all first.
    m_state->interruptStatements();
    // Emptying m_threads first makes removeOne() in each finished handler fail, so a thread is
    // never waited for or deleted twice.
    const QList<QThread*> threads = std::exchange(m_threads, {});
    m_peers.clear();
    // Every thread is told to quit before any is waited for, so they wind down in parallel.
    for (QThread* thread : threads)
        thread->quit();
    // Each connection object is deleted on its thread as the thread ends.
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
}

void FwqServer::incomingConnection(qintptr socketDescriptor)
{
    // The overall limit is checked before the per-address one.
    if (m_threads.size() >= m_maxConnections.load()) {
        refuse(socketDescriptor,
            QStringLiteral("服务器的连接数已达上限 %1，请稍后再连接").arg(m_maxConnections.load()));
        return;
    }
    const QHostAddress peer = peerOf(socketDescriptor);
    // With the limit at 64 and 64 connections already open from one address, the 65th is refused.
    if (!peer.isNull() && m_peers.values().count(peer) >= m_maxPerAddress.load()) {
        refuse(socketDescriptor,
            QStringLiteral("来自 %1 的连接数已达上限 %2，请稍后再连接")
                .arg(peer.toString())
                .arg(m_maxPerAddress.load()));
        return;
    }
    auto* thread = new QThread;
    auto* connection = new FwqConnection(socketDescriptor, m_state);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &FwqConnection::start);
    // DirectConnection makes quit() run at once on the connection's thread, without waiting for an
    // event loop turn.
    connect(connection, &FwqConnection::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    // Runs on the server's thread, because this is the receiver context.
    connect(thread, &QThread::finished, this, [this, thread] {
        // Unless closeAllConnections() has taken the thread over already.
        m_peers.remove(thread);
        if (m_threads.removeOne(thread)) {
            thread->wait();
            thread->deleteLater();
            Q_EMIT connectionCountChanged(int(m_threads.size()));
        }
    });
    // Recorded before start() so the next incomingConnection already counts it.
    m_threads.append(thread);
    m_peers.insert(thread, peer);
    thread->start();
    Q_EMIT connectionCountChanged(int(m_threads.size()));
}

void FwqServer::refuse(qintptr socketDescriptor, const QString& reason)
{
    // A short-lived socket on the server's thread, used only to deliver the refusal frame; waiting
    // at most one second keeps acceptance from stalling.
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(socketDescriptor))
        return;
    QCborMap answer;
    answer.insert(QStringLiteral("ok"), false);
    answer.insert(QStringLiteral("error"), reason);
    socket.write(protocol::encodeFrame(answer));
    socket.waitForBytesWritten(1000);
    socket.abort();
    m_state->reportError(QStringLiteral("拒绝了 %1 的连接：%2").arg(socket.peerAddress().toString(), reason));
}

} // namespace qxd
