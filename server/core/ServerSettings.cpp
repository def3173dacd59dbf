#include "ServerSettings.h"

#include <DataFolder.h>
#include <JetDatabase.h>

#include <QDir>
#include <QSettings>

namespace qxd {

namespace {
// QSettings matches INI names exactly; the file's names may be in any case.
QString findName(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}
} // namespace

quint16 serverPortFromIni(const QString& programFolder, QString* warning)
{
    QSettings ini(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")), QSettings::IniFormat);
    const QString section = findName(ini.childGroups(), QStringLiteral("server"));
    if (section.isEmpty())
        return kDefaultServerPort;
    ini.beginGroup(section);
    const QString key = findName(ini.childKeys(), QStringLiteral("port"));
    if (key.isEmpty())
        return kDefaultServerPort;
    const QString text = ini.value(key).toString().trimmed();
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        if (warning)
            *warning
                = QStringLiteral("ServerIP.ini 中的端口“%1”无效，改用 %2").arg(text).arg(kDefaultServerPort);
        return kDefaultServerPort;
    }
    return quint16(port);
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
