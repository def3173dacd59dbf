#pragma once
#include "server/backup/InstallationBackup.h"

#include <QObject>

#include <atomic>

class QThread;

namespace qxd {

// writeBackup on a thread of its own, so that the thread that serves (or
// paints) goes on while a backup runs. Its signals arrive in the job's thread.
//
//     auto* job = new BackupJob(folder, file, this);
//     connect(job, &BackupJob::finished, this, [](bool ok, const QString& error) { ... });
//     job->start();
class BackupJob : public QObject {
    Q_OBJECT
public:
    BackupJob(const QString& programFolder, const QString& archivePath, QObject* parent = nullptr);
    // Cancels a running backup and waits until it has cleaned up.
    ~BackupJob() override;

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread != nullptr; }
    bool wasCancelled() const { return m_cancel; }
    QString archivePath() const { return m_archivePath; }

Q_SIGNALS:
    void progressed(int permille, const QString& step);
    void finished(bool ok, const QString& error, const qxd::BackupSummary& summary);

private:
    QString m_programFolder;
    QString m_archivePath;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel = false;
    bool m_ok = false;
    QString m_error;
    BackupSummary m_summary;
};

} // namespace qxd
