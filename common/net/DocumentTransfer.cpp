/*
 * Runs document uploads, downloads and deletions as sequences of remote calls on a
 * RemoteConnection. store and fetch each begin with a call that yields a transfer id. They then
 * move the bytes in chunks of at most kChunkBytes while hashing them with SHA-256, report progress
 * after each chunk, and finish with a call that carries or returns the hash. A failure while the
 * bytes move asks the server to cancel the transfer by id. Each public operation clears m_error
 * and m_cancelled first, so errorString and wasCancelled describe only the last one.
 */
#include "common/net/DocumentTransfer.h"

#include "common/net/RemoteConnection.h"

#include <QCborArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qxd {

namespace {
// A name from the server becomes a file name in this user's folder only.
QString safeFileName(const QString& name, const QString& fallback)
{
    // Separators and control characters become '_', so "../x" turns into ".._x" and cannot leave
    // the folder; a blank name, "." or ".." falls back instead.
    QString safe = name;
    for (QChar& c : safe)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    if (safe.trimmed().isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return fallback;
    return safe;
}
} // namespace

DocumentTransfer::DocumentTransfer(RemoteConnection& connection)
    : m_connection(connection)
{
}

bool DocumentTransfer::connectionLost() const
{
    return m_connection.connectionLost();
}

QString DocumentTransfer::cacheFolder(const QString& number)
{
    // A blank number falls back to "_", giving ".../documents/_".
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/documents/")
        + safeFileName(number, QStringLiteral("_"));
}

// Always false, so callers can write return fail(...).
bool DocumentTransfer::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool DocumentTransfer::call(const QString& method, const QCborArray& args, QCborValue* result)
{
    if (m_connection.call(method, args, result))
        return true;
    return fail(m_connection.errorString());
}

bool DocumentTransfer::report(qint64 done, qint64 total)
{
    // With no progress callback a transfer is never cancelled.
    if (!m_progress || m_progress(done, total))
        return true;
    m_cancelled = true;
    // m_cancelled lets callers tell a user's cancel from a real error, since both return false.
    return fail(QStringLiteral("文件传送已取消"));
}

void DocumentTransfer::cancelOnServer(qint64 id)
{
    // Best effort: the server also drops the transfer when the connection ends.
    if (!m_connection.connectionLost())
        m_connection.call(QStringLiteral("CancelTransfer"), { id });
}

bool DocumentTransfer::store(const QString& localFile, Save mode, const QCborMap& row, QString* storedPath)
{
    m_error.clear();
    m_cancelled = false;
    QFile file(localFile);
    // The file is opened before BeginUpload, so an unreadable file starts nothing on the server.
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1：%2").arg(localFile, file.errorString()));
    const qint64 size = file.size();
    QCborValue started;
    if (!call(QStringLiteral("BeginUpload"), { QFileInfo(localFile).fileName(), size }, &started))
        return false;
    const qint64 id = started.toInteger();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 sent = 0;
    while (sent < size) {
        // Each read is capped by what is left: a 2.5 MiB file goes as 1 MiB at offset 0, 1 MiB at
        // 1048576 and 0.5 MiB at 2097152.
        const QByteArray chunk = file.read(qMin(kChunkBytes, size - sent));
        // An empty read before size is reached means a read error or a file that shrank after
        // size() was taken.
        if (chunk.isEmpty()) {
            cancelOnServer(id);
            return fail(QStringLiteral("读取文件 %1 失败：%2").arg(localFile, file.errorString()));
        }
        // Each chunk carries its offset, which is the count of bytes sent before it.
        if (!call(QStringLiteral("UploadChunk"), { id, sent, chunk })) {
            cancelOnServer(id);
            return false;
        }
        hash.addData(chunk);
        sent += chunk.size();
        if (!report(sent, size)) {
            cancelOnServer(id);
            return false;
        }
    }
    // An empty file skips the loop, so progress is reported once as 0 of 0 and the callback can
    // still cancel.
    if (size == 0 && !report(0, 0)) {
        cancelOnServer(id);
        return false;
    }
    QCborValue path;
    const QString modeWord = mode == Save::Insert ? QStringLiteral("insert") : QStringLiteral("update");
    // The hex hash of all bytes sent, the save mode and the catalogue row go with the final call.
    if (!call(QStringLiteral("FinishUpload"),
            { id, QString::fromLatin1(hash.result().toHex()), modeWord, row }, &path))
        return false;
    if (storedPath)
        *storedPath = path.toString();
    return true;
}

bool DocumentTransfer::fetch(const QString& number, const QString& folder, QString* file)
{
    m_error.clear();
    m_cancelled = false;
    QCborValue started;
    if (!call(QStringLiteral("BeginDownload"), { number }, &started))
        return false;
    const QCborMap info = started.toMap();
    const qint64 id = info.value(QStringLiteral("id")).toInteger();
    const qint64 size = info.value(QStringLiteral("size")).toInteger();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        cancelOnServer(id);
        return fail(QStringLiteral("无法创建文件夹 %1").arg(folder));
    }
    // The server's name is made safe and falls back to the document number when it is unusable.
    const QString name = safeFileName(info.value(QStringLiteral("name")).toString(), number);
    // Written beside and renamed into place: a cancelled download leaves no half file.
    QSaveFile target(QDir(folder).filePath(name));
    if (!target.open(QIODevice::WriteOnly)) {
        cancelOnServer(id);
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(target.fileName(), target.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    // The loop is bounded by the size the server announced; a size of 0 yields an empty file.
    while (received < size) {
        QCborValue chunk;
        if (!call(QStringLiteral("DownloadChunk"), { id, received }, &chunk)) {
            cancelOnServer(id);
            return false;
        }
        const QByteArray bytes = chunk.toByteArray();
        // An empty chunk would never advance received, and one past size would overrun the
        // announced length; both end the transfer.
        if (bytes.isEmpty() || received + bytes.size() > size) {
            cancelOnServer(id);
            return fail(QStringLiteral("服务器送来的文档“%1”的数据不完整").arg(name));
        }
        if (target.write(bytes) != bytes.size()) {
            cancelOnServer(id);
            return fail(QStringLiteral("无法写入文件 %1：%2").arg(target.fileName(), target.errorString()));
        }
        hash.addData(bytes);
        received += bytes.size();
        if (!report(received, size)) {
            cancelOnServer(id);
            return false;
        }
    }
    QCborValue sent;
    if (!call(QStringLiteral("EndDownload"), { id }, &sent))
        return false;
    // The hex digests are compared ignoring case, so either letter case from the server matches.
    if (sent.toString().compare(QString::fromLatin1(hash.result().toHex()), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("文档“%1”在传送中损坏（校验和不符）").arg(name));
    // The file appears under its name only here, after the hash has matched.
    if (!target.commit())
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(target.fileName(), target.errorString()));
    *file = target.fileName();
    return true;
}

bool DocumentTransfer::remove(const QString& number, QString* notice)
{
    m_error.clear();
    m_cancelled = false;
    QCborValue result;
    if (!call(QStringLiteral("DeleteDocument"), { number }, &result))
        return false;
    // The server's result text is passed on even when empty.
    if (notice)
        *notice = result.toString();
    return true;
}

} // namespace qxd
