/*
 * Reads the systemd socket-activation variables, clears them either way, and returns descriptor 3
 * only when they name this process and pass at least one socket.
 */
#include "server/core/SocketActivation.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace qxd {

int takeActivatedSocket()
{
    constexpr int kFirstPassedDescriptor = 3;
    bool pidOk = false, countOk = false;
    const qint64 pid = qEnvironmentVariable("LISTEN_PID").toLongLong(&pidOk);
    const int count = qEnvironmentVariableIntValue("LISTEN_FDS", &countOk);
    qunsetenv("LISTEN_PID");
    qunsetenv("LISTEN_FDS");
    qunsetenv("LISTEN_FDNAMES");
    if (!pidOk || !countOk || pid != qint64(::getpid()) || count < 1)
        return -1;
    ::fcntl(kFirstPassedDescriptor, F_SETFD, FD_CLOEXEC);
    return kFirstPassedDescriptor;
}

} // namespace qxd
