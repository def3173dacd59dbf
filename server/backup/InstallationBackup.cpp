/*
 * Backs up a program folder in two halves. installationFiles lists the sources: SQLite databases,
 * PostgreSQL databases by location, documents and the settings file. writeBackup copies each
 * source into a hidden staging folder beside the archive, using snapshotDatabase for SQLite,
 * dumpDatabase for PostgreSQL and copyFile for the rest, and records the SHA-256 of each copy in a
 * manifest. libzip then archives the staged copies. Progress runs from 0 to 0.5 by bytes while
 * copying and from 0.5 to 1 during zip_close, through the ArchiveProgress callbacks.
 */
#include "server/backup/InstallationBackup.h"

#include "server/backup/BackupManifest.h"
#include "server/backup/DatabaseSnapshot.h"
#include "server/backup/PostgresDump.h"
#include "server/backup/ZipArchive.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace qxd {

namespace {

// One source of the backup. size is taken when the files are listed and only weights the progress
// fraction; for PostgreSQL, path is a database location and size is the server's byte count.
struct SourceFile {
    QString entry; // name in the archive
    QString path; // live file
    qint64 size = 0;
};

// The files of an installation: the databases first, then the document store
// and the settings file, each in name order. A database on PostgreSQL is
// listed by its location, and its size is the server's.
bool installationFiles(const QString& programFolder, QList<SourceFile>* files, QString* error)
{
    const QDir root(programFolder);
    // A backend that cannot be read from the settings stops the listing before any file is looked
    // at.
    const DatabaseBackend backend = databaseBackend(programFolder);
    if (!backend.error.isEmpty()) {
        *error = backend.error;
        return false;
    }
    // Only a SQLite installation must have its base database as a file; on PostgreSQL the base
    // database is looked for on the server instead.
    if (!backend.postgres && !QFileInfo::exists(root.filePath(backupEntry::baseDatabase))) {
        *error = QStringLiteral("%1 不是程序文件夹：没有 %2").arg(programFolder, backupEntry::baseDatabase);
        return false;
    }
    const QDir data(root.filePath(QStringLiteral("data")));
    // These are listed on either backend, so on PostgreSQL any *.db files in data/ are copied as
    // well as the dumps.
    const QFileInfoList databases = data.entryInfoList({ QStringLiteral("*.db") }, QDir::Files, QDir::Name);
    for (const QFileInfo& info : databases)
        files->append({ backupEntry::dataFolder + info.fileName(), info.absoluteFilePath(), info.size() });
    if (backend.postgres) {
        if (const QString missing = postgresProgramsMissing(); !missing.isEmpty()) {
            *error = missing;
            return false;
        }
        QList<PostgresDatabase> onServer;
        if (!postgresDatabases(backend, &onServer, error))
            return false;
        // Only the first entry is compared with "jxc0", so the base database is expected at the
        // head of the list; an empty list means the prefix has nothing on the server.
        if (onServer.isEmpty() || onServer.first().ending != QLatin1String("jxc0")) {
            *error = QStringLiteral("%1 不是程序文件夹：PostgreSQL 服务器上没有它的基础数据库 %2_jxc0")
                         .arg(programFolder, backend.prefix);
            return false;
        }
        for (const PostgresDatabase& database : std::as_const(onServer))
            files->append({ backupEntry::postgresDump(database.ending),
                postgresDatabasePath(backend, database.ending), database.bytes });
    }

    const QDir store(root.filePath(QStringLiteral("QXDFile")));
    QList<SourceFile> documents;
    // Walks every subfolder, takes hidden files and skips symlinks; the iteration order is not
    // defined, hence the sort below.
    QDirIterator it(
        store.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Unfinished uploads (".upload-….part") are no documents yet.
        if (info.fileName().startsWith(u'.') && info.fileName().endsWith(QLatin1String(".part")))
            continue;
        // The entry is the document folder prefix plus the path below QXDFile, so QXDFile/a/b.pdf
        // becomes documentFolder + "a/b.pdf".
        documents.append({ backupEntry::documentFolder + store.relativeFilePath(info.absoluteFilePath()),
            info.absoluteFilePath(), info.size() });
    }
    // Sorting by entry keeps the archive and manifest order the same from run to run.
    std::sort(documents.begin(), documents.end(),
        [](const SourceFile& a, const SourceFile& b) { return a.entry < b.entry; });
    *files += documents;

    // The settings file is optional; isFile also passes over a directory of that name.
    const QFileInfo settings(root.filePath(backupEntry::settings));
    if (settings.isFile())
        files->append({ backupEntry::settings, settings.absoluteFilePath(), settings.size() });
    return true;
}

// Copies a plain file in chunks; onChunk(bytesDone) returning false cancels.
bool copyFile(
    const QString& from, const QString& to, const std::function<bool(qint64)>& onChunk, QString* error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1：%2").arg(from, in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入 %1：%2").arg(to, out.errorString());
        return false;
    }
    QByteArray chunk;
    qint64 done = 0;
    // Reads 1 MiB at a time. An empty read means either the end or an error; the check after the
    // loop tells them apart.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("无法写入 %1：%2").arg(to, out.errorString());
            return false;
        }
        done += chunk.size();
        // A cancel can leave a partial copy; it lies in the staging folder, which is removed with
        // its contents.
        if (!onChunk(done)) {
            *error = backupCancelledText();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取 %1：%2").arg(from, in.errorString());
        return false;
    }
    return true;
}

