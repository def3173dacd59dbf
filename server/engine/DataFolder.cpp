/*
 * Decides where the installation's databases live and builds them. The [database] section of
 * ServerIP.ini in the program folder picks the backend: SQLite files under the data folder, or
 * PostgreSQL databases named prefix_jxcN and prefix_logfile. The path helpers turn an account set
 * number, or the log, into a path that JetDatabase opens in either form; the overloads without a
 * DatabaseBackend read the ini again on each call. createInstallation builds the base database
 * (set 0), the log and set 1 from the schema resources, and undoes all three if any step fails.
 * deleteLogRows trims the log by a range of days.
 */
#include "server/engine/DataFolder.h"

#include "server/engine/JetDatabase.h"
#include "server/engine/JetFunctions.h"
#include "server/engine/PasswordHash.h"
#include "server/engine/PgEngine.h"

#include "common/core/DateText.h"
#include "common/core/Password.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SqlQuote.h"
#include "common/net/ServerIni.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace qxd {

// A trailing slash is added only when missing, so "app" and "app/" both give "app/data/".
QString dataFolder(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("data/");
}

namespace {
const QString kDatabaseSection = QStringLiteral("database");

ServerIni iniOf(const QString& programFolder)
{
    return ServerIni(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")));
}

bool isPrefix(const QString& prefix)
{
    // The prefix must start with a lower-case letter and be followed by at most 39 lower-case
    // letters, digits or underscores, so it is 1 to 40 characters long.
    static const QRegularExpression valid(QStringLiteral("^[a-z][a-z0-9_]{0,39}$"));
    return valid.match(prefix).hasMatch();
}
} // namespace

QString postgresDatabasePath(const DatabaseBackend& backend, const QString& ending)
{
    // The database name is appended to the connection text. For example, prefix shop and ending
    // jxc3 give dbname=shop_jxc3.
    return postgresLocation(backend.connection + QStringLiteral(" dbname=") + backend.prefix + u'_' + ending);
}

bool postgresDatabases(const DatabaseBackend& backend, QList<PostgresDatabase>* found, QString* error)
{
    // A backend carrying an error is never used to connect.
    if (!backend.error.isEmpty()) {
        *error = backend.error;
        return false;
    }
    // The prefix is lower-case letters, digits and underscores: nothing a pattern reads as special.
    QList<QPair<QString, qint64>> databases;
    // The list is read through the prefix_jxc0 database. Only names of the form prefix_jxc
    // followed by digits, or prefix_logfile, are kept.
    if (!PgEngine::listDatabases(postgresDatabasePath(backend, QStringLiteral("jxc0")),
            QStringLiteral("^%1_(jxc[0-9]+|logfile)$").arg(backend.prefix), &databases, error))
        return false;
    found->clear();
    for (const auto& [name, bytes] : databases)
        found->append({ name.mid(backend.prefix.size() + 1), bytes });
    // Account sets by number; the log, which is no account set, last.
    const auto rank = [](const QString& ending) {
        // Endings are ranked by their number rather than their text, so jxc10 comes after jxc2.
        // logfile gets LLONG_MAX and so sorts last.
        return ending.startsWith(QLatin1String("jxc")) ? ending.mid(3).toLongLong() : LLONG_MAX;
    };
    std::sort(found->begin(), found->end(), [&](const PostgresDatabase& a, const PostgresDatabase& b) {
        return rank(a.ending) < rank(b.ending);
    });
    return true;
}

DatabaseBackend databaseBackend(const QString& programFolder)
{
    const ServerIni ini = iniOf(programFolder);
    // An empty value or sqlite returns a default-constructed backend without reading connection or
    // prefix.
    const QString kind = ini.value(kDatabaseSection, QStringLiteral("backend")).trimmed().toLower();
    if (kind.isEmpty() || kind == QLatin1String("sqlite"))
        return {};
    DatabaseBackend backend
        = postgresBackend(ini.value(kDatabaseSection, QStringLiteral("connection")).trimmed(),
            ini.value(kDatabaseSection, QStringLiteral("prefix"), DatabaseBackend().prefix).trimmed());
    // An unknown kind is still parsed as PostgreSQL but carries an error, which postgresDatabases
    // and createInstallation check before using it.
    if (kind != QLatin1String("postgresql"))
        backend.error
            = QStringLiteral("ServerIP.ini：[database] backend=%1 无效（应为 sqlite 或 postgresql）")
                  .arg(kind);
    return backend;
}

DatabaseBackend postgresBackend(const QString& connection, const QString& prefix)
{
    DatabaseBackend backend;
    backend.postgres = true;
    backend.connection = connection;
    backend.prefix = prefix;
    // The prefix is checked first, so a backend with a bad prefix reports only that, even if
    // connection also names dbname.
    if (!isPrefix(backend.prefix))
        backend.error = QStringLiteral(
            "ServerIP.ini：[database] prefix=%1 无效（小写字母开头，只含小写字母、数字和下划线）")
                            .arg(backend.prefix);
    else if (backend.connection.contains(QLatin1String("dbname"), Qt::CaseInsensitive))
        backend.error
            = QStringLiteral("ServerIP.ini：[database] connection 中不要写 dbname，数据库名由 prefix 决定");
    return backend;
}

bool writePostgresBackend(
    const QString& programFolder, const QString& connection, const QString& prefix, QString* error)
{
    // Only the prefix is checked here. A connection naming dbname is written as given and is
    // flagged later, when databaseBackend reads it back.
    if (!isPrefix(prefix)) {
        *error
            = QStringLiteral("数据库名前缀 %1 无效（小写字母开头，只含小写字母、数字和下划线）").arg(prefix);
        return false;
    }
    ServerIni ini = iniOf(programFolder);
    ini.setValue(kDatabaseSection, QStringLiteral("backend"), QStringLiteral("postgresql"));
    ini.setValue(kDatabaseSection, QStringLiteral("connection"), connection);
    ini.setValue(kDatabaseSection, QStringLiteral("prefix"), prefix);
    if (ini.sync())
        return true;
    *error = QStringLiteral("无法写入 %1").arg(QDir(programFolder).filePath(QStringLiteral("ServerIP.ini")));
    return false;
}

QString accountSetPath(const QString& programFolder, const QString& number)
{
    // This reads ServerIP.ini again on every call.
    return accountSetPath(databaseBackend(programFolder), programFolder, number);
}

QString logDatabasePath(const QString& programFolder)
{
    return logDatabasePath(databaseBackend(programFolder), programFolder);
}

QString accountSetPath(const DatabaseBackend& backend, const QString& programFolder, const QString& number)
{
    if (backend.postgres)
        return postgresDatabasePath(backend, QStringLiteral("jxc") + number);
    return dataFolder(programFolder) + accountSetFileName(number);
}

QString logDatabasePath(const DatabaseBackend& backend, const QString& programFolder)
{
    if (backend.postgres)
        return postgresDatabasePath(backend, QStringLiteral("logfile"));
    return dataFolder(programFolder) + logFileName();
}

bool existingAccountSets(
    const DatabaseBackend& backend, const QString& programFolder, QList<int>* numbers, QString* error)
{
    numbers->clear();
    QStringList endings; // jxcN
    if (backend.postgres) {
        QList<PostgresDatabase> found;
        if (!postgresDatabases(backend, &found, error))
            return false;
        for (const PostgresDatabase& database : found)
            endings.append(database.ending);
    } else {
        // The file names are cut down to endings of the jxcN form, the same form PostgreSQL gives,
        // so one loop below handles both backends.
        endings = QDir(dataFolder(programFolder))
                      .entryList({ accountSetFileName(QStringLiteral("*")) }, QDir::Files);
        for (QString& name : endings)
            name = name.mid(4).chopped(3); // "qxd_" and ".db"
    }
    for (const QString& ending : endings) {
        // The log and any other database that is not an account set are skipped.
        if (!ending.startsWith(QLatin1String("jxc")))
            continue;
        // Only names the installation itself would give: jxc1, never jxc01.
        const QString number = ending.mid(3);
        if (normalizedAccountSetNumber(number) == number)
            numbers->append(number.toInt());
    }
    // The numbers are sorted numerically, whatever order the folder or server listed them in.
    std::sort(numbers->begin(), numbers->end());
    return true;
}

QString mfgDatabasePath(const QString& programFolder)
{
    return dataFolder(programFolder) + QStringLiteral("mfg.db");
}

bool createMfgDatabase(const QString& programFolder, QString* error)
{
    const QString path = mfgDatabasePath(programFolder);
    // An existing file is never overwritten; the call fails with nothing changed.
    if (QFile::exists(path)) {
        *error = QStringLiteral("%1 已经存在，没有改动任何文件").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!QDir().mkpath(dataFolder(programFolder))) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(dataFolder(programFolder));
        return false;
    }
    // The mfg schema is applied, followed by one seed row.
    return createDatabase(path, { schemaScript(QStringLiteral("mfg")) },
        { QStringLiteral("INSERT INTO JCGL_YGWH(YGCODE, YGJC, BMCODE) VALUES('1', '管理员', '');") }, error);
}

