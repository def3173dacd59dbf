#include "server/core/FwqConnection.h"

#include "server/core/KeepAlive.h"
#include "server/core/ServerState.h"

#include <QTcpSocket>
#include <QTimer>

#include <climits>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace qxd {

FwqConnection::FwqConnection(qintptr socketDescriptor, ServerState* state)
    : m_descriptor(socketDescriptor)
    , m_state(state)
    , m_object(state)
    , m_limits(state->connectionLimits())
{
}

FwqConnection::~FwqConnection()
{
    m_object.closeConnections();
}

void FwqConnection::start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        finish(QStringLiteral("无法接管连接：%1").arg(m_socket->errorString()), true);
        return;
    }
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    m_object.setPeerAddress(m_socket->peerAddress().toString());
    m_object.setSocketDescriptor(m_socket->socketDescriptor());
    m_object.setPartSender([this](const QCborMap& part) { return sendPart(part); });
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!enableKeepAlive(m_socket->socketDescriptor()))
        m_state->reportError(
            QStringLiteral("客户机 %1：无法打开连接保活探测，断线可能很晚才被发现").arg(m_peer));
    connect(m_socket, &QTcpSocket::readyRead, this, &FwqConnection::readFrames);
    connect(m_socket, &QTcpSocket::disconnected, this, &FwqConnection::closedByPeer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closedByPeer();
        else
            finish(m_socket->errorString(), true);
    });
    m_helloTimer = new QTimer(this);
    m_helloTimer->setSingleShot(true);
    connect(m_helloTimer, &QTimer::timeout, this,
        [this] { finish(QStringLiteral("%1 秒内没有收到握手").arg(kHelloTimeoutMs / 1000), true); });
    m_helloTimer->start(kHelloTimeoutMs);
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        if (!m_object.isLoggedIn())
            finish(QStringLiteral("%1 秒内没有登录").arg(m_limits.loginSeconds), true);
        else if (m_object.hasOpenTransaction())
            finish(
                QStringLiteral("事务 %1 秒没有新的请求，已回滚").arg(m_limits.transactionIdleSeconds), true);
    });
    m_state->reportConnected(m_peer);
    // Bytes may have arrived before the socket was taken over.
    if (m_socket->bytesAvailable() > 0)
        readFrames();
}

void FwqConnection::readFrames()
{
    // Never inside a request (a socket wait may report new bytes): they are
    // read when it has been answered.
    if (m_finished || m_handling)
        return;
    m_reader.append(m_socket->readAll());
    QCborMap message;
    while (!m_finished && nextMessage(&message)) {
        if (!m_helloDone) {
            handleHello(message);
        } else if (message.value(QStringLiteral("op")).toString() == QLatin1String("stop")) {
            continue; // its result has ended already: nothing to stop, nothing to answer
        } else {
            // While a request runs, a failed send only marks the end: the
            // statement must not lose its database under its feet.
            m_handling = true;
            const QCborMap answer = m_object.handle(message);
            m_handling = false;
            if (m_deferredFinish) {
                const auto [reason, isError] = *std::exchange(m_deferredFinish, std::nullopt);
                finish(reason, isError);
                return;
            }
            send(answer);
            rearm();
        }
    }
    if (m_reader.hasError())
        finish(m_reader.errorString(), true);
}

void FwqConnection::closedByPeer()
{
    if (m_finished)
        return;
    if (m_socket->bytesAvailable() > 0)
        readFrames();
    if (m_reader.bufferedBytes() > 0)
        finish(QStringLiteral("连接在一帧的中途关闭（收到了 %1 字节的帧的 %2 字节）")
                   .arg(m_reader.pendingFrameSize())
                   .arg(qMax<qint64>(0, m_reader.bufferedBytes() - 4)),
            true);
    else
        finish(QStringLiteral("连接已关闭"), false);
}

void FwqConnection::handleHello(const QCborMap& hello)
{
    const bool isHello = hello.value(QStringLiteral("type")).toString() == QLatin1String("hello");
    const qint64 version = hello.value(QStringLiteral("version")).toInteger(-1);
    const QString program = hello.value(QStringLiteral("program")).toString();
    QString refusal;
    if (!isHello)
        refusal = QStringLiteral("连接的第一条消息必须是握手");
    else if (version != protocol::kVersion)
        refusal = QStringLiteral("协议版本 %1 与服务器的版本 %2 不符").arg(version).arg(protocol::kVersion);
    else if (program != protocol::programId())
        refusal = QStringLiteral("服务器上没有程序标识“%1”，只提供“%2”").arg(program, protocol::programId());
    if (!refusal.isEmpty()) {
        QCborMap answer;
        answer.insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("error"), refusal);
        send(answer);
        // The refusal must arrive before the socket is dropped.
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(2000);
        finish(QStringLiteral("握手被拒绝：%1").arg(refusal), true);
        return;
    }
    m_helloTimer->stop();
    m_helloDone = true;
    m_idleTimer->start(int(qMin<qint64>(m_limits.loginSeconds * 1000, INT_MAX)));
    QCborMap answer;
    answer.insert(QStringLiteral("ok"), true);
    answer.insert(QStringLiteral("version"), protocol::kVersion);
    send(answer);
}

