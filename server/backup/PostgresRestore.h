#pragma once
#include "server/backup/BackupProgress.h"
#include "server/engine/DataFolder.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qxd {

// Puts the databases of an unpacked backup onto the PostgreSQL server of an
// installation without touching the databases it has until all of them are
// restored: each dump goes into a new database of a temporary name
// (PREFIX_newTAG_jxc1) first; only then are the present databases renamed
// aside (PREFIX_oldTAG_jxc1) and the new ones renamed into place. What is not
// committed is undone when the object ends (renames reversed, restored
// databases dropped); after commit() the databases set aside are dropped.
class PostgresRestore {
public:
    explicit PostgresRestore(const DatabaseBackend& backend);
    ~PostgresRestore();
    PostgresRestore(const PostgresRestore&) = delete;
    PostgresRestore& operator=(const PostgresRestore&) = delete;

    // Restores every dump postgresql/<ending>.dump below `unpacked`.
    bool stage(const QString& unpacked, const BackupProgress& progress, QString* error);
    // The installation's present databases aside (refused, unless `replace`,
    // when it has some), the restored ones in their place.
    bool swapIn(bool replace, QString* error);
    void commit();
    // Undoes what was done; false with *error when a database could not get its old name back.
    bool rollBack(QString* error);

private:
    QString location(const QString& ending) const { return postgresDatabasePath(m_backend, ending); }
    QString staged(const QString& ending) const;
    QString setAside(const QString& ending) const;
    bool rename(const QString& fromEnding, const QString& toEnding, QString* error);

    DatabaseBackend m_backend;
    QString m_tag;
    QStringList m_staged; // endings restored under their temporary names
    QStringList m_aside; // endings of the present databases, once renamed aside
    QList<QPair<QString, QString>> m_renames; // done, as (from, to) endings
    bool m_committed = false;
};

} // namespace qxd
