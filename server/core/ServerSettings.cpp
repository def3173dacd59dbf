/*
 * Reads the server's settings from ServerIP.ini in the program folder, one function per group,
 * each opening the file again through iniIn. The readers shown here return a default for a missing
 * key, and for an unusable value they return the default and put a text in *warning when a warning
 * pointer is given. checkBaseDatabase instead opens the base database and hands back why it could
 * not.
 */
#include "server/core/ServerSettings.h"

#include "common/net/ServerIni.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QDir>
#include <QStringList>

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

QHostAddress listenAddressFromIni(
    const QString& programFolder, const QHostAddress& fallback, QString* warning)
{
    const QString text
        = iniIn(programFolder).value(QStringLiteral("server"), QStringLiteral("listen")).trimmed();
    if (text.isEmpty())
        return fallback;
    const QHostAddress address(text);
    // QHostAddress is null when the text parses as neither IPv4 nor IPv6.
    if (!address.isNull())
        return address;
    if (warning)
        *warning
            = QStringLiteral("ServerIP.ini 中 [server] listen 的值“%1”不是 IP 地址，在所有网络接口上监听")
                  .arg(text);
    return fallback;
}

qint64 maxDocumentBytesFromIni(const QString& programFolder, QString* warning)
{
    const ServerIni ini = iniIn(programFolder);
    const QString key = QStringLiteral("maxsizemb");
    constexpr qint64 megabyte = 1024 * 1024;
    // A key that is present but empty does not count as absent: it fails toLongLong and draws the
    // warning.
    if (!ini.contains(QStringLiteral("document"), key))
        return kDefaultMaxDocumentMegabytes * megabyte;
    const QString text = ini.value(QStringLiteral("document"), key).trimmed();
    bool ok = false;
    // Example: 100 gives 104,857,600 bytes, while 0, -5, 1.5 or 2,000,000 give 512 MB and a
    // warning.
    const qint64 megabytes = text.toLongLong(&ok);
    // Up to 1 TB: larger values are typing errors, not documents.
    if (ok && megabytes > 0 && megabytes <= 1024 * 1024)
        return megabytes * megabyte;
    if (warning)
        *warning = QStringLiteral("ServerIP.ini 中 [document] maxsizemb 的值“%1”不是正整数，按 %2 MB 处理")
                       .arg(text)
                       .arg(kDefaultMaxDocumentMegabytes);
    return kDefaultMaxDocumentMegabytes * megabyte;
}

namespace {
// A whole number of section `limits` between 1 and `most`, or the default.
qint64 limitValue(const ServerIni& ini, const char* key, qint64 fallback, qint64 most, QStringList* problems)
{
    const QString name = QLatin1String(key);
    // Only an absent key is silent. A present but unusable value adds one entry to problems, so
    // several bad keys end up in one joined warning.
    if (!ini.contains(QStringLiteral("limits"), name))
        return fallback;
    const QString text = ini.value(QStringLiteral("limits"), name).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok && value > 0 && value <= most)
        return value;
    *problems << QStringLiteral("[limits] %1 的值“%2”无效，按 %3 处理").arg(name, text).arg(fallback);
    return fallback;
}
} // namespace

JetDatabase::Limits statementLimitsFromIni(const QString& programFolder, QString* warning)
{
    const ServerIni ini = iniIn(programFolder);
    QStringList problems;
    constexpr qint64 megabyte = 1024 * 1024;
    JetDatabase::Limits limits;
    // Example: maxresultmb=2048 gives 2048 × 1,048,576 bytes. The 1024 ceiling on maxvaluemb keeps
    // the int product at 1,073,741,824, within int's range.
    limits.maxRows = limitValue(ini, "maxrows", 2000000, 100000000, &problems);
    limits.maxBytes = limitValue(ini, "maxresultmb", 1024, 64 * 1024, &problems) * megabyte;
    limits.maxSeconds = int(limitValue(ini, "maxseconds", 300, 24 * 3600, &problems));
    limits.maxValueBytes = int(limitValue(ini, "maxvaluemb", 64, 1024, &problems) * megabyte);
    // *warning is written only when some key was unusable, so an earlier text in it is otherwise
    // left as it was.
    if (warning && !problems.isEmpty())
        *warning = QStringLiteral("ServerIP.ini：") + problems.join(QStringLiteral("；"));
    return limits;
}