QString freshMarkerPath(const QString& programFolder)
{
    return dataFolder(programFolder) + QStringLiteral("FIRST_START");
}

QString schemaScript(const QString& name)
{
    // The script is read from the program's Qt resources. A missing resource gives an empty
    // string, not an error.
    QFile file(QStringLiteral(":/schema/") + name + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

const QList<SchemaUpgrade>& schemaUpgrades()
{
    static const QList<SchemaUpgrade> upgrades = {
        { "T_KH_INFO", "N_PY_KEY", "pinyin_key" },
        { "T_KH_INFO", "N_SEARCH", "customer_search" },
        { "T_KH_INFO_FTS", "N_SEARCH", "customer_search_index" },
        { "T_KH_INFO_KEYS_INSERT", nullptr, "customer_keys" },
        { "T_FILE", "N_FILE_NAME", "document_file_name" },
    };
    return upgrades;
}

QStringList indexScripts()
{
    return { QStringLiteral("customer_query_indexes"), QStringLiteral("sales_statistics_indexes") };
}

bool deleteLogRows(JetDatabase& log, const QString& from, const QString& to, qint64* affected, QString* error)
{
    const DateValue first = parseDateText(from);
    const DateValue last = parseDateText(to);
    // Both dates must parse, or nothing is deleted.
    if (!first.isValid() || !last.isValid()) {
        *error = QStringLiteral("删除日志的日期段无效：%1 至 %2").arg(from, to);
        return false;
    }
    // Read as Jet's datediff, which subtracts the first date from the second, the two tests keep
    // rows from the first day through the last day inclusive. Rows with no Time_CZ are never
    // deleted.
    const QString sql = QStringLiteral("delete from LogFile where Time_CZ is not null"
                                       " and datediff('d',Time_CZ,%1) <= 0 and datediff('d',Time_CZ,%2) >= 0")
                            .arg(sqlQuote(first.value.date().toString(Qt::ISODate)),
                                sqlQuote(last.value.date().toString(Qt::ISODate)));
    if (log.execute(sql, affected))
        return true;
    *error = log.errorString();
    return false;
}

bool makeDataFolder(const QString& programFolder, QString* error)
{
    const QString folder = dataFolder(programFolder);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(folder);
        return false;
    }
    // Only the server's user may read the databases.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

QStringList accountDatabaseScripts()
{
    return { schemaScript(QStringLiteral("account")), schemaScript(QStringLiteral("base")) };
}

QStringList logDatabaseScripts()
{
    return { schemaScript(QStringLiteral("log")) };
}

bool createDatabase(
    const QString& path, const QStringList& schemaScripts, const QStringList& seedScripts, QString* error)
{
    JetDatabase db;
    bool ok = db.create(path);
    // Each step runs only while every earlier step has succeeded. The order is schema scripts,
    // then upgradeSchema and installTypeGuards, then seed data.
    for (qsizetype i = 0; ok && i < schemaScripts.size(); ++i)
        ok = db.executeScript(schemaScripts[i]);
    ok = ok && db.upgradeSchema() && db.installTypeGuards();
    for (qsizetype i = 0; ok && i < seedScripts.size(); ++i)
        ok = db.executeScript(seedScripts[i]);
    if (!ok) {
        if (error)
            *error = db.errorString();
        // The database is dropped only if it was opened, so a path that create could not open is
        // left alone.
        const bool created = db.isOpen();
        db.close();
        QString ignored;
        if (created)
            JetDatabase::dropDatabase(path, &ignored);
        return false;
    }
    return true;
}

bool createInstallation(const QString& programFolder, const InstallationOptions& options, QString* error)
{
    const QString basePath = accountSetPath(programFolder, QStringLiteral("0"));
    const QString firstSetPath = accountSetPath(programFolder, QStringLiteral("1"));
    const QString logPath = logDatabasePath(programFolder);
    const DatabaseBackend backend = databaseBackend(programFolder);
    if (!backend.error.isEmpty()) {
        *error = backend.error;
        return false;
    }
    // All three databases and the marker are checked before anything is made, so a refusal changes
    // nothing.
    for (const QString& path : { basePath, firstSetPath, logPath }) {
        if (JetDatabase::exists(path)) {
            *error = QStringLiteral("%1 已经存在，没有改动任何文件")
                         .arg(QDir::toNativeSeparators(JetDatabase::displayName(path)));
            return false;
        }
    }
    if (QFile::exists(freshMarkerPath(programFolder))) {
        *error = QStringLiteral("%1 已经存在，没有改动任何文件")
                     .arg(QDir::toNativeSeparators(freshMarkerPath(programFolder)));
        return false;
    }
    if (!makeDataFolder(programFolder, error))
        return false;

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Set 1 and user 1 are seeded with today's date, and only the password's hash is stored.
    const QString seed = QStringLiteral("INSERT INTO ZT(ZTBH, ZTMC, BZ, CJSJ) VALUES (1, %1, '', %2);"
                                        "INSERT INTO YH(YHCODE, YHMC, YHMM, YHQX) VALUES (1, %3, %4, '');")
                             .arg(sqlQuote(options.accountSetName), sqlQuote(today),
                                 sqlQuote(options.userName), sqlQuote(password::hash(options.password)));
    const QStringList baseSchema = accountDatabaseScripts();
    const QStringList baseSeed = { schemaScript(QStringLiteral("seed_account")), seed };
    // Every path was checked absent above, so dropping all three removes only what this call made.
    const auto undo = [&] {
        QString ignored;
        for (const QString& path : { basePath, firstSetPath, logPath })
            JetDatabase::dropDatabase(path, &ignored);
    };
    if (!createDatabase(basePath, baseSchema, baseSeed, error)
        || !createDatabase(logPath, logDatabaseScripts(), {}, error)) {
        undo();
        return false;
    }
    // Account set 1 starts as a copy of the base database, as every new set does.
    if (!JetDatabase::copyDatabase(basePath, firstSetPath, error)) {
        undo();
        return false;
    }
    // The marker is written last, so its presence means all three databases were made. While it
    // stands, a later call refuses to run.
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
