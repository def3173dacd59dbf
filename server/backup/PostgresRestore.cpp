/*
 * Restores a backup's PostgreSQL dumps into an installation in two phases, so its present
 * databases stay untouched until every dump has been read. stage() creates each database under a
 * temporary name built by staged() and fills it with restoreDump(). swapIn() then moves the
 * present databases to names built by setAside() and the staged ones to their final names. Every
 * rename that succeeds is recorded in m_renames. The expected order is stage(), swapIn(),
 * commit(). Without commit() the destructor undoes everything; after it, the destructor drops the
 * set-aside databases.
 */
#include "server/backup/PostgresRestore.h"

#include "server/backup/BackupManifest.h"
#include "server/backup/PostgresDump.h"
#include "server/engine/PgEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qxd {

// sizeof letters counts the terminating NUL, so bounded(36) picks an index from 0 to 35 and never
// the NUL.
PostgresRestore::PostgresRestore(const DatabaseBackend& backend)
    : m_backend(backend)
{
    // Four letters or digits: the temporary names of two restores do not meet.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 4; ++i)
        m_tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
}

// Errors are ignored here because a destructor cannot report them; when the object is uncommitted,
// rollBack() also drops the staged databases.
PostgresRestore::~PostgresRestore()
{
    QString ignored;
    if (!m_committed) {
        rollBack(&ignored);
        return;
    }
    for (const QString& ending : std::as_const(m_aside))
        PgEngine::dropDatabase(location(setAside(ending)), &ignored);
}

// With tag "a1b2" and ending "jxc1" this gives "newa1b2_jxc1", which location() then turns into a
// database path.
QString PostgresRestore::staged(const QString& ending) const
{
    return QStringLiteral("new%1_%2").arg(m_tag, ending);
}

QString PostgresRestore::setAside(const QString& ending) const
{
    return QStringLiteral("old%1_%2").arg(m_tag, ending);
}

bool PostgresRestore::stage(const QString& unpacked, const BackupProgress& progress, QString* error)
{
    const QDir folder(QDir(unpacked).filePath(backupEntry::postgresFolder));
    const QFileInfoList dumps = folder.entryInfoList({ QStringLiteral("*.dump") }, QDir::Files, QDir::Name);
    // Starting at 1 keeps the division in keepGoing defined when there are no dumps. With dumps of
    // 300 and 700 bytes the total is 1001, and the second dump reports 300/1001 ≈ 0.30.
    qint64 totalBytes = 1;
    for (const QFileInfo& dump : dumps)
        totalBytes += dump.size();
    qint64 bytesDone = 0;
    for (const QFileInfo& dump : dumps) {
        const QString ending = backupEntry::postgresDumpEnding(backupEntry::postgresFolder + dump.fileName());
        // Files whose names postgresDumpEnding() does not accept are skipped and add nothing to
        // bytesDone.
        if (ending.isEmpty())
            continue;
        const QString step = QStringLiteral("恢复数据库 %1_%2").arg(m_backend.prefix, ending);
        // bytesDone does not change while one dump is restored, so every poll from restoreDump
        // reports the same fraction for that dump.
        const auto keepGoing = [&] { return !progress || progress(double(bytesDone) / totalBytes, step); };
        if (!keepGoing()) {
            *error = backupCancelledText();
            return false;
        }
        const QString target = location(staged(ending));
        if (!PgEngine::createEmptyDatabase(target, error))
            return false;
        // The ending is recorded before the restore runs, so a half-filled database is also
        // dropped by rollBack().
        m_staged << ending;
        if (!restoreDump(dump.absoluteFilePath(), target, keepGoing, error)) {
            // The cancel text is passed on unchanged so callers can still compare it with
            // backupCancelledText().
            if (*error != backupCancelledText())
                *error = QStringLiteral("无法恢复数据库 %1_%2：%3").arg(m_backend.prefix, ending, *error);
            return false;
        }
        bytesDone += dump.size();
    }
    return true;
}

bool PostgresRestore::rename(const QString& fromEnding, const QString& toEnding, QString* error)
{
    if (!PgEngine::renameDatabase(location(fromEnding), m_backend.prefix + u'_' + toEnding, error))
        return false;
    // A rename is recorded only when it succeeds, so rollBack() reverses exactly what happened.
    m_renames.append({ fromEnding, toEnding });
    return true;
}

bool PostgresRestore::rollBack(QString* error)
{
    QStringList stuck;
    while (!m_renames.isEmpty()) {
        // Renames are undone newest first. The staged database must leave the final name before
        // the set-aside one can take that name back.
        const auto [from, to] = m_renames.takeLast();
        QString message;
        if (!PgEngine::renameDatabase(location(to), m_backend.prefix + u'_' + from, &message))
            stuck << message;
    }
    // These databases have their old names again, so the destructor must not drop them.
    m_aside.clear();
    // Under their temporary names again (or never renamed): the restored databases go.
    QString ignored;
    for (const QString& ending : std::as_const(m_staged))
        PgEngine::dropDatabase(location(staged(ending)), &ignored, true);
    m_staged.clear();
    // Failed drops do not count here; only a database stuck under a different name makes this
    // false.
    if (stuck.isEmpty())
        return true;
    *error = QStringLiteral("无法把数据库改回原来的名字（前缀 %1，带 old%2 的是原来的数据库）：%3")
                 .arg(m_backend.prefix, m_tag, stuck.join(QStringLiteral("；")));
    return false;
}

bool PostgresRestore::swapIn(bool replace, QString* error)
{
    QList<PostgresDatabase> present;
    if (!postgresDatabases(m_backend, &present, error))
        return false;
    // Made meanwhile (the check before the restore found none).
    if (!replace && !present.isEmpty()) {
        *error = QStringLiteral(
            "PostgreSQL 服务器上已有前缀为 %1 的数据库，没有改动；要用备份替换它们，请加 --force")
                     .arg(m_backend.prefix);
        return false;
    }
    // Every present database is moved aside before any staged one is renamed, so no final name is
    // still taken.
    for (const PostgresDatabase& database : std::as_const(present)) {
        if (!rename(database.ending, setAside(database.ending), error))
            return false;
        m_aside << database.ending;
    }
    for (const QString& ending : std::as_const(m_staged))
        if (!rename(staged(ending), ending, error))
            return false;
    return true;
}

void PostgresRestore::commit()
{
    // Only the flag is set here; the set-aside databases are dropped when the object is destroyed.
    m_committed = true;
}

} // namespace qxd
