#pragma once
#include <QString>

namespace qxd {

// The server without a display: no window, no tray; notices go to stderr.
// SIGTERM or SIGINT starts the orderly shut-down (a second one ends at once).
// Needs a QCoreApplication; returns the program's exit code.
int runHeadlessServer(const QString& programFolder);

} // namespace qxd
