#pragma once
#include <QtGlobal>

namespace qxd {

// A workstation that vanished without closing (power cut, cable) must not hold
// its connection for ever: probe an idle TCP connection after 30 s and give it
// up after three unanswered probes, 10 s apart. False when the system refused.
bool enableKeepAlive(qintptr socketDescriptor);

} // namespace qxd