void FwqConnection::rearm()
{
    if (m_finished || !m_object.isLoggedIn())
        return; // the login deadline runs on from the hello
    m_reader.setMaxFrame(protocol::kMaxRequestFrame);
    if (m_object.hasOpenTransaction())
        m_idleTimer->start(int(qMin<qint64>(m_limits.transactionIdleSeconds * 1000, INT_MAX)));
    else
        m_idleTimer->stop();
}

void FwqConnection::send(const QCborMap& message)
{
    // Answers wait here only while the client does not read them.
    const qint64 queued = m_socket->bytesToWrite();
    if (queued > m_limits.queueMegabytes * 1024 * 1024) {
        finish(QStringLiteral("客户机不读取回答，待发送的 %1 MB 超过了 %2 MB 的上限")
                   .arg(queued / (1024 * 1024))
                   .arg(m_limits.queueMegabytes),
            true);
        return;
    }
    QByteArray frame = protocol::encodeFrame(message);
    if (frame.size() - 4 > protocol::kMaxResponseFrame) {
        const qint64 id = message.value(QStringLiteral("id")).toInteger();
        frame = protocol::encodeFrame(protocol::errorResponse(id,
            QStringLiteral("结果太大（%1 字节），超过了 %2 字节的上限，请缩小查询范围")
                .arg(frame.size() - 4)
                .arg(protocol::kMaxResponseFrame)));
    }
    m_socket->write(frame);
    // Out now rather than on the event loop's next turn: a short answer
    // would otherwise wait for one more wake-up of this thread.
    m_socket->flush();
}

bool FwqConnection::nextMessage(QCborMap* message)
{
    if (m_readAhead) {
        *message = *std::exchange(m_readAhead, std::nullopt);
        return true;
    }
    // Bytes that came while the last request ran are in the socket's buffer.
    if (m_socket->bytesAvailable() > 0)
        m_reader.append(m_socket->readAll());
    return m_reader.next(message);
}

bool FwqConnection::stopArrived(qint64 id)
{
    pollfd descriptor { int(m_socket->socketDescriptor()), POLLIN, 0 };
    if (m_socket->bytesAvailable() == 0 && ::poll(&descriptor, 1, 0) > 0)
        m_socket->waitForReadyRead(0); // the bytes are there: no wait
    m_reader.append(m_socket->readAll());
    // Only a stop belongs here; anything else waits its turn after the result.
    QCborMap message;
    while (!m_readAhead && m_reader.next(&message)) {
        if (message.value(QStringLiteral("op")).toString() != QLatin1String("stop"))
            m_readAhead = message;
        else if (message.value(QStringLiteral("id")).toInteger() == id)
            return true;
    }
    return false;
}

// A part of a large result goes out while the statement still runs; the
// statement waits while the workstation reads, so the server holds about one
// part per connection whatever the result's size.
TKHGL_FWQ::PartDelivery FwqConnection::sendPart(const QCborMap& part)
{
    using Delivery = TKHGL_FWQ::PartDelivery;
    const auto closing = [this] { return m_finished || m_deferredFinish.has_value(); };
    if (closing())
        return Delivery::Failed;
    m_socket->write(protocol::encodeFrame(part));
    m_socket->flush(); // the event loop does not turn while the statement runs
    constexpr qint64 kAheadBytes = 4 * 1024 * 1024;
    constexpr int kReadWaitMs = 60000;
    while (!closing() && m_socket->bytesToWrite() > kAheadBytes) {
        if (!m_socket->waitForBytesWritten(kReadWaitMs)) {
            finish(QStringLiteral("客户机 %1 秒内没有读取结果").arg(kReadWaitMs / 1000), true);
            return Delivery::Failed;
        }
    }
    if (closing())
        return Delivery::Failed;
    return stopArrived(part.value(QStringLiteral("id")).toInteger()) ? Delivery::StopAsked : Delivery::Sent;
}

void FwqConnection::finish(const QString& reason, bool isError)
{
    if (m_finished)
        return;
    if (m_handling) {
        if (!m_deferredFinish)
            m_deferredFinish = std::make_pair(reason, isError);
        return;
    }
    m_finished = true;
    // The databases go first: another client may be waiting for this one's lock.
    m_object.closeConnections();
    if (isError)
        m_state->reportError(QStringLiteral("客户机 %1 的连接已关闭：%2").arg(m_peer, reason));
    if (m_socket)
        m_socket->abort();
    if (!m_peer.isEmpty())
        m_state->reportDisconnected(m_peer);
    Q_EMIT finished();
}

} // namespace qxd
