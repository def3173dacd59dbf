#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The databases of one installation. By default files below the program
// folder: data/qxd_jxc0.db (base), data/qxd_jxcN.db (account set N),
// data/LogFile.db. With [database] backend=postgresql in the program folder's
// ServerIP.ini, databases on a PostgreSQL server instead (connection = libpq's
// settings, prefix = the start of the database names, "qxd" by default):
// PREFIX_jxc0, PREFIX_jxcN, PREFIX_logfile. The functions named "...Path"
// give a database's location either way (JetDatabase::open takes both).
namespace qxd {

struct DatabaseBackend {
    bool postgres = false;
    QString connection; // libpq's settings, without a database name
    QString prefix = QStringLiteral("qxd");
    QString error; // a setting that cannot be used
};
DatabaseBackend databaseBackend(const QString& programFolder);
// A PostgreSQL backend from its settings, with *error set when they cannot be used.
DatabaseBackend postgresBackend(const QString& connection, const QString& prefix);
// Writes the PostgreSQL backend into the program folder's ServerIP.ini.
bool writePostgresBackend(
    const QString& programFolder, const QString& connection, const QString& prefix, QString* error);

QString dataFolder(const QString& programFolder);
// A database of the PostgreSQL backend by its name's ending ("jxc0", "jxc1", "logfile").
QString postgresDatabasePath(const DatabaseBackend& backend, const QString& ending);
// The installation's databases that exist on its PostgreSQL server, by their
// names' endings: the base "jxc0" first, then the account sets by number,
// "logfile" last; with their sizes in bytes. False with *error when the server
// cannot be asked.
struct PostgresDatabase {
    QString ending;
    qint64 bytes = 0;
};
bool postgresDatabases(const DatabaseBackend& backend, QList<PostgresDatabase>* found, QString* error);
QString accountSetPath(const QString& programFolder, const QString& number);
QString logDatabasePath(const QString& programFolder);
// The same for a backend given apart from the folder's settings (one about to be written).
QString accountSetPath(const DatabaseBackend& backend, const QString& programFolder, const QString& number);
QString logDatabasePath(const DatabaseBackend& backend, const QString& programFolder);
// The numbers of the account-set databases that exist (0, the base, among
// them), in ascending order: the files data/qxd_jxcN.db, or the databases
// PREFIX_jxcN. False with *error when the PostgreSQL server cannot be asked.
bool existingAccountSets(
    const DatabaseBackend& backend, const QString& programFolder, QList<int>* numbers, QString* error);
// The manufacturing host's database, data/mfg.db.
QString mfgDatabasePath(const QString& programFolder);
// Present after qxd-initdb until the server's first start has run.
QString freshMarkerPath(const QString& programFolder);

class JetDatabase;

// Deletes every log row of the days from..to (dates as texts, inclusive) on
// the log database `log`: the only delete the log allows. False with *error
// for a text that is not a date or a failed statement.
bool deleteLogRows(
    JetDatabase& log, const QString& from, const QString& to, qint64* affected, QString* error);

// The delivered schema scripts ("account", "base", "log", "mfg", "seed_account").
QString schemaScript(const QString& name);

// Columns later versions added to the account tables: when `table` lacks
// `column`, the script adds it with its triggers and its values for every row.
// Without a column, `table` names a trigger the script creates when missing.
struct SchemaUpgrade {
    const char* table;
    const char* column;
    const char* script;
};
const QList<SchemaUpgrade>& schemaUpgrades();
// Indexes the queries and statistics need; each script creates only what is
// missing, so running them at every open is cheap and upgrades older books.
QStringList indexScripts();

// Creates data/ (readable by the server's user only) when missing.
bool makeDataFolder(const QString& programFolder, QString* error);

// The schema scripts of the base and of every account-set database, and of the log.
QStringList accountDatabaseScripts();
QStringList logDatabaseScripts();

// Creates a database file: the schema scripts, the type guards, then the seed rows.
bool createDatabase(
    const QString& path, const QStringList& schemaScripts, const QStringList& seedScripts, QString* error);

struct InstallationOptions {
    QString accountSetName; // name of account set 1
    QString userName; // the first user
    QString password; // plain; stored scrambled
};

// Creates data/ with the base, account set 1 and the log database, and marks
// the installation fresh. Refuses when any of those files exists already.
bool createInstallation(const QString& programFolder, const InstallationOptions& options, QString* error);

// Creates data/mfg.db with its schema and its first staff member (code "1",
// "管理员"). Refuses when the file exists.
bool createMfgDatabase(const QString& programFolder, QString* error);

} // namespace qxd
