/*
 * Serves document files in chunks and keeps the T_FILE catalogue rows that point at them in the
 * FileStore folder. Each transfer is a Transfer in m_transfers, keyed by an increasing id, and its
 * chunks must arrive at the exact offset already reached. An upload writes to a temporary file and
 * hashes what it writes. finishUpload() checks the size, the SHA-256, the mode, the number and the
 * flag, then moves the file into place and writes its row under catalogueMutex, undoing the move
 * if the row fails. A download opens the file a row names and hashes what it reads. Every failure
 * goes through fail(), which stores the text in m_error and returns false.
 */
#include "server/core/DocumentStore.h"

#include "common/core/RowSet.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "server/engine/JetDatabase.h"

#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

#include <cmath>

namespace qxd {

namespace {
// Moving files and writing their rows is one step for all server objects, so
// two clients storing or deleting the same document never interleave.
QMutex catalogueMutex;

// writeRow() accepts these columns only as strings or null, the money columns only as numbers or
// null, and N_FLAG only with one of kFlags.
const QStringList kTextColumns
    = { QStringLiteral("N_FLAG"), QStringLiteral("N_NAME"), QStringLiteral("D_DATE"),
          QStringLiteral("N_YWYG_ID"), QStringLiteral("N_REG_ID_FK"), QStringLiteral("D_REG_DATE"),
          QStringLiteral("N_REAMRK"), QStringLiteral("N_KH_ID"), QStringLiteral("N_SHUOMING") };
const QStringList kMoneyColumns = { QStringLiteral("F_HT_MONEY"), QStringLiteral("F_YJ_MONEY") };
const QStringList kFlags = { QStringLiteral("NBWD"), QStringLiteral("HTWD") };

QString megabytes(qint64 bytes)
{
    // For example, 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

// The last part of a stored path, whichever separator it was written with.
QString lastPathPart(const QString& path)
{
    // When neither separator occurs, both searches give -1, so mid(0) returns the whole path. For
    // example, "C:\files\A1.pdf" gives "A1.pdf".
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The original name's extension when it is a plain one ("pdf", "docx").
QString plainExtension(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    // The length test rejects a name that is only a dot and a suffix: ".pdf" has size 4 and suffix
    // "pdf" has size 3, so it gets no extension.
    if (suffix.isEmpty() || suffix.size() > 16 || suffix.size() == name.size() - 1)
        return {};
    for (const QChar c : suffix)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            return {};
    return suffix;
}

// The number names the stored file, so it must be a file name on every system.
bool isStorableNumber(const QString& number)
{
    // A leading dot, surrounding spaces, control characters and the listed characters are
    // rejected, because any of them could make the number fail as a file name.
    if (number.isEmpty() || number.size() > DocumentStore::kMaxNumberLength || number.startsWith(u'.')
        || number != number.trimmed())
        return false;
    for (const QChar c : number)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}
} // namespace

DocumentStore::DocumentStore(const FileStore& store, JetDatabase& database, qint64 maxDocumentBytes)
    : m_store(store)
    , m_database(database)
    , m_maxDocumentBytes(maxDocumentBytes)
{
}

DocumentStore::~DocumentStore()
{
    // Any upload still open loses its temporary file here; download files are only closed.
    abortAll();
}

bool DocumentStore::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool DocumentStore::isDocumentFileName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters, so 100 Chinese characters (300 bytes) are
    // rejected.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

DocumentStore::Transfer* DocumentStore::transfer(qint64 id, bool upload)
{
    const auto found = m_transfers.find(id);
    // An id of the wrong kind is reported like a missing one, so a download id cannot feed an
    // upload.
    if (found == m_transfers.end() || found->second->upload != upload) {
        fail(upload ? QStringLiteral("没有编号为 %1 的上传：它不存在、已经结束或已被取消").arg(id)
                    : QStringLiteral("没有编号为 %1 的下载：它不存在、已经结束或已被取消").arg(id));
        return nullptr;
    }
    return found->second.get();
}

DocumentStore::Transfer* DocumentStore::transferAt(qint64 id, bool upload, qint64 offset)
{
    Transfer* found = transfer(id, upload);
    // Chunks must come strictly in order. A resent or skipped chunk is refused, and the transfer
    // stays open at `done`.
    if (found && offset != found->done) {
        fail((upload ? QStringLiteral("上传 %1 的数据位置 %2 不对：应从第 %3 字节接着传")
                     : QStringLiteral("下载 %1 的数据位置 %2 不对：应从第 %3 字节接着读"))
                 .arg(id)
                 .arg(offset)
                 .arg(found->done));
        return nullptr;
    }
    return found;
}

void DocumentStore::drop(qint64 id)
{
    const auto found = m_transfers.find(id);
    if (found == m_transfers.end())
        return;
    Transfer& t = *found->second;
    // Only an upload's file is removed. finishUpload() resets the file once it becomes the stored
    // document, so this step then does nothing.
    if (t.file) {
        t.file->close();
        if (t.upload)
            t.file->remove();
    }
    m_transfers.erase(found);
}

void DocumentStore::abortAll()
{
    // drop() erases the entry each time, so the loop ends.
    while (!m_transfers.empty())
        drop(m_transfers.begin()->first);
}

bool DocumentStore::beginUpload(const QString& fileName, qint64 size, qint64* id)
{
    if (!isDocumentFileName(fileName))
        return fail(QStringLiteral("文件名“%1”无效：只能是一个文件名，不能含有路径或控制字符").arg(fileName));
    if (size < 0)
        return fail(QStringLiteral("文件大小 %1 无效").arg(size));
    if (size > m_maxDocumentBytes)
        return fail(QStringLiteral("文件“%1”有 %2 MB，超过了服务器允许的 %3 MB，不能保存")
                        .arg(fileName, megabytes(size), megabytes(m_maxDocumentBytes)));
    if (m_transfers.size() >= kMaxOpenTransfers)
        return fail(QStringLiteral("同时进行的文件传送已达 %1 个，请等其他传送结束").arg(kMaxOpenTransfers));
    if (!m_store.ensureFolder(&m_error))
        return false;
    const QStorageInfo disk(m_store.folder());
    // The check needs room for the file plus one chunk. It is skipped when the disk cannot be
    // queried or reports a negative amount: a 10 MB upload with 1 MB of chunk room needs 11 MB
    // free.
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < size + kMaxChunkBytes)
        return fail(QStringLiteral("服务器的文件库磁盘空间不足：只剩 %1 MB，文件“%2”需要 %3 MB")
                        .arg(megabytes(disk.bytesAvailable()), fileName, megabytes(size)));
    auto upload = std::make_unique<Transfer>();
    upload->upload = true;
    upload->name = fileName;
    upload->size = size;
    upload->file
        = std::make_unique<QFile>(m_store.folder() + FileStore::temporaryName(QStringLiteral("upload")));
    // NewOnly makes the open fail rather than overwrite a file that already has the temporary
    // name.
    if (!upload->file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("无法在文件库中创建临时文件：%1").arg(upload->file->errorString()));
    *id = m_nextId++;
    m_transfers.emplace(*id, std::move(upload));
    return true;
}

bool DocumentStore::uploadChunk(qint64 id, qint64 offset, const QByteArray& bytes, qint64* received)
{
    Transfer* upload = transferAt(id, true, offset);
    if (!upload)
        return false;
    if (bytes.size() > kMaxChunkBytes)
        return fail(
            QStringLiteral("一次最多传送 %1 字节，收到 %2 字节").arg(kMaxChunkBytes).arg(bytes.size()));
    // A chunk that would run past the announced size is refused before anything is written.
    if (upload->done + bytes.size() > upload->size)
        return fail(QStringLiteral("上传 %1 的数据超过了开始时说明的 %2 字节").arg(id).arg(upload->size));
    // A short write ends the whole upload. The reason is read first because drop() destroys the
    // file object.
    if (upload->file->write(bytes) != bytes.size()) {
        const QString reason = upload->file->errorString();
        drop(id);
        return fail(QStringLiteral("无法写入服务器的文件库，上传已取消：%1").arg(reason));
    }
    // The hash is fed in the same order the bytes were written, so it matches the file on disk.
    upload->hash.addData(bytes);
    upload->done += bytes.size();
    *received = upload->done;
    return true;
}

bool DocumentStore::mayChangeCatalogue()
{
    if (!m_database.isOpen())
        return fail(QStringLiteral("没有打开的帐套：请先用 SetZT 选择帐套"));
    // The file moves at once; a row inside a transaction the client may roll back would not.
    if (m_database.transactionWanted())
        return fail(QStringLiteral("文档的保存和删除不能在事务中进行，请先结束事务"));
    return true;
}

bool DocumentStore::findRow(const QString& number, bool* found, StoredRow* row)
{
    RowSet rows;
    if (!m_database.query(
            QStringLiteral("select N_PATH, N_FILE_NAME from T_FILE where N_ID = ") + sqlQuote(number), rows))
        return fail(m_database.errorString());
    *found = !rows.rows.isEmpty();
    if (*found) {
        row->path = valueText(rows.rows.first().value(0));
        row->fileName = lastPathPart(row->path);
        row->displayName = valueText(rows.rows.first().value(1));
        // A row without N_FILE_NAME shows the stored file's name instead.
        if (row->displayName.isEmpty())
            row->displayName = row->fileName;
    }
    return true;
}

bool DocumentStore::sharedByOtherRow(const QString& fileName, const QString& number, bool* shared)
{
    RowSet rows;
    // LIKE only narrows the rows in SQL; the exact last path part is compared below. "%A1.pdf"
    // also matches "XA1.pdf", whose last part differs.
    if (!m_database.query(QStringLiteral("select N_PATH from T_FILE where N_ID <> ") + sqlQuote(number)
                + QStringLiteral(" and N_PATH like ") + sqlQuote(u'%' + fileName),
            rows))
        return fail(m_database.errorString());
    *shared = false;
    for (const Row& other : rows.rows)
        *shared = *shared || lastPathPart(valueText(other.value(0))) == fileName;
    return true;
}

bool DocumentStore::writeRow(
    const QString& mode, const QCborMap& row, const QString& path, const QString& name)
{
    const QString number = row.value(QStringLiteral("N_ID")).toString();
    SqlRow cells;
    // On update N_ID is used only in the where clause, so the number of a row is never changed.
    if (mode == QLatin1String("insert"))
        cells.set(QStringLiteral("N_ID"), number);
    cells.set(QStringLiteral("N_PATH"), path).set(QStringLiteral("N_FILE_NAME"), name);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        // Column keys are matched in upper case, so "n_name" and "N_NAME" are the same column.
        const QString column = it.key().toString().toUpper();
        const QCborValue value = it.value();
        if (column == QLatin1String("N_ID"))
            continue;
        if (kTextColumns.contains(column) && (value.isString() || value.isNull())) {
            if (value.isNull())
                cells.setNull(column);
            else
                cells.set(column, value.toString());
        } else if (kMoneyColumns.contains(column)
            && (value.isDouble() || value.isInteger() || value.isNull())) {
            // Amounts are kept in whole cents.
            const double amount = std::round(value.toDouble() * 100) / 100;
            if (value.isNull())
                cells.setNull(column);
            else
                cells.setLiteral(column, numberText(amount));
        } else {
            // Any other column, or a value of the wrong type, refuses the whole row, so nothing is
            // written.
            return fail(QStringLiteral("文档目录不接受列“%1”的这个值").arg(it.key().toString()));
        }
    }
    qint64 affected = 0;
    const QString sql = mode == QLatin1String("insert")
        ? cells.insertInto(QStringLiteral("T_FILE"))
        : cells.updateOf(QStringLiteral("T_FILE"), QStringLiteral("N_ID = ") + sqlQuote(number));
    if (!m_database.execute(sql, &affected))
        return fail(m_database.errorString());
    // An update that matches no row, such as one deleted meanwhile, gives 0 and counts as failure.
    if (affected != 1)
        return fail(QStringLiteral("文档“%1”不存在，可能已被其他用户删除").arg(number));
    return true;
}

bool DocumentStore::finishUpload(
    qint64 id, const QString& sha256, const QString& mode, const QCborMap& row, QString* path)
{
    Transfer* upload = transfer(id, true);
    if (!upload)
        return false;
    // The upload ends here whatever happens: its temporary file goes unless it was moved.
    struct EndUpload {
        DocumentStore& self;
        qint64 id;
        ~EndUpload() { self.drop(id); }
    } end { *this, id };

    // These checks run before the lock is taken, so a bad upload never waits for other clients.
    if (upload->done != upload->size)
        return fail(QStringLiteral("文件“%1”没有传完：收到 %2 字节，应为 %3 字节，没有保存")
                        .arg(upload->name)
                        .arg(upload->done)
                        .arg(upload->size));
    // The client's hex digest may use either case and carry surrounding spaces.
    if (QString::fromLatin1(upload->hash.result().toHex()).compare(sha256.trimmed(), Qt::CaseInsensitive)
        != 0)
        return fail(QStringLiteral("文件“%1”在传送中损坏（校验和不符），没有保存").arg(upload->name));
    if (mode != QLatin1String("insert") && mode != QLatin1String("update"))
        return fail(QStringLiteral("保存方式“%1”无效：只能是 insert 或 update").arg(mode));
    const QString number = row.value(QStringLiteral("N_ID")).toString();
    if (!isStorableNumber(number))
        return fail(QStringLiteral(
            "文档编号“%1”无效：不能为空、不能超过 %2 个字符，也不能含有 / \\ : * ? \" < > | 等字符")
                        .arg(number)
                        .arg(kMaxNumberLength));
    const QCborValue flag = row.value(QStringLiteral("N_FLAG"));
    // An insert must name a valid flag; an update checks the flag only when the row includes
    // N_FLAG.
    if ((mode == QLatin1String("insert") || !flag.isUndefined()) && !kFlags.contains(flag.toString()))
        return fail(QStringLiteral("文档类别“%1”无效：只能是 NBWD 或 HTWD").arg(flag.toString()));
    // The data is flushed and the file closed before it is renamed into place.
    if (!upload->file->flush())
        return fail(QStringLiteral("无法写入服务器的文件库：%1").arg(upload->file->errorString()));
    upload->file->close();

    // The lock covers the existence check, the file moves and the row write, so two clients cannot
    // interleave on the same number.
    const QMutexLocker lock(&catalogueMutex);
    if (!mayChangeCatalogue())
        return false;
    bool exists = false;
    StoredRow old;
    if (!findRow(number, &exists, &old))
        return false;
    if (mode == QLatin1String("insert") && exists)
        return fail(QStringLiteral("文档编号已存在, 请重新输入!"));
    if (mode == QLatin1String("update") && !exists)
        return fail(QStringLiteral("文档“%1”不存在，可能已被其他用户删除").arg(number));

    const QString extension = plainExtension(upload->name);
    // A number "HT001" with an upload named "contract.pdf" is stored as "HT001.pdf"; an unusable
    // extension leaves just "HT001".
    const QString storedName = extension.isEmpty() ? number : number + u'.' + extension;
    const QString target = m_store.folder() + storedName;
    // A file already under that name is set aside until the row is written.
    QString aside;
    if (QFileInfo::exists(target)) {
        aside = m_store.folder() + FileStore::temporaryName(QStringLiteral("replaced"));
        if (!QFile::rename(target, aside))
            return fail(QStringLiteral("无法替换文件库中的文件 %1，没有保存").arg(target));
    }
    const auto restore = [&] {
        if (!aside.isEmpty())
            QFile::rename(aside, target);
    };
    // On failure the file set aside returns to its name and nothing else has changed.
    if (!upload->file->rename(target)) {
        const QString reason = upload->file->errorString();
        restore();
        return fail(QStringLiteral("无法把文件放入文件库 %1：%2，没有保存").arg(target, reason));
    }
    // A failed row write removes the new file and brings the old one back, leaving both the folder
    // and the catalogue as they were.
    if (!writeRow(mode, row, target, upload->name)) {
        QFile::remove(target);
        restore();
        return false;
    }
    upload->file.reset(); // it is the stored file now, not a temporary one
    if (!aside.isEmpty())
        QFile::remove(aside);
    // The file the row named before goes, unless another row still names it.
    bool shared = true;
    // The old file is removed only if its name differs, it is a plain name, and the lookup
    // succeeded and found no other row using it. If the lookup fails, shared stays true and the
    // file is kept.
    if (exists && old.fileName != storedName && FileStore::isPlainFileName(old.fileName)
        && sharedByOtherRow(old.fileName, number, &shared) && !shared)
        QFile::remove(m_store.folder() + old.fileName);
    *path = target;
    return true;
}

bool DocumentStore::beginDownload(const QString& number, QCborMap* info)
{
    if (!m_database.isOpen())
        return fail(QStringLiteral("没有打开的帐套：请先用 SetZT 选择帐套"));
    if (m_transfers.size() >= kMaxOpenTransfers)
        return fail(QStringLiteral("同时进行的文件传送已达 %1 个，请等其他传送结束").arg(kMaxOpenTransfers));
    bool found = false;
    StoredRow row;
    if (!findRow(number, &found, &row))
        return false;
    if (!found)
        return fail(QStringLiteral("文档“%1”不存在，可能已被其他用户删除").arg(number));
    // A row whose path is not a plain name inside the store folder cannot be downloaded.
    if (!FileStore::isPlainFileName(row.fileName) || m_store.leadsOutside(row.fileName))
        return fail(QStringLiteral("文档“%1”的路径“%2”不在服务器的文件库中").arg(number, row.path));
    auto download = std::make_unique<Transfer>();
    download->name = row.displayName;
    download->file = std::make_unique<QFile>(m_store.folder() + row.fileName);
    if (!QFileInfo(download->file->fileName()).isFile())
        return fail(QStringLiteral("文档“%1”的文件 %2 不在服务器的文件库中，可能已被删除")
                        .arg(row.displayName, row.fileName));
    if (!download->file->open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文档“%1”的文件 %2：%3")
                        .arg(row.displayName, row.fileName, download->file->errorString()));
    // The size is fixed when the file is opened; downloadChunk() reads exactly up to it.
    download->size = download->file->size();
    const qint64 id = m_nextId++;
    info->insert(QStringLiteral("id"), id);
    info->insert(QStringLiteral("size"), download->size);
    info->insert(QStringLiteral("name"), download->name);
    m_transfers.emplace(id, std::move(download));
    return true;
}

bool DocumentStore::downloadChunk(qint64 id, qint64 offset, QByteArray* bytes)
{
    Transfer* download = transferAt(id, false, offset);
    if (!download)
        return false;
    *bytes = download->file->read(qMin(kChunkBytes, download->size - download->done));
    // A short read means the file changed or failed, and the download is ended.
    if (bytes->size() != qMin(kChunkBytes, download->size - download->done)) {
        const QString message = QStringLiteral("读取文档“%1”失败，下载已取消：%2")
                                    .arg(download->name, download->file->errorString());
        drop(id);
        return fail(message);
    }
    download->hash.addData(*bytes);
    download->done += bytes->size();
    return true;
}

bool DocumentStore::endDownload(qint64 id, QString* sha256)
{
    Transfer* download = transfer(id, false);
    if (!download)
        return false;
    // The transfer ends either way; the digest covers only what was read.
    const bool complete = download->done == download->size;
    *sha256 = QString::fromLatin1(download->hash.result().toHex());
    const QString name = download->name;
    drop(id);
    if (!complete)
        return fail(QStringLiteral("文档“%1”还没有读完，下载已结束").arg(name));
    return true;
}

bool DocumentStore::cancel(qint64 id)
{
    if (m_transfers.find(id) == m_transfers.end())
        return fail(QStringLiteral("没有编号为 %1 的文件传送：它不存在或已经结束").arg(id));
    drop(id);
    return true;
}

// The file is moved aside, the row is deleted, and only then is the file removed. If the delete
// fails, the file goes back.
bool DocumentStore::deleteDocument(const QString& number, QString* notice)
{
    const QMutexLocker lock(&catalogueMutex);
    if (!mayChangeCatalogue())
        return false;
    bool found = false;
    StoredRow row;
    if (!findRow(number, &found, &row))
        return false;
    if (!found)
        return fail(QStringLiteral("文档“%1”不存在，可能已被其他用户删除").arg(number));
    bool shared = false;
    if (!sharedByOtherRow(row.fileName, number, &shared))
        return false;
    const bool inStore = FileStore::isPlainFileName(row.fileName);
    const QString stored = m_store.folder() + row.fileName;
    // The file is set aside first: the row goes only when the file can go too.
    QString aside;
    // A file another row still names is kept untouched. A missing file gives only a notice, and
    // the row is still deleted.
    if (inStore && !shared && QFileInfo::exists(stored)) {
        aside = m_store.folder() + FileStore::temporaryName(QStringLiteral("deleted"));
        QFile file(stored);
        if (!file.rename(aside))
            return fail(QStringLiteral("无法删除文档“%1”的文件 %2：%3。文档没有删除")
                            .arg(row.displayName, row.fileName, file.errorString()));
    } else if (!shared) {
        *notice = QStringLiteral("文档“%1”的文件 %2 已不在服务器的文件库中，只删除了文档记录")
                      .arg(row.displayName, row.fileName);
    }
    qint64 affected = 0;
    if (!m_database.execute(
            QStringLiteral("delete from T_FILE where N_ID = ") + sqlQuote(number), &affected)) {
        // The file is renamed back so it matches the row that is still there.
        if (!aside.isEmpty())
            QFile::rename(aside, stored);
        return fail(m_database.errorString());
    }
    if (!aside.isEmpty())
        QFile::remove(aside);
    return true;
}

} // namespace qxd
