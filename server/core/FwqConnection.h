#pragma once
#include "server/core/TKHGL_FWQ.h"

#include "common/core/Protocol.h"
#include "server/core/ServerSettings.h"

#include <QObject>

#include <optional>
#include <utility>

class QTcpSocket;
class QTimer;

namespace qxd {

class ServerState;

// One accepted client connection, living on a thread of its own: reads the
// frames, checks the hello, hands each request to its server object and writes
// the answer. When the connection ends for any reason (closed, socket error,
// protocol error) the server object's transactions are rolled back and its
// databases released at once, and finished() is emitted.
class FwqConnection : public QObject {
    Q_OBJECT
public:
    FwqConnection(qintptr socketDescriptor, ServerState* state);
    ~FwqConnection() override;

    // Takes over the socket; call on the connection's own thread.
    void start();

    // How long a new connection may take to say hello.
    static constexpr int kHelloTimeoutMs = 30000;

Q_SIGNALS:
    void finished();

private:
    void readFrames();
    void closedByPeer();
    void handleHello(const QCborMap& hello);
    void send(const QCborMap& message);
    // After each request: the frame limit and the idle deadline that the
    // login and an open transaction call for.
    void rearm();
    void finish(const QString& reason, bool isError);
    // A part of a large result, sent while its statement runs (TKHGL_FWQ::setPartSender).
    TKHGL_FWQ::PartDelivery sendPart(const QCborMap& part);
    // Whether the workstation asked for no more rows of the result `id`;
    // reads what it sent meanwhile without waiting.
    bool stopArrived(qint64 id);
    bool nextMessage(QCborMap* message); // a request read ahead first

    qintptr m_descriptor;
    ServerState* m_state;
    TKHGL_FWQ m_object;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_helloTimer = nullptr;
    QTimer* m_idleTimer = nullptr; // the login deadline, then an open transaction's
    ConnectionLimits m_limits;
    protocol::FrameReader m_reader { protocol::kMaxFrameBeforeLogin };
    // A request that came while a result was sent (at most one is read ahead).
    std::optional<QCborMap> m_readAhead;
    QString m_peer;
    bool m_helloDone = false;
    bool m_finished = false;
    bool m_handling = false; // a request is being answered
    std::optional<std::pair<QString, bool>> m_deferredFinish; // the end it asked for meanwhile
};

} // namespace qxd
