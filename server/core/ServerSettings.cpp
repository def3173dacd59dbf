#include "ServerSettings.h"

#include "NotificationServer.h"

#include <DataFolder.h>
#include <JetDatabase.h>
#include <ServerIni.h>

#include <QDir>

namespace qxd {

namespace {
quint16 portFromIni(const QString& programFolder, const QString& key, quint16 fallback, QString* warning)
{
    const ServerIni ini(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")));
    const QString section = QStringLiteral("server");
    if (warning && ini.contains(section, key) && portSetting(ini, key, 0) == 0)
        *warning = QStringLiteral("ServerIP.ini 中 [server] %1=%2 不是有效的端口，改用 %3")
                       .arg(key, ini.value(section, key))
                       .arg(fallback);
    return portSetting(ini, key, fallback);
}
} // namespace

quint16 serverPortFromIni(const QString& programFolder, QString* warning)
{
    return portFromIni(programFolder, QStringLiteral("port"), ServerIni::kDefaultServerPort, warning);
}

quint16 notifyPortFromIni(const QString& programFolder, QString* warning)
{
    return portFromIni(
        programFolder, QStringLiteral("notifyport"), NotificationServer::kDefaultPort, warning);
}

bool checkBaseDatabase(const QString& programFolder, QString* error)
{
    JetDatabase base;
    if (base.open(accountSetPath(programFolder, QStringLiteral("0"))))
        return true;
    *error = base.errorString();
    return false;
}

} // namespace qxd
