/*
 * Completes a new installation while its marker file exists. The steps run in a fixed order and
 * the first failure stops them, leaving the marker for the next start.
 */
#include "server/core/FirstStart.h"

#include "common/core/SqlQuote.h"
#include "common/net/ServerIni.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace qxd {

bool isFreshInstallation(const QString& programFolder)
{
    return QFile::exists(freshMarkerPath(programFolder));
}

bool runFirstStart(const QString& programFolder, const QString& hostName, QString* error)
{
    JetDatabase base;
    // The date is written as yyyy-MM-dd text and quoted through sqlQuote before it enters the
    // statement.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (!base.open(accountSetPath(programFolder, QStringLiteral("0")))
        || !base.execute(QStringLiteral("update ZT set CJSJ = %1 where ZTBH = 1").arg(sqlQuote(today)))) {
        *error = QStringLiteral("首次启动：无法写入帐套 1 的创建日期：%1").arg(base.errorString());
        return false;
    }
    // The database is closed before the ini file is touched, so a later failure leaves no handle
    // open.
    base.close();

    const QString iniPath = QDir(programFolder).filePath(QStringLiteral("ServerIP.ini"));
    ServerIni ini(iniPath);
    ini.setValue(QStringLiteral("server"), QStringLiteral("computer"), hostName);
    if (!ini.sync()) {
        *error = QStringLiteral("首次启动：无法写入 %1").arg(QDir::toNativeSeparators(iniPath));
        return false;
    }

    // Removing the marker comes last, so it goes only after the database and ini steps have both
    // succeeded.
    QFile marker(freshMarkerPath(programFolder));
    if (!marker.remove()) {
        *error = QStringLiteral("首次启动：无法删除标记文件 %1：%2")
                     .arg(QDir::toNativeSeparators(marker.fileName()), marker.errorString());
        return false;
    }
    return true;
}

} // namespace qxd
