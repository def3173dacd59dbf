#pragma once
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

#include <functional>

namespace qxd {

class RemoteConnection;

// Moves documents between this computer and the server's document store in
// chunks, so that neither side holds a large file whole, and stores, opens and
// deletes them with their catalogue row in T_FILE. The server names the stored
// files; the client gives only a file's own name. A cancelled or failed
// transfer leaves nothing on the server.
//
//   DocumentTransfer transfer(connection);
//   transfer.setProgress([&](qint64 done, qint64 total) { return !cancelled; });
//   if (!transfer.store(localFile, DocumentTransfer::Save::Insert, row)) ... errorString()
class DocumentTransfer {
public:
    // Called after every chunk; returning false cancels the transfer.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    enum class Save { Insert, Update };

    static constexpr qint64 kChunkBytes = 1024 * 1024;

    explicit DocumentTransfer(RemoteConnection& connection);
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Uploads `localFile` and stores it with `row` (T_FILE's columns: N_ID,
    // N_FLAG, N_NAME, ...) as a new document or over an existing one's file.
    // *storedPath is the row's N_PATH.
    bool store(const QString& localFile, Save mode, const QCborMap& row, QString* storedPath = nullptr);
    // Downloads document `number` into `folder` under its original name;
    // *file is the written file.
    bool fetch(const QString& number, const QString& folder, QString* file);
    // Deletes the document's row and stored file; *notice tells of a file that
    // was already missing (the row is deleted all the same).
    bool remove(const QString& number, QString* notice = nullptr);

    // This user's folder for opened copies of document `number`.
    static QString cacheFolder(const QString& number);

    QString errorString() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }
    bool connectionLost() const;

private:
    bool call(const QString& method, const QCborArray& args, QCborValue* result = nullptr);
    bool report(qint64 done, qint64 total);
    void cancelOnServer(qint64 id);
    bool fail(const QString& message);

    RemoteConnection& m_connection;
    Progress m_progress;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace qxd
