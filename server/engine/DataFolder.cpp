#include "server/engine/DataFolder.h"

#include "server/engine/JetDatabase.h"
#include "server/engine/JetFunctions.h"
#include "server/engine/PasswordHash.h"

#include "common/core/DateText.h"
#include "common/core/Password.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SqlQuote.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace qxd {

QString dataFolder(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("data/");
}

QString accountSetPath(const QString& programFolder, const QString& number)
{
    return dataFolder(programFolder) + accountSetFileName(number);
}

QString logDatabasePath(const QString& programFolder)
{
    return dataFolder(programFolder) + logFileName();
}

QString mfgDatabasePath(const QString& programFolder)
{
    return dataFolder(programFolder) + QStringLiteral("mfg.db");
}

bool createMfgDatabase(const QString& programFolder, QString* error)
{
    const QString path = mfgDatabasePath(programFolder);
    if (QFile::exists(path)) {
        *error = QStringLiteral("%1 已经存在，没有改动任何文件").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!QDir().mkpath(dataFolder(programFolder))) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(dataFolder(programFolder));
        return false;
    }
    return createDatabase(path, { schemaScript(QStringLiteral("mfg")) },
        { QStringLiteral("INSERT INTO JCGL_YGWH(YGCODE, YGJC, BMCODE) VALUES('1', '管理员', '');") }, error);
}

QString freshMarkerPath(const QString& programFolder)
{
    return dataFolder(programFolder) + QStringLiteral("FIRST_START");
}

QString schemaScript(const QString& name)
{
    QFile file(QStringLiteral(":/schema/") + name + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool deleteLogRows(JetDatabase& log, const QString& from, const QString& to, qint64* affected, QString* error)
{
    const DateValue first = parseDateText(from);
    const DateValue last = parseDateText(to);
    if (!first.isValid() || !last.isValid()) {
        *error = QStringLiteral("删除日志的日期段无效：%1 至 %2").arg(from, to);
        return false;
    }
    const QString sql = QStringLiteral("delete from LogFile where Time_CZ is not null"
                                       " and datediff('d',Time_CZ,%1) <= 0 and datediff('d',Time_CZ,%2) >= 0")
                            .arg(sqlQuote(first.value.date().toString(Qt::ISODate)),
                                sqlQuote(last.value.date().toString(Qt::ISODate)));
    if (log.execute(sql, affected))
        return true;
    *error = log.errorString();
    return false;
}

bool createDatabase(
    const QString& path, const QStringList& schemaScripts, const QStringList& seedScripts, QString* error)
{
    JetDatabase db;
    bool ok = db.create(path);
    for (qsizetype i = 0; ok && i < schemaScripts.size(); ++i)
        ok = db.executeScript(schemaScripts[i]);
    ok = ok && db.upgradeSchema() && db.installTypeGuards();
    for (qsizetype i = 0; ok && i < seedScripts.size(); ++i)
        ok = db.executeScript(seedScripts[i]);
    if (!ok) {
        if (error)
            *error = db.errorString();
        db.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool createInstallation(const QString& programFolder, const InstallationOptions& options, QString* error)
{
    const QString folder = dataFolder(programFolder);
    const QString basePath = accountSetPath(programFolder, QStringLiteral("0"));
    const QString firstSetPath = accountSetPath(programFolder, QStringLiteral("1"));
    const QString logPath = logDatabasePath(programFolder);
    for (const QString& path : { basePath, firstSetPath, logPath, freshMarkerPath(programFolder) }) {
        if (QFile::exists(path)) {
            *error = QStringLiteral("%1 已经存在，没有改动任何文件").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(folder);
        return false;
    }
    // Only the server's user may read the databases.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString seed = QStringLiteral("INSERT INTO ZT(ZTBH, ZTMC, BZ, CJSJ) VALUES (1, %1, '', %2);"
                                        "INSERT INTO YH(YHCODE, YHMC, YHMM, YHQX) VALUES (1, %3, %4, '');")
                             .arg(sqlQuote(options.accountSetName), sqlQuote(today),
                                 sqlQuote(options.userName), sqlQuote(password::hash(options.password)));
    const QStringList baseSchema
        = { schemaScript(QStringLiteral("account")), schemaScript(QStringLiteral("base")) };
    const QStringList baseSeed = { schemaScript(QStringLiteral("seed_account")), seed };
    const auto undo = [&] {
        for (const QString& path : { basePath, firstSetPath, logPath })
            for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
                QFile::remove(path + suffix);
    };
    if (!createDatabase(basePath, baseSchema, baseSeed, error)
        || !createDatabase(logPath, { schemaScript(QStringLiteral("log")) }, {}, error)) {
        undo();
        return false;
    }
    // Account set 1 starts as a copy of the base database, as every new set does.
    JetDatabase base;
    if (!base.open(basePath) || !base.copyTo(firstSetPath)) {
        *error = base.errorString();
        base.close();
        undo();
        return false;
    }
    base.close();
    QFile marker(freshMarkerPath(programFolder));
    if (!marker.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入 %1").arg(marker.fileName());
        undo();
        return false;
    }
    marker.write("installed by qxd-initdb\n");
    return true;
}

} // namespace qxd
