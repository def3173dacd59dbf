// Backups of a running server: the window's "备份数据" writes a checked backup
// (and a cancel leaves no file); the daily backup keeps the newest N.
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"
#include "server/backup/BackupCheck.h"
#include "server/core/DailyBackup.h"
#include "server/core/NotificationServer.h"
#include "server/core/OrderlyShutdown.h"
#include "server/window/frmDorva.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qxd;

// Tests backups taken from a running test server. Each test gets a fresh server, notification
// server, orderly-shutdown object and window, built in init and torn down in reverse order in
// cleanup. Dialogs run in test mode: the window's save-file prompt takes a file name preset by the
// test, and each message shown is recorded so the test can read it back. The two window tests
// press the backup button, then inspect the zip and the recorded messages. The daily test writes
// settings into the server's ini file, starts the schedule, runs one backup at once and checks
// which files remain.
class TestBackupServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowWritesACheckedBackup();
    void windowCancelLeavesNoFile();
    void dailyBackupKeepsTheNewest();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<NotificationServer> m_notifier;
    std::unique_ptr<OrderlyShutdown> m_shutdown;
    std::unique_ptr<TDorva> m_window;
};

void TestBackupServer::initTestCase()
{
    // Set once for the whole run, before any window exists, so every test below can preset file
    // names and read back Dialogs::shown() instead of waiting on a person.
    Dialogs::setTestMode(true);
}

void TestBackupServer::init()
{
    m_server = std::make_unique<TestServer>();
    // Stops here with the server's own error text if it did not start, before anything else is
    // built on its state.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_notifier = std::make_unique<NotificationServer>();
    m_shutdown = std::make_unique<OrderlyShutdown>(m_server->state(), m_notifier.get());
    m_window = std::make_unique<TDorva>(m_server->state(), m_shutdown.get(), TDorva::Tray::None);
    // Drops records left by an earlier test, so the counts and lastShown() below see only this
    // test's dialogs.
    Dialogs::clearShown();
}

void TestBackupServer::cleanup()
{
    // Goes in reverse of construction: the window was given the shutdown object and the server
    // state, and the shutdown object was given the notifier, so each is destroyed before what it
    // was handed.
    m_window.reset();
    m_shutdown.reset();
    m_notifier.reset();
    m_server.reset();
}

void TestBackupServer::windowWritesACheckedBackup()
{
    QTemporaryDir out;
    Dialogs::setNextFileName(out.filePath(QStringLiteral("备份"))); // ".zip" is added
    // The checks run straight after click() returns, so the backup, its check and its closing
    // message must all be finished by then.
    m_window->BtnBackup->click();

    const QString file = out.filePath(QStringLiteral("备份.zip"));
    const BackupCheck check = checkBackup(file);
    QVERIFY2(check.passed(), qPrintable(check.problems.join(u'\n')));
    QCOMPARE(check.databases, 3);
    const QList<Dialogs::Shown> shown = Dialogs::shown();
    // Exactly two dialogs are expected: the save-file prompt first, then a message naming the full
    // path of the written zip.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, QStringLiteral("save-file"));
    QVERIFY2(shown[1].text.contains(file), qPrintable(shown[1].text));
}

void TestBackupServer::windowCancelLeavesNoFile()
{
    QTemporaryDir out;
    Dialogs::setNextFileName(out.filePath(QStringLiteral("cancelled.zip")));
    // The first event the backup's wait handles: the operator presses 取消.
    QTimer::singleShot(0, m_window.get(), [this] {
        // The progress dialog is found by its object name, so renaming it in the window breaks
        // this lookup.
        auto* progress = m_window->findChild<QProgressDialog*>(QStringLiteral("BackupProgress"));
        QVERIFY(progress);
        // The first push button inside the progress dialog is taken to be its cancel button.
        progress->findChild<QPushButton*>()->click();
    });
    m_window->BtnBackup->click();

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("备份已取消，没有写入文件"));
    // Hidden entries are listed too, so a leftover partial or temporary file would also fail this
    // comparison.
    QCOMPARE(
        QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestBackupServer::dailyBackupKeepsTheNewest()
{
    // folder() is joined by plain concatenation, so it must already end with a separator.
    const QDir folder(m_server->folder() + QStringLiteral("backups"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Three older backups plus an unrelated file. With keep set to 2, the new run should leave
    // only the newest old backup, the new one and notes.txt.
    const QStringList older = { QStringLiteral("qxd-backup-20200101-020000.zip"),
        QStringLiteral("qxd-backup-20200102-020000.zip"), QStringLiteral("qxd-backup-20200103-020000.zip") };
    for (const QString& name : older + QStringList { QStringLiteral("notes.txt") }) {
        QFile file(folder.filePath(name));
        // Opening for writing creates an empty file; only the names matter here.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ServerIni ini(m_server->folder() + QStringLiteral("ServerIP.ini"));
    ini.setValue(QStringLiteral("Backup"), QStringLiteral("Folder"), QStringLiteral("backups"));
    ini.setValue(QStringLiteral("backup"), QStringLiteral("keep"), QStringLiteral("2"));
    // Written without a leading zero; the schedule must still read it as QTime(3, 30).
    ini.setValue(QStringLiteral("backup"), QStringLiteral("time"), QStringLiteral("3:30"));
    QVERIFY(ini.sync());

    DailyBackup daily(m_server->folder());
    QVERIFY(daily.start());
    QCOMPARE(daily.schedule().time, QTime(3, 30));
    QCOMPARE(daily.nextRun().time(), QTime(3, 30));
    // The next run is strictly after now and at most one day ahead, whichever side of 3:30 the
    // test runs on.
    QVERIFY(daily.nextRun() > QDateTime::currentDateTime());
    QVERIFY(daily.nextRun() <= QDateTime::currentDateTime().addDays(1));

    QSignalSpy finished(&daily, &DailyBackup::finished);
    daily.backupNow();
    QVERIFY(finished.wait(60000));
    // finished carries a success flag and a text. On failure the text is shown as the error; on
    // success it is the written file's path.
    QVERIFY2(finished[0][0].toBool(), qPrintable(finished[0][1].toString()));
    const QString written = finished[0][1].toString();
    QVERIFY(checkBackup(written).passed());
    // Sorted by name: "notes.txt" comes before "qxd-…" because 'n' < 'q', then 20200103, then the
    // new backup. The 20200101 and 20200102 files must be gone.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
        QStringList({ QStringLiteral("notes.txt"), older.last(), QFileInfo(written).fileName() }));
}

QTEST_MAIN(TestBackupServer)
#include "tst_backup_server.moc"
