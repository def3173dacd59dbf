/*
 * Runs writeBackup on a QThread that start creates. A progress callback forwards changes as
 * progressed and hands the cancel flag back to the backup; when the thread ends, the job deletes
 * it and emits finished with the stored result.
 */
#include "server/backup/BackupJob.h"

#include <QThread>

namespace qxd {

BackupJob::BackupJob(const QString& programFolder, const QString& archivePath, QObject* parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_archivePath(archivePath)
{
}

BackupJob::~BackupJob()
{
    if (m_thread) {
        // Setting the flag first makes the worker's next progress call return false, so wait can
        // return.
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void BackupJob::start()
{
    if (m_thread)
        return;
    m_cancel = false;
    m_thread = QThread::create([this] {
        int lastPermille = -1;
        QString lastStep;
        const auto progress = [&](double fraction, const QString& step) {
            // 0.4567 and 0.4569 both give 456 and emit once.
            const int permille = int(fraction * 1000);
            if (permille != lastPermille || step != lastStep) {
                lastPermille = permille;
                lastStep = step;
                Q_EMIT progressed(permille, step); // queued to the job's thread
            }
            return !m_cancel.load();
        };
        m_ok = writeBackup(m_programFolder, m_archivePath, progress, &m_error, &m_summary);
    });
    // Runs in the job's thread once the worker has ended.
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        Q_EMIT finished(m_ok, m_error, m_summary);
    });
    m_thread->start();
}

} // namespace qxd
