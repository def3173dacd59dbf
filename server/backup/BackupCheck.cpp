/*
 * Verifies a backup archive in one read of its entries and can unpack it at the same time. The
 * manifest is read first; then each allowed, unique, listed entry is streamed through SHA-256 and
 * also written to disk when extracting or when it is a database. Next the manifest and the archive
 * are compared both ways and a base database is required. Last, each database that matched its sum
 * is checked as a file. The progress callback is polled before each entry and during the database
 * checks, and it can stop the work at either point.
 */
#include "server/backup/BackupCheck.h"

#include "server/backup/BackupManifest.h"
#include "server/backup/DatabaseSnapshot.h"
#include "server/backup/PostgresDump.h"
#include "server/backup/ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace qxd {

namespace {

// 64 << 20 is 67,108,864 bytes; a larger manifest is refused before its buffer is allocated.
constexpr qint64 kManifestLimit = 64 << 20;

// An entry opened for reading; closed when it goes out of scope.
struct EntryReader {
    zip_file_t* file = nullptr;
    ~EntryReader()
    {
        if (file)
            zip_fclose(file);
    }
};

// A name libzip cannot return becomes an empty string, which isAllowed later rejects.
QString entryName(zip_t* zip, zip_uint64_t index)
{
    const char* name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// Returns false only when the manifest is missing or unreadable; lines that cannot be parsed add
// problems but still return true with the sums that could be read.
bool readManifest(zip_t* zip, BackupSums* sums, QStringList* problems)
{
    const zip_int64_t index = zip_name_locate(zip, backupEntry::manifest.toUtf8().constData(), 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(zip, index, 0, &stat) != 0) {
        *problems << QStringLiteral("备份中没有清单 %1").arg(backupEntry::manifest);
        return false;
    }
    EntryReader reader { zip_fopen_index(zip, index, 0) };
    if (!reader.file || stat.size > quint64(kManifestLimit)) {
        *problems << QStringLiteral("无法读取清单 %1").arg(backupEntry::manifest);
        return false;
    }
    QByteArray text(qsizetype(stat.size), Qt::Uninitialized);
    // A short read rejects the manifest, so the uninitialized buffer is never parsed partly
    // filled.
    if (zip_fread(reader.file, text.data(), stat.size) != zip_int64_t(stat.size)) {
        *problems << QStringLiteral("无法读取清单 %1：%2")
                         .arg(backupEntry::manifest, QString::fromUtf8(zip_file_strerror(reader.file)));
        return false;
    }
    *sums = parseManifest(text, problems);
    return true;
}

} // namespace

BackupCheck checkBackup(const QString& archivePath, const BackupProgress& progress, const QString& extractTo)
{
    BackupCheck check;
    QStringList& problems = check.problems;
    ZipArchive zip;
    QString error;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening it, so a damaged
    // archive can fail here.
    if (!zip.open(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, &error)) {
        problems << error;
        return check;
    }
    BackupSums expected;
    if (!readManifest(zip.get(), &expected, &problems))
        return check;
    // Databases are checked as files: below extractTo, else in a temporary folder.
    QTemporaryDir scratch;
    // The scratch folder is removed when the function returns, so databases checked without
    // extractTo do not outlive the check.
    const QDir target(extractTo.isEmpty() ? scratch.path() : extractTo);
    if (extractTo.isEmpty() && !scratch.isValid()) {
        problems << QStringLiteral("无法创建临时文件夹：%1").arg(scratch.errorString());
        return check;
    }

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // Starting at 1 keeps the division below from dividing by zero; the skipped manifest's size is
    // also counted, so the fraction stays under 1 during the entry loop.
    quint64 totalBytes = 1;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip.get(), i, 0, &stat) == 0)
            totalBytes += stat.size;
    }
    quint64 bytesDone = 0;
    QSet<QString> seen;
    QStringList databases;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(zip.get(), i);
        // Directory entries and the manifest are skipped without entering seen; the manifest never
        // appears among the expected names, because parseManifest rejects it.
        if (name.endsWith(u'/') || name == backupEntry::manifest)
            continue;
        if (!backupEntry::isAllowed(name)) {
            problems << QStringLiteral("条目“%1”不属于程序文件夹，不会恢复").arg(name);
            continue;
        }
        // Only the first copy of a name is hashed; later copies are just reported.
        if (seen.contains(name)) {
            problems << QStringLiteral("条目 %1 出现了不止一次").arg(name);
            continue;
        }
        seen.insert(name);
        if (!expected.contains(name)) {
            problems << QStringLiteral("%1 不在清单中").arg(name);
            continue;
        }
        if (progress && !progress(double(bytesDone) / totalBytes, QStringLiteral("检查 %1").arg(name))) {
            problems << backupCancelledText();
            return check;
        }
        const bool isDatabase = backupEntry::isDatabase(name) || backupEntry::isPostgresDump(name);
        // Databases are always written out, because their integrity checks work on files; other
        // entries are written only when extracting.
        const bool keep = !extractTo.isEmpty() || isDatabase;
        QFile out(target.filePath(name));
        if (keep && (!QDir().mkpath(QFileInfo(out).absolutePath()) || !out.open(QIODevice::WriteOnly))) {
            problems << QStringLiteral("无法写入 %1：%2").arg(out.fileName(), out.errorString());
            continue;
        }
        EntryReader reader { zip_fopen_index(zip.get(), i, 0) };
        if (!reader.file) {
            problems << QStringLiteral("无法读取 %1：%2").arg(name, zip.errorString());
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        zip_int64_t n;
        bool written = true;
        // zip_fread returns 0 at the end of the entry and a negative value on a read error.
        // Hashing continues after a failed write, so the sum is still compared.
        while ((n = zip_fread(reader.file, chunk.data(), chunk.size())) > 0) {
            hash.addData(QByteArrayView(chunk.constData(), n));
            if (keep)
                written = written && out.write(chunk.constData(), n) == n;
            bytesDone += n;
        }
        // files counts every entry read, whether or not it then passed.
        ++check.files;
        // The checks run in a fixed order, read error, then sum, then write, and only a database
        // passing all three is queued for its integrity check.
        if (n < 0)
            problems << QStringLiteral("%1 已损坏：%2")
                            .arg(name, QString::fromUtf8(zip_file_strerror(reader.file)));
        else if (hash.result().toHex() != expected.value(name))
            problems << QStringLiteral("%1 的校验和与清单不符").arg(name);
        else if (keep && (!written || !out.flush()))
            problems << QStringLiteral("无法写入 %1：%2").arg(out.fileName(), out.errorString());
        else if (isDatabase)
            databases << name;
    }
    // A listed name that never passed the duplicate check above, whether absent or rejected, is
    // reported here.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!seen.contains(it.key()))
            problems << QStringLiteral("清单中的 %1 不在备份中").arg(it.key());
    // Either the SQLite or the PostgreSQL base database satisfies this check.
    if (!expected.contains(backupEntry::baseDatabase)
        && !expected.contains(backupEntry::postgresBaseDatabase))
        problems << QStringLiteral("备份中没有基础数据库 %1").arg(backupEntry::baseDatabase);

    for (const QString& name : std::as_const(databases)) {
        const QString step = QStringLiteral("检查数据库 %1").arg(name);
        if (progress && !progress(0.99, step)) {
            problems << backupCancelledText();
            return check;
        }
        // A dump is sound when pg_restore reads it, a SQLite file when it passes its integrity check.
        bool cancelled = false;
        // keepGoing records in cancelled whether the callback asked to stop, so a cancel during a
        // long pg_restore can be told apart from a failing dump; with no callback it always
        // returns true.
        const auto keepGoing = [&] { return !(cancelled = progress && !progress(0.99, step)); };
        const QStringList found = backupEntry::isPostgresDump(name)
            ? dumpProblems(target.filePath(name), keepGoing)
            : databaseProblems(target.filePath(name));
        if (cancelled) {
            problems << backupCancelledText();
            return check;
        }
        for (const QString& problem : found)
            problems << QStringLiteral("%1 未通过完整性检查：%2").arg(name, problem);
        // databases counts each database checked, including those with problems.
        ++check.databases;
    }
    return check;
}

} // namespace qxd
