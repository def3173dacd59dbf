/*
 * Turns on TCP keep-alive for one accepted socket and sets its idle time, probe interval and probe
 * count with setsockopt.
 */
#include "server/core/KeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace qxd {

bool enableKeepAlive(qintptr socketDescriptor)
{
    const int on = 1, idleSeconds = 30, intervalSeconds = 10, probes = 3;
    const int fd = int(socketDescriptor);
    // The && chain stops at the first refused option, so a false result can leave keep-alive on
    // but with the system's default timings.
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) == 0
        && ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
}

} // namespace qxd
