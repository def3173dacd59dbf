#pragma once
#include "server/core/FileStore.h"

#include <QCborMap>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <map>
#include <memory>

namespace qxd {

class JetDatabase;

// The documents of one server object: the catalogue T_FILE on its account-set
// database and their files in the store. A document's bytes travel in chunks;
// an upload is written to a temporary file in the store and only its finish
// moves it into place under the document number and its extension, together
// with the row: both appear or neither does. Transfers that are not finished
// when the connection ends are dropped by abortAll().
//
//   BeginUpload(name, size) -> id; UploadChunk(id, offset, bytes)...;
//   FinishUpload(id, sha256, "insert"|"update", row)
//   BeginDownload(number) -> {id, size, name}; DownloadChunk(id, offset)...; EndDownload(id) -> sha256
//   CancelTransfer(id); DeleteDocument(number) -> notice
class DocumentStore {
public:
    static constexpr qint64 kChunkBytes = 1024 * 1024; // downloads, and what clients send
    static constexpr qint64 kMaxChunkBytes = 4 * 1024 * 1024; // largest chunk accepted
    static constexpr int kMaxOpenTransfers = 4; // per connection
    static constexpr int kMaxNumberLength = 64;

    DocumentStore(const FileStore& store, JetDatabase& database, qint64 maxDocumentBytes);
    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    bool beginUpload(const QString& fileName, qint64 size, qint64* id);
    bool uploadChunk(qint64 id, qint64 offset, const QByteArray& bytes, qint64* received);
    // Checks size and checksum, moves the file into place and writes the row
    // ("insert" a new document, "update" an existing one); the stored path is
    // *path. The upload ends either way.
    bool finishUpload(
        qint64 id, const QString& sha256, const QString& mode, const QCborMap& row, QString* path);
    // {id, size, name}: name is the document's original file name.
    bool beginDownload(const QString& number, QCborMap* info);
    bool downloadChunk(qint64 id, qint64 offset, QByteArray* bytes);
    // Ends a download that has sent every byte; *sha256 is what was sent.
    bool endDownload(qint64 id, QString* sha256);
    bool cancel(qint64 id);
    // Removes the row and its file. A file that cannot be removed keeps its
    // row; a file already missing is said in *notice and the row goes.
    bool deleteDocument(const QString& number, QString* notice);
    // Drops every unfinished transfer and its temporary file.
    void abortAll();

    QString errorString() const { return m_error; }

    // A name a client may give for a document: a file name, never a path.
    static bool isDocumentFileName(const QString& name);

private:
    struct Transfer {
        bool upload = false;
        QString name; // the original file name
        qint64 size = 0;
        qint64 done = 0; // bytes received or sent
        std::unique_ptr<QFile> file;
        QCryptographicHash hash { QCryptographicHash::Sha256 };
    };
    struct StoredRow {
        QString path; // N_PATH
        QString fileName; // the stored file's name in the store
        QString displayName; // the original file name
    };

    bool fail(const QString& message);
    Transfer* transfer(qint64 id, bool upload);
    // The transfer, when the client goes on where it stopped.
    Transfer* transferAt(qint64 id, bool upload, qint64 offset);
    void drop(qint64 id);
    bool mayChangeCatalogue();
    bool findRow(const QString& number, bool* found, StoredRow* row);
    bool sharedByOtherRow(const QString& fileName, const QString& number, bool* shared);
    bool writeRow(const QString& mode, const QCborMap& row, const QString& path, const QString& name);

    const FileStore& m_store;
    JetDatabase& m_database;
    const qint64 m_maxDocumentBytes;
    std::map<qint64, std::unique_ptr<Transfer>> m_transfers;
    qint64 m_nextId = 1;
    QString m_error;
};

} // namespace qxd
