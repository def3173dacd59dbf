/*
 * Moves a whole program folder, meaning its account-set and log databases, its QXDFile document
 * store and its ServerIP.ini settings, into an empty target folder, which may use another database
 * backend. migrateInstallation works in three stages: every check and a row count of each source
 * table come first, then the copy, in which each database, file and folder made is recorded in a
 * Made so that a failure can remove it again, and finally verifyInstallations compares per-table
 * sums of both sides. Progress runs from 0 to 0.85 while rows are copied, reaches 0.85 for the
 * documents, and runs from 0.9 to 1 during verification. Server instance locks on both folders are
 * taken before anything is read.
 */
#include "server/migrate/InstallationMigration.h"

#include "server/engine/JetDatabase.h"
#include "server/engine/PgEngine.h"

#include "common/core/SingleInstance.h"
#include "common/net/ServerIni.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace qxd {

namespace {

const QString kDocumentFolder = QStringLiteral("QXDFile");
const QString kSettingsFile = QStringLiteral("ServerIP.ini");

// One database of the source and where it goes.
struct DatabasePair {
    QString from;
    QString to;
    DatabaseKind kind = DatabaseKind::Account;
};

// A PostgreSQL location is shown by its database display name; a file is shown by its file name
// alone.
QString shortName(const QString& location)
{
    return isPostgresLocation(location) ? JetDatabase::displayName(location) : QFileInfo(location).fileName();
}

// Cleaning makes "a/../b" and "b" the same absolute path, so the same-folder test in
// migrateInstallation can compare the strings.
QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The source's databases (the base first, the account sets, the log) and
// their places in the target.
bool pairDatabases(const QString& from, const DatabaseBackend& fromBackend, const QString& to,
    const DatabaseBackend& toBackend, QList<DatabasePair>* pairs, QString* error)
{
    // An error already recorded while reading either folder's backend settings stops the pairing,
    // prefixed with that folder.
    for (const DatabaseBackend* backend : { &fromBackend, &toBackend }) {
        if (!backend->error.isEmpty()) {
            *error = QStringLiteral("%1：%2").arg(backend == &fromBackend ? from : to, backend->error);
            return false;
        }
    }
    QList<int> numbers;
    if (!existingAccountSets(fromBackend, from, &numbers, error))
        return false;
    // Account set 0 is the base database; without it the source is refused as no program folder.
    if (!numbers.contains(0)) {
        *error = QStringLiteral("%1 不是程序文件夹：没有基础数据库 %2")
                     .arg(from, shortName(accountSetPath(fromBackend, from, QStringLiteral("0"))));
        return false;
    }
    pairs->clear();
    // Each source account-set number maps to the same number under the target backend, so set 3
    // goes to set 3.
    for (const int n : numbers)
        pairs->append({ accountSetPath(fromBackend, from, QString::number(n)),
            accountSetPath(toBackend, to, QString::number(n)), DatabaseKind::Account });
    const QString log = logDatabasePath(fromBackend, from);
    // The log database is optional and is paired only when the source has one.
    if (JetDatabase::exists(log))
        pairs->append({ log, logDatabasePath(toBackend, to), DatabaseKind::Log });
    return true;
}

// The files of the document store, relative to it, in name order. Links are
// no documents: the store never follows them.
QStringList documentFiles(const QString& programFolder)
{
    const QDir store(QDir(programFolder).filePath(kDocumentFolder));
    QStringList files;
    QDirIterator it(
        store.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << store.relativeFilePath(it.next());
    // Sorting makes the document sum independent of the order in which the file system lists
    // entries.
    files.sort();
    return files;
}

bool fileSha256(const QString& path, QByteArray* sum)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Either a file that cannot be opened or a failed read reports failure, and the sum is then
    // left untouched.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return false;
    *sum = hash.result();
    return true;
}

// The document store as one "table": its files and a sum over their names and contents.
bool sumDocuments(const QString& programFolder, TableSum* sum, QString* error)
{
    const QDir store(QDir(programFolder).filePath(kDocumentFolder));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList files = documentFiles(programFolder);
    for (const QString& name : files) {
        QByteArray content;
        if (!fileSha256(store.filePath(name), &content)) {
            *error = QStringLiteral("无法读取 %1").arg(store.filePath(name));
            return false;
        }
        // The NUL byte ends each name before its 32-byte digest, so a name and its content can
        // never run together into another pair.
        hash.addData(name.toUtf8() + '\0' + content);
    }
    *sum = { files.size(), hash.result().toHex() };
    return true;
}

bool isEmptyFolder(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// What the target holds already: a database of its names, files in data/ or QXDFile/.
bool targetData(const QString& to, const DatabaseBackend& toBackend, const QList<DatabasePair>& pairs,
    QStringList* found, QString* error)
{
    // The target counts as taken if it holds any database the migration would create, or any other
    // account set, or any entry at all in data/ or QXDFile/; the contains test keeps a name from
    // being listed twice.
    for (const DatabasePair& pair : pairs)
        if (JetDatabase::exists(pair.to))
            *found << shortName(pair.to);
    QList<int> numbers;
    if (!existingAccountSets(toBackend, to, &numbers, error))
        return false;
    for (const int n : numbers) {
        const QString name = shortName(accountSetPath(toBackend, to, QString::number(n)));
        if (!found->contains(name))
            *found << name;
    }
    if (!isEmptyFolder(dataFolder(to)))
        *found << QStringLiteral("data/");
    if (!isEmptyFolder(QDir(to).filePath(kDocumentFolder)))
        *found << kDocumentFolder + u'/';
    return true;
}

// What a migration made in the target, removed again when it fails.
class Made {
public:
    QStringList databases;
    QStringList files;
    QStringList folders; // made, removed again when empty

    // Returns what could not be removed. Databases are dropped and files are deleted only when
    // they still exist; folders are tried newest first, so a subfolder goes before the folder it
    // was made in, and rmdir simply leaves any folder that is not empty.
    QStringList remove() const
    {
        QStringList left;
        for (const QString& database : databases) {
            QString error;
            if (!JetDatabase::dropDatabase(database, &error))
                left << QStringLiteral("%1（%2）").arg(JetDatabase::displayName(database), error);
        }
        for (const QString& file : files)
            if (QFileInfo::exists(file) && !QFile::remove(file))
                left << file;
        // A folder that holds more (the settings written for PostgreSQL) stays.
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QDir().rmdir(*it);
        return left;
    }
};

bool makeFolder(const QString& path, Made* made, QString* error)
{
    // A folder that already exists is not recorded, so undoing a migration never removes something
    // it did not make.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(path);
        return false;
    }
    made->folders << path;
    return true;
}

bool copyDocuments(const QString& from, const QString& to, Made* made, int* count, QString* error)
{
    const QDir source(QDir(from).filePath(kDocumentFolder));
    const QDir target(QDir(to).filePath(kDocumentFolder));
    *count = 0;
    // The target store was checked to be empty, and QFile::copy does not overwrite, so an existing
    // file makes the copy fail rather than be replaced.
    for (const QString& name : documentFiles(from)) {
        const QString path = target.filePath(name);
        if (!makeFolder(QFileInfo(path).absolutePath(), made, error))
            return false;
        if (!QFile::copy(source.filePath(name), path)) {
            *error = QStringLiteral("无法把 %1 复制到 %2").arg(source.filePath(name), path);
            return false;
        }
        // A file is recorded only once copied, so undo never deletes a file that was not written.
        made->files << path;
        ++*count;
    }
    return true;
}

// ServerIP.ini's settings except [database], which names the source's
// databases; a setting the target's file has already stays as it is there.
bool copySettings(const QString& from, const QString& to, Made* made, QString* error)
{
    const QString sourcePath = QDir(from).filePath(kSettingsFile);
    if (!QFileInfo::exists(sourcePath))
        return true;
    const QString targetPath = QDir(to).filePath(kSettingsFile);
    // The settings file is recorded for removal only if this call creates it.
    if (!QFileInfo::exists(targetPath))
        made->files << targetPath;
    QSettings source(sourcePath, QSettings::IniFormat);
    ServerIni target(targetPath);
    for (const QString& group : source.childGroups()) {
        if (group.compare(QLatin1String("database"), Qt::CaseInsensitive) == 0)
            continue;
        source.beginGroup(group);
        for (const QString& key : source.childKeys())
            if (!target.contains(group, key))
                target.setValue(group, key, source.value(key).toString());
        source.endGroup();
    }
    if (target.sync())
        return true;
    *error = QStringLiteral("无法写入 %1").arg(targetPath);
    return false;
}

// Rows per table of every source database, read before anything is written,
// so that a source that cannot be read stops the migration at the start.
bool countRows(const QList<DatabasePair>& pairs, QList<QList<qint64>>* counts, qint64* total, QString* error)
{
    *total = 0;
    // counts holds one list per pair, in the order of tablesOf, so copyDatabases can index it as
    // counts[d][t].
    for (const DatabasePair& pair : pairs) {
        JetDatabase db;
        if (!db.open(pair.from)) {
            *error = db.errorString();
            return false;
        }
        QList<qint64> perTable;
        for (const TableLayout& table : tablesOf(pair.kind)) {
            RowSet rows;
            if (!db.query(QStringLiteral("select count(*) from ") + table.name, rows)
                || rows.rows.isEmpty()) {
                *error = QStringLiteral("%1：无法读取表 %2：%3")
                             .arg(shortName(pair.from), table.name, db.errorString());
                return false;
            }
            perTable << rows.rows.first().first().toLongLong();
            *total += perTable.last();
        }
        counts->append(perTable);
    }
    return true;
}

// The key counter of a table with an INTEGER PRIMARY KEY: past every key the
// source used, also those of rows deleted since.
bool carryCounter(JetDatabase& from, JetDatabase& to, const TableLayout& table, QString* error)
{
    // The new counter is the larger of the source's counter and its largest key. With counter 10
    // and largest key 7, after rows 8 to 10 were deleted, it is 10; an empty table gives a largest
    // key of 0.
    qint64 mark = 0;
    RowSet rows;
    if (!from.autoNumberCounter(table.name, table.autoNumber, &mark)
        || !from.query(QStringLiteral("select max(%1) from %2").arg(table.autoNumber, table.name), rows)) {
        *error = QStringLiteral("%1：无法读取表 %2 的编号：%3")
                     .arg(shortName(from.path()), table.name, from.errorString());
        return false;
    }
    const qint64 largest = rows.rows.isEmpty() ? 0 : rows.rows.first().first().toLongLong();
    if (to.setAutoNumberCounter(table.name, table.autoNumber, std::max(mark, largest)))
        return true;
    *error = QStringLiteral("%1：无法设置表 %2 的编号：%3")
                 .arg(shortName(to.path()), table.name, to.errorString());
    return false;
}

bool copyDatabases(const QList<DatabasePair>& pairs, const QList<QList<qint64>>& counts, qint64 totalRows,
    const BackupProgress& progress, Made* made, MigrationResult* result, QString* error)
{
    qint64 rowsBefore = 0;
    for (qsizetype d = 0; d < pairs.size(); ++d) {
        const DatabasePair& pair = pairs[d];
        const QStringList scripts
            = pair.kind == DatabaseKind::Log ? logDatabaseScripts() : accountDatabaseScripts();
        // Each database is recorded in made right after creation, before any open or copy can
        // fail, so that undo drops it.
        if (!createDatabase(pair.to, scripts, {}, error))
            return false;
        made->databases << pair.to;
        JetDatabase from, to;
        if (!from.open(pair.from) || !to.open(pair.to)) {
            *error = from.isOpen() ? to.errorString() : from.errorString();
            return false;
        }
        const QList<TableLayout> tables = tablesOf(pair.kind);
        for (qsizetype t = 0; t < tables.size(); ++t) {
            const QString step = QStringLiteral("复制 %1：%2（%3 行）")
                                     .arg(shortName(pair.from), tables[t].name)
                                     .arg(counts[d][t]);
            // With totalRows 1000, 400 rows copied before and 100 rows done, this reports 0.85 ×
            // 500 / 1000 = 0.425; the floor of 1 keeps a migration with no rows from dividing by
            // zero. A false return from progress cancels the copy.
            const auto onRows = [&](qint64 done) {
                return !progress
                    || progress(0.85 * (rowsBefore + done) / std::max<qint64>(totalRows, 1), step);
            };
            if (!onRows(0)) {
                *error = backupCancelledText();
                return false;
            }
            if (!copyTable(from, to, tables[t], onRows, error))
                return false;
            if (!tables[t].autoNumber.isEmpty() && !carryCounter(from, to, tables[t], error))
                return false;
            // Progress advances by the rows counted beforehand, and result->rows is the sum of
            // those counts.
            rowsBefore += counts[d][t];
        }
        ++result->databases;
    }
    result->rows = rowsBefore;
    return true;
}

} // namespace

