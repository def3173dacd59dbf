#include "server/core/ServerSettings.h"

#include "common/net/ServerIni.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QDir>

namespace qxd {

namespace {
ServerIni iniIn(const QString& programFolder)
{
    return ServerIni(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")));
}
} // namespace

quint16 serverPortFromIni(const QString& programFolder, QString* warning)
{
    return serverPort(iniIn(programFolder), warning);
}

quint16 notifyPortFromIni(const QString& programFolder, QString* warning)
{
    return notifyPort(iniIn(programFolder), warning);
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
