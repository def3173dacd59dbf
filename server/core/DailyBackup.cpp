/*
 * Runs a daily backup inside the server. start() reads the schedule, computes m_nextRun and starts
 * a 30-second timer. checkClock() calls backupNow() once that moment has passed. backupNow() runs
 * one BackupJob at a time, tracked in m_job. When the job finishes, the old backups are pruned
 * down to the number to keep, and the result is reported through notice() and finished().
 */
#include "server/core/DailyBackup.h"

#include "server/backup/BackupJob.h"
#include "server/backup/BackupRetention.h"

#include <QDir>

namespace qxd {

DailyBackup::DailyBackup(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_programFolder(programFolder)
{
    // A coarse clock rather than one long timer: it stays right across a
    // suspended computer and a change of the system time.
    m_clock.setInterval(30 * 1000);
    connect(&m_clock, &QTimer::timeout, this, &DailyBackup::checkClock);
}

DailyBackup::~DailyBackup()
{
    // m_job is null unless a job is running, because the finished handler clears it.
    delete m_job;
}

bool DailyBackup::start()
{
    QString warning;
    m_schedule = backupScheduleFromIni(m_programFolder, &warning);
    if (!warning.isEmpty())
        Q_EMIT notice(warning);
    // With no folder the clock is never started, so checkClock() never fires.
    if (m_schedule.folder.isEmpty())
        return false;
    m_nextRun = firstRunAfter(QDateTime::currentDateTime());
    m_clock.start();
    Q_EMIT notice(QStringLiteral("每日备份：每天 %1 写入 %2，保留最近 %3 份；下一次 %4")
                      .arg(m_schedule.time.toString(QStringLiteral("HH:mm")), m_schedule.folder)
                      .arg(m_schedule.keep)
                      .arg(m_nextRun.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    return true;
}

QDateTime DailyBackup::firstRunAfter(const QDateTime& moment) const
{
    // With the time set to 02:00, a moment of 01:30 gives 02:00 today. A moment of exactly 02:00
    // is not earlier than the run, so it gives 02:00 tomorrow.
    QDateTime run(moment.date(), m_schedule.time);
    return run > moment ? run : run.addDays(1);
}

void DailyBackup::checkClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (now < m_nextRun)
        return;
    // The next run is computed from now before the backup starts. After a long suspend only one
    // backup runs, and the missed days are not repeated.
    m_nextRun = firstRunAfter(now);
    backupNow();
}

void DailyBackup::backupNow()
{
    // A request while a job is running is dropped without emitting finished().
    if (m_job)
        return;
    if (!QDir().mkpath(m_schedule.folder)) {
        const QString error = QStringLiteral("每日备份失败：无法创建文件夹 %1").arg(m_schedule.folder);
        Q_EMIT notice(error);
        Q_EMIT finished(false, error);
        return;
    }
    const QString file = QDir(m_schedule.folder).filePath(datedBackupFileName(QDateTime::currentDateTime()));
    m_job = new BackupJob(m_programFolder, file, this);
    connect(m_job, &BackupJob::finished, this, [this, file](bool ok, const QString& error) {
        // deleteLater() is used because this handler runs inside the job's own signal.
        m_job->deleteLater();
        m_job = nullptr;
        if (!ok) {
            Q_EMIT notice(QStringLiteral("每日备份失败：%1").arg(error));
            Q_EMIT finished(false, error);
            return;
        }
        Q_EMIT notice(QStringLiteral("每日备份已写入 %1").arg(file));
        // Pruning happens only after a successful backup, so a failure never reduces the number of
        // backups kept.
        const QStringList removed = removeOldBackups(m_schedule.folder, m_schedule.keep);
        if (!removed.isEmpty())
            Q_EMIT notice(QStringLiteral("删除了较早的备份：%1").arg(removed.join(QStringLiteral("，"))));
        Q_EMIT finished(true, file);
    });
    m_job->start();
}

} // namespace qxd
