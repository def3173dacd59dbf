#include "ServerSettings.h"

#include <DataFolder.h>
#include <JetDatabase.h>
#include <ServerIni.h>

#include <QDir>

namespace qxd {

quint16 serverPortFromIni(const QString& programFolder, QString* warning)
{
    const ServerIni ini(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")));
    const QString section = QStringLiteral("server"), key = QStringLiteral("port");
    if (warning && ini.contains(section, key) && portSetting(ini, key, 0) == 0)
        *warning = QStringLiteral("ServerIP.ini 中的端口“%1”无效，改用 %2")
                       .arg(ini.value(section, key))
                       .arg(ServerIni::kDefaultServerPort);
    return serverPort(ini);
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