// libzip's progress and cancel callbacks during zip_close, passed on to the caller.
struct ArchiveProgress {
    // The caller's progress function, which may be empty; onArchiveCancel checks it before
    // calling.
    const BackupProgress* progress;
    double fraction = 0;
    bool cancelled = false;
};

// libzip calls this during zip_close with a fraction from 0 to 1. It only stores the value;
// reporting happens in the cancel callback.
void onArchiveProgress(zip_t*, double fraction, void* state)
{
    static_cast<ArchiveProgress*>(state)->fraction = fraction;
}

int onArchiveCancel(zip_t*, void* state)
{
    auto* s = static_cast<ArchiveProgress*>(state);
    // Maps the archiving fraction onto the second half, so 0.5 of the archive reports 0.75.
    // Returning 1 makes libzip abort zip_close.
    if (*s->progress && !(*s->progress)(0.5 + s->fraction / 2, QStringLiteral("写入备份文件")))
        s->cancelled = true;
    return s->cancelled ? 1 : 0;
}

bool addFile(zip_t* zip, const QString& entry, const QString& path, QString* error)
{
    // Start 0 and length -1 take the whole file. libzip reads the file only when the archive is
    // closed, so the staged copy must still exist then.
    zip_source_t* source = zip_source_file(zip, path.toUtf8().constData(), 0, -1);
    if (source
        && zip_file_add(zip, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0)
        return true;
    // When zip_file_add fails, the source is still owned here and has to be freed.
    if (source)
        zip_source_free(source);
    *error = QStringLiteral("无法把 %1 放入备份：%2").arg(entry, QString::fromUtf8(zip_strerror(zip)));
    return false;
}

// Flushes the finished archive to the disk: a backup is for the day the disk fails.
void syncToDisk(const QString& path)
{
    QFile file(path);
    // The fsync result is not checked; a file that cannot be opened is passed over.
    if (file.open(QIODevice::ReadOnly))
        ::fsync(file.handle());
}

} // namespace

