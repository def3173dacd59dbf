/*
 * Runs a backup from the server window. A save dialog picks the zip file, then a BackupJob writes
 * it while a window-modal progress dialog shows its permille steps and forwards Cancel. A local
 * event loop waits for the job's finished signal before the result is reported.
 */
#include "server/window/ServerBackup.h"

#include "common/ui/Dialogs.h"
#include "server/backup/BackupJob.h"
#include "server/backup/BackupRetention.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>

namespace qxd {

QString backupFromWindow(QWidget* parent, const QString& programFolder)
{
    const QString caption = QStringLiteral("备份数据");
    QString file = Dialogs::saveFileName(parent, caption,
        QDir::home().filePath(datedBackupFileName(QDateTime::currentDateTime())),
        QStringLiteral("备份文件 (*.zip)"));
    if (file.isEmpty())
        return {};
    // A name typed without a suffix gets .zip; any other suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".zip");

    QProgressDialog progress(QStringLiteral("正在备份数据…"), QStringLiteral("取消"), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("BackupProgress"));
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With neither auto close nor auto reset, reaching 1000 neither hides nor resets the dialog
    // before finished arrives; it is closed once the loop ends.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    BackupJob job(programFolder, file);
    bool ok = false;
    QString error;
    QEventLoop wait;
    QObject::connect(&job, &BackupJob::progressed, &progress, [&progress](int permille, const QString& step) {
        progress.setValue(permille);
        progress.setLabelText(step);
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &BackupJob::cancel);
    QObject::connect(&job, &BackupJob::finished, &wait, [&](bool done, const QString& message) {
        ok = done;
        error = message;
        wait.quit();
    });
    job.start();
    // The nested loop keeps the window and the dialog responsive while the job runs, and returns
    // when finished has been handled.
    wait.exec();
    progress.close();
    if (job.isRunning()) // the program is ending: the job cancels and cleans up
        return {};

    if (ok) {
        Dialogs::information(
            parent, QStringLiteral("数据已备份到 %1").arg(QDir::toNativeSeparators(file)), caption);
        return file;
    }
    if (job.wasCancelled())
        Dialogs::information(parent, QStringLiteral("备份已取消，没有写入文件"), caption);
    else
        Dialogs::warning(parent, QStringLiteral("备份失败：%1").arg(error), caption);
    return {};
}

} // namespace qxd