// Copies a single account database into a newly created one; if copying fails the target is
// dropped again, and any error from dropping it is ignored.
bool copyAccountDatabase(const QString& from, const QString& to, QString* error)
{
    if (!createDatabase(to, accountDatabaseScripts(), {}, error))
        return false;
    const auto copied = [&] {
        JetDatabase source, target;
        if (!source.open(from) || !target.open(to)) {
            *error = source.isOpen() ? target.errorString() : source.errorString();
            return false;
        }
        for (const TableLayout& table : tablesOf(DatabaseKind::Account))
            if (!copyTable(source, target, table, {}, error)
                || (!table.autoNumber.isEmpty() && !carryCounter(source, target, table, error)))
                return false;
        return true;
    };
    if (copied())
        return true;
    QString ignored;
    JetDatabase::dropDatabase(to, &ignored);
    return false;
}

bool verifyInstallations(const QString& from, const QString& to, const BackupProgress& progress,
    QList<TableCheck>* checks, QString* error)
{
    checks->clear();
    QList<DatabasePair> pairs;
    // The backends are read from the folders' own settings, so after a migration to PostgreSQL the
    // target's written settings are what lead to its databases.
    if (!pairDatabases(from, databaseBackend(from), to, databaseBackend(to), &pairs, error))
        return false;
    int done = 0, total = 0;
    for (const DatabasePair& pair : pairs)
        total += int(tablesOf(pair.kind).size());
    for (const DatabasePair& pair : pairs) {
        JetDatabase source, target;
        if (!source.open(pair.from)) {
            *error = source.errorString();
            return false;
        }
        // A target database that cannot be opened does not stop the check; each of its tables is
        // then marked as missing.
        const bool targetOpen = target.open(pair.to);
        for (const TableLayout& table : tablesOf(pair.kind)) {
            if (progress
                && !progress(double(done++) / std::max(total, 1),
                    QStringLiteral("校验 %1：%2").arg(shortName(pair.from), table.name))) {
                *error = backupCancelledText();
                return false;
            }
            TableCheck check { shortName(pair.from), table.name, {}, {} };
            if (!sumTable(source, table, &check.source, error))
                return false;
            // A database or table missing in the target is a mismatch, not a failure.
            QString missing;
            if (!targetOpen || !sumTable(target, table, &check.target, &missing))
                check.target = { -1, {} };
            checks->append(check);
        }
    }
    TableCheck documents { kDocumentFolder + u'/', QStringLiteral("（文档）"), {}, {} };
    // The document store is compared as one more row of checks, and a document that cannot be read
    // ends verification as a failure.
    if (!sumDocuments(from, &documents.source, error) || !sumDocuments(to, &documents.target, error))
        return false;
    checks->append(documents);
    return true;
}

