#pragma once
#include "server/core/FwqServer.h"
#include "server/core/NotificationServer.h"
#include "server/core/OrderlyShutdown.h"
#include "server/core/ServerState.h"

#include <QHostAddress>

namespace qxd {

// What the server program runs, with its window or without: the start check
// on the base database (with the first start of a new installation), the log
// database, the client port, the notification port and the orderly shut-down.
// Notices and errors travel as ServerState::error.
class ServerRuntime : public QObject {
    Q_OBJECT
public:
    explicit ServerRuntime(const QString& programFolder, QObject* parent = nullptr);

    // Opens and closes the base database; on a new installation runs the first
    // start. False with *error when the base database cannot be opened.
    bool checkBaseDatabase(QString* error);
    // Without the log database the server still serves; log writes then fail.
    void openLogDatabase();
    // Listens for clients (on the socket systemd passed on, else the port of
    // ServerIP.ini) and for the workstations' notification sockets.
    bool listen(const QHostAddress& address, QString* error);

    ServerState* state() { return &m_state; }
    FwqServer* server() { return &m_server; }
    NotificationServer* notifier() { return &m_notifier; }
    OrderlyShutdown* shutdown() { return &m_shutdown; }
    // Started by systemd for a client: the program ends with its last client.
    bool isSocketActivated() const { return m_socketActivated; }

Q_SIGNALS:
    void lastClientGone();

private:
    // Declared in this order: the connections end before the state they use.
    ServerState m_state;
    FwqServer m_server;
    NotificationServer m_notifier;
    OrderlyShutdown m_shutdown;
    bool m_socketActivated = false;
};

// Writes notices, connections, disconnections and errors to stderr, one
// timestamped line each.
void logServerLine(const QString& text);
void logServerEvents(ServerRuntime* runtime);

} // namespace qxd
