#pragma once
#include <QString>

namespace qxd {

// The listening port: key `port` of section `server` in ServerIP.ini of the
// program folder (names in any letter case), 211 when it is not there. A value
// that is not a port gives 211 and a *warning.
quint16 serverPortFromIni(const QString& programFolder, QString* warning = nullptr);
// The notification port: key `notifyport` of the same section, 7476 when it is
// not there; likewise with a *warning for a value that is not a port.
quint16 notifyPortFromIni(const QString& programFolder, QString* warning = nullptr);

// Opens and closes the base database once, as the server's start check.
bool checkBaseDatabase(const QString& programFolder, QString* error);

} // namespace qxd