ConnectionLimits connectionLimitsFromIni(const QString& programFolder, QString* warning)
{
    const ServerIni ini = iniIn(programFolder);
    QStringList problems;
    ConnectionLimits limits;
    // Each default is the struct's own member initialiser, so ConnectionLimits in the header is
    // the one place the defaults are set.
    limits.total = limitValue(ini, "maxconnections", limits.total, 10000, &problems);
    limits.perAddress = limitValue(ini, "maxperaddress", limits.perAddress, 10000, &problems);
    limits.loginSeconds = limitValue(ini, "loginseconds", limits.loginSeconds, 86400, &problems);
    limits.transactionIdleSeconds
        = limitValue(ini, "transactionidleseconds", limits.transactionIdleSeconds, 86400, &problems);
    limits.queueMegabytes = limitValue(ini, "maxqueuemb", limits.queueMegabytes, 4096, &problems);
    if (warning && !problems.isEmpty())
        *warning = QStringLiteral("ServerIP.ini：") + problems.join(QStringLiteral("；"));
    return limits;
}

bool checkBaseDatabase(const QString& programFolder, QString* error)
{
    // The backend choice is checked before anything is opened, and its error text is passed on
    // unchanged.
    if (const DatabaseBackend backend = databaseBackend(programFolder); !backend.error.isEmpty()) {
        *error = backend.error;
        return false;
    }
    JetDatabase base;
    // The base database is the account-set path for "0"; the local JetDatabase is opened only for
    // this check.
    if (base.open(accountSetPath(programFolder, QStringLiteral("0"))))
        return true;
    *error = base.errorString();
    return false;
}

// ---- daily backup ----
BackupSchedule backupScheduleFromIni(const QString& programFolder, QString* warning)
{
    const ServerIni ini = iniIn(programFolder);
    const QString section = QStringLiteral("backup");
    BackupSchedule schedule;
    QStringList passedOver;
    const QString folder = ini.value(section, QStringLiteral("folder")).trimmed();
    // A relative folder is resolved against the program folder and cleaned: "backup/../b" becomes
    // <programFolder>/b. An empty value leaves folder empty, which means no daily backup.
    if (!folder.isEmpty())
        schedule.folder = QDir::cleanPath(QDir(programFolder).absoluteFilePath(folder));
    const QString keep = ini.value(section, QStringLiteral("keep")).trimmed();
    bool ok = false;
    // A keep that is not a number or lies outside 1..1000 leaves the default of 7; only a
    // non-empty value draws a warning.
    if (const int n = keep.toInt(&ok); ok && n >= 1 && n <= 1000)
        schedule.keep = n;
    else if (!keep.isEmpty())
        passedOver << QStringLiteral("keep=%1（应为 1 到 1000）").arg(keep);
    const QString time = ini.value(section, QStringLiteral("time")).trimmed();
    // A time that does not parse, such as 25:00, leaves 02:00 and is reported.
    if (const QTime t = QTime::fromString(time, QStringLiteral("H:mm")); t.isValid())
        schedule.time = t;
    else if (!time.isEmpty())
        passedOver << QStringLiteral("time=%1（应为 时:分，如 02:00）").arg(time);
    if (warning && !passedOver.isEmpty())
        *warning = QStringLiteral("ServerIP.ini 的 [backup] 中 %1 无法使用，改用默认值")
                       .arg(passedOver.join(u'，'));
    return schedule;
}

} // namespace qxd
