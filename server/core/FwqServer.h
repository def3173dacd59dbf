#pragma once
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>

#include <atomic>

class QThread;

namespace qxd {

class ServerState;

// Accepts client connections and gives each its own server object on a thread
// of its own. Connections beyond the limit are refused with a message.
class FwqServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxConnections = 200;
    // From one address: so that one computer cannot use up every connection.
    static constexpr int kDefaultMaxPerAddress = 64;

    explicit FwqServer(ServerState* state, QObject* parent = nullptr);
    // Stops listening, ends every connection (rolling back its transactions)
    // and waits for their threads.
    ~FwqServer() override;

    void setMaxConnections(int count) { m_maxConnections.store(count); }
    void setMaxPerAddress(int count) { m_maxPerAddress.store(count); }
    int connectionCount() const { return int(m_threads.size()); } // on the server's thread
    void closeAllConnections();

Q_SIGNALS:
    // A connection was accepted or has ended; `count` are open now.
    void connectionCountChanged(int count);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor, const QString& reason);

    ServerState* m_state;
    std::atomic<int> m_maxConnections { kDefaultMaxConnections };
    std::atomic<int> m_maxPerAddress { kDefaultMaxPerAddress };
    QList<QThread*> m_threads;
    QHash<QThread*, QHostAddress> m_peers; // each open connection's address
};

} // namespace qxd
