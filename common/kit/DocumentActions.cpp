/*
 * Stores, opens and deletes server documents through a DocumentTransfer on the data module's
 * socket connection. Store and open wrap the transfer in ShownTransfer, which maps its progress
 * onto a 1000-step dialog and answers the transfer's progress callback with false once Cancel is
 * pressed; finished then returns false on a cancel and throws ConnectionLostError or DataError on
 * a failure. Delete runs without a dialog and throws the same way.
 */
#include "common/kit/DocumentActions.h"

#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

namespace qxd {

namespace {
// A transfer on the data module's connection whose progress dialog appears
// once the work has taken about a second.
class ShownTransfer {
public:
    // m_transfer is built before m_dialog, by declaration order; the callback uses m_dialog, which
    // lives as long as the transfer.
    ShownTransfer(QWidget* parent, const QString& label)
        : m_transfer(*frmDataModule->SocketConnection1)
        , m_dialog(label, QStringLiteral("取消"), 0, kSteps, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("文件传送"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(1000);
        m_dialog.setValue(0);
        m_transfer.setProgress([this](qint64 done, qint64 total) {
            // Multiplying before dividing keeps precision: 250 of 1000 bytes gives step 250; an
            // unknown total of 0 shows the dialog full.
            m_dialog.setValue(total > 0 ? int(done * kSteps / total) : kSteps);
            return !m_dialog.wasCanceled();
        });
    }
    DocumentTransfer* operator->() { return &m_transfer; }

    // False when cancelled; throws on a failure.
    bool finished(bool ok)
    {
        // The dialog is hidden before the return or throw.
        m_dialog.reset();
        if (ok || m_transfer.wasCancelled())
            return ok;
        if (m_transfer.connectionLost())
            throw ConnectionLostError(m_transfer.errorString());
        throw DataError(m_transfer.errorString());
    }

private:
    static constexpr int kSteps = 1000;
    DocumentTransfer m_transfer;
    QProgressDialog m_dialog;
};
} // namespace

bool storeDocument(
    QWidget* parent, const QString& localFile, DocumentTransfer::Save mode, const QCborMap& row)
{
    ShownTransfer transfer(
        parent, QStringLiteral("正在把“%1”保存到服务器…").arg(QFileInfo(localFile).fileName()));
    return transfer.finished(transfer->store(localFile, mode, row));
}

bool openDocument(QWidget* parent, const QString& number)
{
    ShownTransfer transfer(parent, QStringLiteral("正在从服务器读取文档…"));
    QString file;
    // fetch puts the document in the cache folder for its number and reports the local path in
    // file.
    if (!transfer.finished(transfer->fetch(number, DocumentTransfer::cacheFolder(number), &file)))
        return false;
    // A document fetched but with no program to open it is an error, not a false return.
    if (!Dialogs::openUrl(QUrl::fromLocalFile(file)))
        throw DataError(QStringLiteral("没有能打开文件“%1”的程序").arg(QFileInfo(file).fileName()));
    return true;
}

QString deleteDocument(const QString& number)
{
    DocumentTransfer transfer(*frmDataModule->SocketConnection1);
    QString notice;
    // On success the notice filled by remove is the result.
    if (transfer.remove(number, &notice))
        return notice;
    if (transfer.connectionLost())
        throw ConnectionLostError(transfer.errorString());
    throw DataError(transfer.errorString());
}

} // namespace qxd
