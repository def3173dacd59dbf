#pragma once
#include <QString>

namespace qxd {

// The server with its window: one copy at a time, the start check, the two
// listening ports, the window in the tray (or shown where no tray exists).
// SIGTERM or SIGINT shut it down as "退出" does, without the question.
// Needs a QApplication; returns the program's exit code.
int runWindowedServer(const QString& programFolder);

// The application title of the server program (task bar, message boxes).
inline QString serverApplicationTitle()
{
    return QStringLiteral("Varnok客户管理服务端");
}

} // namespace qxd
