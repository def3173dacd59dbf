#pragma once
#include "common/net/ServerIni.h"
#include <QList>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

namespace qxd {

// The notification port (7476 unless ServerIP.ini names another): each
// workstation opens a socket here after its login and says "IMOK"; the server
// keeps the socket and, when it shuts down, sends "Stop" on every one of them.
// Whatever a workstation sends is read and dropped.
class NotificationServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = ServerIni::kDefaultNotifyPort;
    static constexpr int kMaxWorkstations = 200;

    explicit NotificationServer(QObject* parent = nullptr);

    // Workstations that have said "IMOK"; a socket that never does is closed
    // after kGreetingSeconds and never holds up a shutdown.
    int workstationCount() const { return int(m_greeted.size()); }
    static constexpr int kGreetingSeconds = 30;
    // At most this many sockets from one address (ServerIP.ini [limits] maxperaddress).
    void setMaxPerAddress(int count) { m_maxPerAddress = count; }
    // Sends "Stop" to every connected workstation. One that cannot be reached is
    // skipped, so that the others are still told. Returns how many were sent.
    int sendStop();

Q_SIGNALS:
    void error(const QString& text);

private:
    void acceptPending();
    void drop(QTcpSocket* socket);

    int socketsFrom(const QHostAddress& address) const;

    QList<QTcpSocket*> m_sockets;
    QSet<QTcpSocket*> m_greeted;
    int m_maxPerAddress = 64;
};

} // namespace qxd
