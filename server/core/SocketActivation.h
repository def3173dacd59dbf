#pragma once

namespace qxd {

// A server that systemd starts from its socket unit receives the listening
// socket as file descriptor 3 (LISTEN_PID, LISTEN_FDS). Returns that socket, or
// -1 when this process was not started so. Clears the variables, so that a
// program this one starts does not take the socket too.
int takeActivatedSocket();

} // namespace qxd
