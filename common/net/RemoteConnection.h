#pragma once
#include "common/core/DataConnection.h"
#include "common/core/Protocol.h"
#include "common/core/RowSet.h"

#include <QCborArray>
#include <QCborValue>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace qxd {

// One connection to the application server, and through it to this client's
// own server object. Calls block until the answer is there, like the dispatch
// calls they stand for. Errors come back as false with errorString() set;
// connectionLost() tells a broken connection from an error the server reported.
class RemoteConnection : public DataConnection {
    Q_OBJECT
public:
    explicit RemoteConnection(QObject* parent = nullptr);
    ~RemoteConnection() override;

    // Connects and exchanges the hello. `program` is the identifier asked for.
    bool connectToServer(const QString& host, quint16 port, int timeoutMs = 10000,
        const QString& program = protocol::programId());
    void close();
    bool isConnected() const;
    bool connectionLost() const override { return m_lost; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    bool open(const QString& provider, const QString& sql, RowSet& rows) override;
    bool openStore(const QString& provider, const QString& sql, RowStore& rows,
        const std::function<bool()>& arrived = {}, bool* stopped = nullptr) override;
    bool exec(const QString& provider, const QString& sql, qint64* affected = nullptr) override;
    bool call(const QString& method, const QCborArray& args = {}, QCborValue* result = nullptr) override;

    QString errorString() const override { return m_error; }

    void holdWrites() override { m_holding = true; }
    void endHeldWrites() override;
    void execOptional(const QString& provider, const QString& sql) override;

    // Longest silence of the server within one answer before the connection is
    // taken as lost.
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

Q_SIGNALS:
    // Emitted once when the connection breaks.
    void lost(const QString& reason);

private:
    bool request(QCborMap message, QCborMap* response);
    bool exchange(QCborMap message, QCborMap* response); // one request, one answer
    void hold(QCborMap step);
    // Sends the held writes, with `joined` as the last step when given.
    bool sendHeld(const QCborMap* joined, QCborMap* joinedAnswer);
    bool readMessage(QCborMap* message);
    bool readBytes(QByteArray* payload); // a message's CBOR bytes as they came
    bool waitForFrame(const std::function<bool()>& take);
    bool failLost(const QString& reason);
    bool failNoAnswer(); // the server was silent longer than the reply timeout

    QTcpSocket* m_socket = nullptr;
    protocol::FrameReader m_reader { protocol::kMaxResponseFrame };
    QString m_host;
    quint16 m_port = 0;
    QString m_error;
    qint64 m_nextId = 1;
    int m_replyTimeoutMs = 120000;
    bool m_lost = false;
    // A large result is arriving: a call made meanwhile (from an event handled
    // while its progress shows) is refused instead of mixing into its parts.
    bool m_receivingParts = false;
    // Writes held back inside a transaction (holdWrites()), their size, and
    // the failure of one that was sent, which every later request reports.
    bool m_holding = false;
    QCborArray m_held;
    qsizetype m_heldBytes = 0;
    QString m_heldFailure;
};

} // namespace qxd
