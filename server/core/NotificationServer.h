#pragma once
#include "common/net/ServerIni.h"
#include <QList>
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

    int workstationCount() const { return int(m_sockets.size()); }
    // Sends "Stop" to every connected workstation. One that cannot be reached is
    // skipped, so that the others are still told. Returns how many were sent.
    int sendStop();

Q_SIGNALS:
    void error(const QString& text);

private:
    void acceptPending();
    void drop(QTcpSocket* socket);

    QList<QTcpSocket*> m_sockets;
};

} // namespace qxd
