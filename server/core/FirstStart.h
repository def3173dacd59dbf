#pragma once
#include <QString>

namespace qxd {

// qxd-initdb marks a new installation; the server's first start completes it.
bool isFreshInstallation(const QString& programFolder);

// The first start: account set 1 gets today's creation date and ServerIP.ini
// names this computer (key `computer` of section `server`). The mark is removed
// only when both are done, so a failed first start is tried again next time.
bool runFirstStart(const QString& programFolder, const QString& hostName, QString* error);

} // namespace qxd
