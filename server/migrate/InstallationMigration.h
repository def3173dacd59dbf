#pragma once
#include "server/backup/BackupProgress.h"
#include "server/engine/DataFolder.h"
#include "server/migrate/TableTransfer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qxd {

// Moving a whole installation to another program folder whose databases may be
// on the other backend (SQLite files ⇄ a PostgreSQL server): every database
// (the base, every account set that exists, the log), every row of every table
// the schema declares, the tables' own key counters, the document store
// QXDFile/ and ServerIP.ini's settings other than [database]. The target
// databases are made from the one schema, as qxd-initdb makes them.
//
// Nothing is written unless every check passes first: no server runs on
// either folder, the source is an installation, and the target holds no data
// (no database of its names, no files in data/ or QXDFile/). Each table is
// copied in one transaction; a failure or a cancel removes what was made.
// At the end both sides are compared table by table.

struct MigrationOptions {
    QString from; // program folders
    QString to;
    // The target's PostgreSQL server, written into its ServerIP.ini once the
    // checks pass; without it the target's own settings decide.
    std::optional<DatabaseBackend> targetBackend;
};

// One table (or the document store) on both sides.
struct TableCheck {
    QString database; // the source database as a person reads it
    QString table;
    TableSum source;
    TableSum target;
    bool matches() const { return source == target; }
};

struct MigrationResult {
    int databases = 0;
    qint64 rows = 0;
    int documents = 0;
    QList<TableCheck> checks;
    // The target's databases as a person reads them, for a copy that stays
    // although its check failed: what to remove before trying again.
    QStringList targetDatabases;
    // What a failure left in the target and could not remove; to be removed by hand.
    QStringList leftovers;
};

// A new account-set database `to` with the schema and every row of `from`
// (the base or another set), also while other sessions use `from`: on
// PostgreSQL a database that is in use cannot serve as the template of a copy.
// Nothing is left behind when it fails.
bool copyAccountDatabase(const QString& from, const QString& to, QString* error);

// False with *error when the migration failed or a check does not match
// (result->checks then says which).
bool migrateInstallation(
    const MigrationOptions& options, const BackupProgress& progress, MigrationResult* result, QString* error);

// Compares two installations: row count and sum of every table of every
// database of `from` with the same database of `to`, and the document stores.
// False with *error only when they cannot be read; mismatches are in *checks.
bool verifyInstallations(const QString& from, const QString& to, const BackupProgress& progress,
    QList<TableCheck>* checks, QString* error);

} // namespace qxd
