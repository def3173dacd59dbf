#pragma once
#include "server/core/ServerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace qxd {

class BackupJob;

// The running server's daily backup: at [backup] time each day a dated backup
// of the installation into [backup] folder (see ServerSettings.h), written on a
// thread of its own while the server serves; then only the newest `keep` stay.
// What happened is reported as notice() lines.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    explicit DailyBackup(const QString& programFolder, QObject* parent = nullptr);
    // Cancels a backup under way; it leaves no file behind.
    ~DailyBackup() override;

    // Reads the schedule from ServerIP.ini and starts the clock; false (nothing
    // scheduled) when no folder is set.
    bool start();
    // Writes a dated backup now, unless one is under way; finished() follows.
    void backupNow();
    BackupSchedule schedule() const { return m_schedule; }
    QDateTime nextRun() const { return m_nextRun; }

Q_SIGNALS:
    void notice(const QString& text);
    // ok: fileOrError names the backup written; else it says what went wrong.
    void finished(bool ok, const QString& fileOrError);

private:
    void checkClock();
    QDateTime firstRunAfter(const QDateTime& moment) const;

    QString m_programFolder;
    BackupSchedule m_schedule;
    QTimer m_clock;
    QDateTime m_nextRun;
    BackupJob* m_job = nullptr;
};

} // namespace qxd
