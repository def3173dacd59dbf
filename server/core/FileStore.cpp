/*
 * Keeps every read and write of the document store inside the QXDFile folder below the program
 * folder, whose absolute path, ending in '/', is built once and used as the prefix for all checks.
 * read() accepts a full path or a plain name and checks it twice, first as written and then as the
 * file system resolves links, before loading the whole file. save() accepts only a plain name,
 * refuses a link, and replaces the file in one step. temporaryName() and removeLeftovers() share
 * the ".kind-uuid.part" form, so work files can be found and removed after an abrupt end.
 */
#include "server/core/FileStore.h"

#include "common/core/Protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace qxd {

namespace {
// A stored file travels whole in one response frame.
constexpr qint64 kMaxStoredFileBytes = protocol::kMaxResponseFrame - 64 * 1024;

// True only for a path strictly below folder; because folder ends in '/', "/a/QXDFile/" itself and
// "/a/QXDFileX/y" are both rejected.
bool isInside(const QString& path, const QString& folder)
{
    return path.startsWith(folder) && path.size() > folder.size();
}
} // namespace

// cleanPath drops any trailing slash, so the '/' is appended after it: "/opt/app" gives
// "/opt/app/QXDFile/".
FileStore::FileStore(const QString& programFolder)
    : m_folder(QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral("QXDFile"))) + u'/')
{
}

bool FileStore::ensureFolder(QString* error) const
{
    if (QDir().mkpath(m_folder))
        return true;
    *error = QStringLiteral("无法创建文件夹 %1").arg(m_folder);
    return false;
}

// Rejecting separators, "..", NUL and "." means the name can only address an entry directly in the
// store; "a..b" is refused as well.
bool FileStore::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0)) && name != QLatin1String(".");
}

// A link is refused whatever it points at. A file that does not exist yet has an empty canonical
// path and passes, so a new name can still be saved.
bool FileStore::leadsOutside(const QString& fileName) const
{
    const QFileInfo file(m_folder + fileName);
    if (file.isSymLink())
        return true;
    const QString realPath = file.canonicalFilePath();
    return !realPath.isEmpty() && !isInside(realPath, QFileInfo(m_folder).canonicalFilePath() + u'/');
}

bool FileStore::read(const QString& pathName, QByteArray* bytes, QString* error) const
{
    bytes->clear();
    // First the path as written, then as the file system resolves it (links).
    const QString path = QDir::cleanPath(QDir(m_folder).absoluteFilePath(pathName));
    // The folder is also resolved, so a store reached through a linked parent folder still
    // compares equal.
    const QString realFolder = QFileInfo(m_folder).canonicalFilePath() + u'/';
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (pathName.trimmed().isEmpty() || !isInside(path, m_folder)
        || (!realPath.isEmpty() && !isInside(realPath, realFolder))) {
        *error = QStringLiteral("只能读取文件库 %1 中的文件，拒绝读取 %2").arg(m_folder, pathName);
        return false;
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // Checked before readAll so that a file too big for one response frame is never loaded.
    if (file.size() > kMaxStoredFileBytes) {
        *error = QStringLiteral("文件 %1 太大（%2 字节），无法传送").arg(path).arg(file.size());
        return false;
    }
    *bytes = file.readAll();
    // A short read counts as failure, and the partial bytes are discarded.
    if (bytes->size() != file.size()) {
        *error = QStringLiteral("读取文件 %1 失败：%2").arg(path, file.errorString());
        bytes->clear();
        return false;
    }
    return true;
}

bool FileStore::save(const QString& fileName, const QByteArray& bytes, QString* error) const
{
    if (!isPlainFileName(fileName)) {
        *error = QStringLiteral("文件名“%1”无效：只能是文件库中的一个文件名，不能含有路径").arg(fileName);
        return false;
    }
    if (!ensureFolder(error))
        return false;
    // QSaveFile writes through a link to its target: a planted link must not
    // lead a write out of the store.
    if (leadsOutside(fileName)) {
        *error = QStringLiteral("文件库中的 %1 是指向别处的链接，拒绝写入").arg(fileName);
        return false;
    }
    QSaveFile file(m_folder + fileName);
    // commit() renames the finished file into place; on any failure cancelWriting() discards the
    // work file and leaves an existing file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString FileStore::temporaryName(const QString& kind)
{
    // The leading '.' hides the file, and the UUID keeps concurrent uploads apart: kind "upload"
    // gives ".upload-<uuid>.part".
    return u'.' + kind + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
}

int FileStore::removeLeftovers() const
{
    int removed = 0;
    // QDir::Hidden is needed because every work name starts with '.'.
    const QStringList leftovers = QDir(m_folder).entryList(
        { QStringLiteral(".*-*.part") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers)
        if (QFile::remove(m_folder + name))
            ++removed;
    return removed;
}

} // namespace qxd