bool writeBackup(const QString& programFolder, const QString& archivePath, const BackupProgress& progress,
    QString* error, BackupSummary* summary, int pagesPerStep)
{
    // An empty progress function counts as "keep going".
    const auto report
        = [&](double fraction, const QString& step) { return !progress || progress(fraction, step); };
    QList<SourceFile> files;
    if (!installationFiles(programFolder, &files, error))
        return false;
    // Every name is checked before anything is copied, so a bad name fails with no work done.
    for (const SourceFile& file : files) {
        if (!backupEntry::isAllowed(file.entry)) {
            *error = QStringLiteral("文件名 %1 不能放入备份（含有控制字符），请改名后再备份").arg(file.path);
            return false;
        }
    }
    const QFileInfo archive(archivePath);
    QTemporaryDir staging(archive.absolutePath() + QStringLiteral("/.qxd-backup-XXXXXX"));
    if (!staging.isValid()) {
        *error = QStringLiteral("无法在 %1 中写入：%2").arg(archive.absolutePath(), staging.errorString());
        return false;
    }

    // 1. A consistent copy of every file in the temporary folder, with its sum.
    qint64 totalBytes = 1;
    // Starting at 1 keeps every fraction below a division by zero when all sizes are 0.
    for (const SourceFile& file : files)
        totalBytes += file.size;
    qint64 bytesDone = 0;
    BackupSums sums;
    BackupSummary counted;
    for (const SourceFile& file : files) {
        // The staged copy sits at the entry's relative path, with its subfolders created first.
        const QString copy = staging.filePath(file.entry);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        const bool onPostgres = backupEntry::isPostgresDump(file.entry);
        const QString step = onPostgres
            ? QStringLiteral("导出数据库 %1").arg(JetDatabase::displayName(file.path))
            : QStringLiteral("复制 %1").arg(file.entry);
        // Reported before each file at the share of bytes already copied; a false return cancels
        // before the file is touched.
        if (!report(0.5 * bytesDone / totalBytes, step)) {
            *error = backupCancelledText();
            return false;
        }
        // A file removed since the listing (an account set deleted, a document
        // replaced) is no longer part of the installation. (A database on
        // PostgreSQL is not passed over: a server that cannot be reached would
        // look the same.)
        if (!onPostgres && !QFileInfo::exists(file.path))
            continue;
        bool copied;
        if (onPostgres) {
            // pg_dump reads one snapshot of the database; its size is known only at the end.
            copied = dumpDatabase(
                file.path, copy, [&] { return report(0.5 * bytesDone / totalBytes, step); }, error);
            ++counted.databases;
        } else if (backupEntry::isDatabase(file.entry)) {
            // The staged copy is made with the engine's functions registered, so the integrity
            // check of a restored database can read its date indexes.
            copied = snapshotDatabase(
                file.path, copy,
                [&](int pagesDone, int pagesTotal) {
                    // Worked example: a 10 MB database with 40 of 100 pages done, 30 MB already
                    // copied and 100 MB in total reports 0.5 × (30 + 4) / 100 = 0.17.
                    const double part = pagesTotal > 0 ? double(pagesDone) / pagesTotal : 0;
                    return report(0.5 * (bytesDone + part * file.size) / totalBytes, step);
                },
                error, pagesPerStep);
            ++counted.databases;
        } else {
            copied = copyFile(
                file.path, copy,
                [&](qint64 done) {
                    // min caps a file that grew since the listing at its listed size, so the
                    // fraction never passes this file's share.
                    return report(0.5 * (bytesDone + std::min(done, file.size)) / totalBytes, step);
                },
                error);
            if (file.entry.startsWith(backupEntry::documentFolder))
                ++counted.documents;
        }
        if (!copied)
            return false;
        // bytesDone advances by the listed size, not the copied one, so the first half ends at
        // exactly 0.5 of the listed total.
        bytesDone += file.size;
        QFile staged(copy);
        // The sum is taken of the staged copy, not the live file, so the manifest matches what is
        // archived; an empty result counts as a read failure.
        const QByteArray sum = staged.open(QIODevice::ReadOnly) ? sha256Hex(&staged) : QByteArray();
        if (sum.isEmpty()) {
            *error = QStringLiteral("无法读取 %1：%2").arg(copy, staged.errorString());
            return false;
        }
        // Files skipped as removed get no sum, and since the archive is built from sums, they are
        // absent from it as well.
        sums.insert(file.entry, sum);
    }
    QFile manifest(staging.filePath(backupEntry::manifest));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(formatManifest(sums)) < 0
        || !manifest.flush()) {
        *error = QStringLiteral("无法写入 %1：%2").arg(manifest.fileName(), manifest.errorString());
        return false;
    }
    // Closed so that the manifest's bytes are on disk before libzip reads the file at close.
    manifest.close();

    // 2. The archive, written beside its final name by libzip and renamed into place.
    ZipArchive zip;
    // staging is declared before zip, so the staged files outlive the archive object that reads
    // them when it closes.
    if (!zip.open(archive.absoluteFilePath(), ZIP_CREATE | ZIP_TRUNCATE, error))
        return false;
    // The return value is ignored; the entry exists only so that an empty store is recreated as a
    // folder.
    zip_dir_add(zip.get(), "QXDFile", ZIP_FL_ENC_UTF_8); // an empty store comes back empty
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (!addFile(zip.get(), it.key(), staging.filePath(it.key()), error))
            return false;
    if (!addFile(zip.get(), backupEntry::manifest, manifest.fileName(), error))
        return false;
    // Truncated so its byte length fits the 16-bit length of a zip archive comment.
    const QByteArray comment = QStringLiteral("Varnok CRM backup of %1, %2")
                                   .arg(programFolder, QDateTime::currentDateTime().toString(Qt::ISODate))
                                   .toUtf8()
                                   .left(60000);
    zip_set_archive_comment(zip.get(), comment.constData(), zip_uint16_t(comment.size()));
    ArchiveProgress archiving { &progress };
    // With precision 0.001 the progress callback fires each time archiving advances by at least
    // 0.1%.
    zip_register_progress_callback_with_state(zip.get(), 0.001, onArchiveProgress, nullptr, &archiving);
    zip_register_cancel_callback_with_state(zip.get(), onArchiveCancel, nullptr, &archiving);
    if (!zip.close(error)) {
        // Tells a cancel from any other failure of zip_close and replaces libzip's message with
        // the cancel text.
        if (archiving.cancelled)
            *error = backupCancelledText();
        return false;
    }
    // Synced after the close, once the final file is in place.
    syncToDisk(archive.absoluteFilePath());
    // The return value is ignored: the archive is already complete.
    report(1, QStringLiteral("备份完成"));
    // summary is written only on success; a failure leaves it unchanged.
    if (summary)
        *summary = counted;
    return true;
}

} // namespace qxd
