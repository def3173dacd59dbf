#pragma once
#include <QString>

// The database files of one installation, below the program folder:
// data/qxd_jxc0.db (base), data/qxd_jxcN.db (account set N), data/LogFile.db.
namespace qxd {

QString dataFolder(const QString& programFolder);
QString accountSetPath(const QString& programFolder, const QString& number);
QString logDatabasePath(const QString& programFolder);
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
