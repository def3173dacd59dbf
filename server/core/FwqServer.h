#pragma once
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

    explicit FwqServer(ServerState* state, QObject* parent = nullptr);
    // Stops listening, ends every connection (rolling back its transactions)
    // and waits for their threads.
    ~FwqServer() override;

    void setMaxConnections(int count) { m_maxConnections.store(count); }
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
    QList<QThread*> m_threads;
};

} // namespace qxd
