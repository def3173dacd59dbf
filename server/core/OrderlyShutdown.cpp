/*
 * Joins the shared state and the notification server for the shutdown: announce marks it under
 * way, sets the time-over flag that refuses logins, then sends "Stop". Because the flag is set
 * before the notices go out, no new login can get in after the workstations have been told.
 */
#include "server/core/OrderlyShutdown.h"

#include "server/core/NotificationServer.h"
#include "server/core/ServerState.h"

namespace qxd {

OrderlyShutdown::OrderlyShutdown(ServerState* state, NotificationServer* notifier, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_notifier(notifier)
{
}

bool OrderlyShutdown::hasWorkstations() const
{
    // Either source is enough, because the client list and the notification sockets are kept
    // separately.
    return !m_state->clientList().isEmpty() || m_notifier->workstationCount() > 0;
}

int OrderlyShutdown::announce()
{
    m_underWay = true;
    m_state->setTimeOver(true);
    return m_notifier->sendStop();
}

int OrderlyShutdown::waitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QXD_SERVER_SHUTDOWN_SECONDS", &ok);
    // A missing, non-numeric or negative value gives 60; zero is accepted.
    return ok && seconds >= 0 ? seconds : kWaitSeconds;
}

} // namespace qxd
