#pragma once
#include <QObject>

namespace qxd {

class NotificationServer;
class ServerState;

// The orderly end of the server, shared by the window's "退出" and by SIGTERM:
// from announce() on, logins are refused (IsTimeOver) and every workstation has
// been sent "Stop"; the caller then waits waitSeconds() so that the
// workstations can save, and ends this process.
class OrderlyShutdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaitSeconds = 60;

    OrderlyShutdown(ServerState* state, NotificationServer* notifier, QObject* parent = nullptr);

    bool isUnderWay() const { return m_underWay; }
    // A workstation is listed or holds a notification socket: ending needs a notice.
    bool hasWorkstations() const;
    // Returns how many workstations were sent "Stop".
    int announce();

    // 60 seconds; tests shorten it with QXD_SERVER_SHUTDOWN_SECONDS.
    static int waitSeconds();

private:
    ServerState* m_state;
    NotificationServer* m_notifier;
    bool m_underWay = false;
};

} // namespace qxd