bool migrateInstallation(
    const MigrationOptions& options, const BackupProgress& progress, MigrationResult* result, QString* error)
{
    *result = {};
    const QString from = absoluteFolder(options.from);
    const QString to = absoluteFolder(options.to);
    // The comparison uses the cleaned absolute paths, so two spellings of one folder are caught.
    if (from == to) {
        *error = QStringLiteral("源和目标是同一个文件夹 %1").arg(from);
        return false;
    }
    if (QFileInfo(to).exists() && !QFileInfo(to).isDir()) {
        *error = QStringLiteral("%1 不是文件夹").arg(to);
        return false;
    }
    // No server may serve either folder meanwhile, nor start while this runs.
    SingleInstance sourceServer(serverMutexName(), from), targetServer(serverMutexName(), to);
    // Either lock being held by a running server stops the migration before anything is read or
    // written.
    for (auto [lock, folder] : { std::pair { &sourceServer, from }, std::pair { &targetServer, to } }) {
        if (!lock->acquire()) {
            *error = QStringLiteral("服务器正在程序文件夹 %1 上运行，请先退出服务器再迁移").arg(folder);
            return false;
        }
    }

    // 1. Every check before anything is written.
    const DatabaseBackend fromBackend = databaseBackend(from);
    // A target backend given in the options overrides whatever the target folder's settings say.
    const DatabaseBackend toBackend = options.targetBackend ? *options.targetBackend : databaseBackend(to);
    QList<DatabasePair> pairs;
    if (!pairDatabases(from, fromBackend, to, toBackend, &pairs, error))
        return false;
    QStringList present;
    if (!targetData(to, toBackend, pairs, &present, error))
        return false;
    // A target that is not empty is refused, and nothing has been written at this point.
    if (!present.isEmpty()) {
        *error = QStringLiteral("目标 %1 不是空的（已有 %2），没有改动任何东西")
                     .arg(to, present.join(QStringLiteral("、")));
        return false;
    }
    QList<QList<qint64>> counts;
    qint64 totalRows = 0;
    // The source tables are counted before writing, so an unreadable source stops the migration at
    // this point, and the counts size the progress bar.
    if (!countRows(pairs, &counts, &totalRows, error))
        return false;

    // 2. The databases, the documents and the settings; a failure removes them again.
    Made made;
    // Records what removal left behind in result->leftovers and returns false, so a failing step
    // can simply return undo().
    const auto undo = [&] {
        result->leftovers = made.remove();
        return false;
    };
    // A failure here has made nothing yet, so no undo is needed.
    if (!makeFolder(to, &made, error))
        return false;
    // The PostgreSQL settings are written before any copying, so that later verification finds the
    // target's databases through them.
    if (options.targetBackend
        && !writePostgresBackend(to, options.targetBackend->connection, options.targetBackend->prefix, error))
        return undo();
    // The data folder is needed only by the file backend, and it is recorded for removal only if
    // it did not exist before.
    if (!toBackend.postgres) {
        const bool existed = QFileInfo(dataFolder(to)).isDir();
        if (!makeDataFolder(to, error))
            return undo();
        if (!existed)
            made.folders << QDir::cleanPath(dataFolder(to));
    }
    if (!copyDatabases(pairs, counts, totalRows, progress, &made, result, error))
        return undo();
    if (progress && !progress(0.85, QStringLiteral("复制文档 %1/").arg(kDocumentFolder))) {
        *error = backupCancelledText();
        return undo();
    }
    // Documents are copied before settings, and a failure in either removes everything made so
    // far.
    if (!makeFolder(QDir(to).filePath(kDocumentFolder), &made, error)
        || !copyDocuments(from, to, &made, &result->documents, error)
        || !copySettings(from, to, &made, error))
        return undo();

    // 3. Both sides compared; the copy stays for a look when they differ.
    for (const DatabasePair& pair : pairs)
        result->targetDatabases << JetDatabase::displayName(pair.to);
    // Verification's own 0 to 1 maps onto 0.9 to 1 of the overall progress.
    const BackupProgress verifying = [&](double fraction, const QString& step) {
        return !progress || progress(0.9 + 0.1 * fraction, step);
    };
    // Once the data is copied, a failed or mismatching verification does not undo anything: the
    // copy stays so that it can be inspected.
    if (!verifyInstallations(from, to, verifying, &result->checks, error)) {
        *error = QStringLiteral("数据已复制，但校验没有完成：%1").arg(*error);
        return false;
    }
    for (const TableCheck& check : result->checks) {
        if (!check.matches()) {
            *error = QStringLiteral("校验发现不一致（见上表）");
            return false;
        }
    }
    return true;
}

} // namespace qxd
