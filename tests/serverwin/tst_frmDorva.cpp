// The server window against a real server: the workstation list fed by
// GetClient, "退出" with and without workstations, the shut-down wait that
// cannot be closed early, and the close box with and without a tray.
#include "common/net/RemoteConnection.h"
#include "common/ui/Dialogs.h"
#include "server/core/NotificationServer.h"
#include "server/core/OrderlyShutdown.h"
#include "server/core/ServerState.h"
#include "server/window/ServerCloseMessage.h"
#include "server/window/frmDorva.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qxd;

class TestFrmDorva : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listFollowsGetClient();
    void exitWithoutWorkstationsEndsAtOnce();
    void exitAfterYesStopsWorkstationsAndWaits();
    void waitCannotBeClosedEarly();
    void closeBoxHidesOnlyWithTray();
    void logButtonOpensTheServersViewer();

private:
    QStringList listedNames() const;
    bool callGetClient(const QString& name, const QString& inOut);
    bool isTimeOver();

    // Each test gets fresh instances; the window and shutdown object are given pointers to the
    // server state and notifier.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<NotificationServer> m_notifier;
    std::unique_ptr<OrderlyShutdown> m_shutdown;
    std::unique_ptr<TDorva> m_window;
    std::unique_ptr<RemoteConnection> m_client;
};

void TestFrmDorva::initTestCase()
{
    // Test mode lets the tests read the dialogs with shown() and set the answers ahead with
    // setNextAnswer.
    Dialogs::setTestMode(true);
    // Shortens the shut-down wait to 2 seconds, which the wait dialog's label is expected to show.
    qputenv("QXD_SERVER_SHUTDOWN_SECONDS", "2");
}

void TestFrmDorva::init()
{
    // A new server for each test, so listed workstations and the closing state do not carry over.
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_notifier = std::make_unique<NotificationServer>();
    // Port 0 picks a free port; workstations reach it through serverPort().
    QVERIFY(m_notifier->listen(QHostAddress::LocalHost, 0));
    m_shutdown = std::make_unique<OrderlyShutdown>(m_server->state(), m_notifier.get());
    // Tray::None means closing the window ends the program, as closeBoxHidesOnlyWithTray checks.
    m_window = std::make_unique<TDorva>(m_server->state(), m_shutdown.get(), TDorva::Tray::None);
    m_client = std::make_unique<RemoteConnection>();
    QVERIFY2(
        m_client->connectToServer(m_server->host(), m_server->port()), qPrintable(m_client->errorString()));
    // Drops any dialogs recorded while setting up.
    Dialogs::clearShown();
}

void TestFrmDorva::cleanup()
{
    // Resets in the reverse order of init, so each object goes before the objects it was given
    // pointers to.
    m_client.reset();
    m_window.reset();
    m_shutdown.reset();
    m_notifier.reset();
    m_server.reset();
}

QStringList TestFrmDorva::listedNames() const
{
    QStringList names;
    const auto* list = m_window->findChild<QListWidget*>(QStringLiteral("ListBoxClient"));
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

// GetClient with a name and "In" or "Out" is the call that updates the window's workstation list.
bool TestFrmDorva::callGetClient(const QString& name, const QString& inOut)
{
    return m_client->call(QStringLiteral("GetClient"), { name, inOut });
}

bool TestFrmDorva::isTimeOver()
{
    QCborValue result;
    // False both when the call fails and when the server reports it is not closing.
    return m_client->call(QStringLiteral("IsTimeOver"), {}, &result) && result.toBool();
}

void TestFrmDorva::listFollowsGetClient()
{
    const auto* count = m_window->findChild<QLabel*>(QStringLiteral("LabelNum"));
    QCOMPARE(count->text(), QStringLiteral("连接客户机数：0 台"));
    // pc-1 comes in twice but must be listed once, so the list has two entries.
    for (const char* name : { "pc-1", "pc-2", "pc-1" })
        QVERIFY(callGetClient(QString::fromLatin1(name), QStringLiteral("In")));
    // The list is updated later, so this polls.
    QTRY_COMPARE(listedNames(), QStringList({ QStringLiteral("pc-1"), QStringLiteral("pc-2") }));
    QCOMPARE(count->text(), QStringLiteral("连接客户机数：2 台"));
    QVERIFY(callGetClient(QStringLiteral("pc-1"), QStringLiteral("Out")));
    QTRY_COMPARE(listedNames(), QStringList({ QStringLiteral("pc-2") }));
    QCOMPARE(count->text(), QStringLiteral("连接客户机数：1 台"));
}

void TestFrmDorva::exitWithoutWorkstationsEndsAtOnce()
{
    QSignalSpy ends(m_window.get(), &TDorva::programEnd);
    // With no workstation listed, "退出" ends at once, asks nothing and leaves logins open.
    m_window->findChild<QAction*>(QStringLiteral("NExit"))->trigger();
    QCOMPARE(ends.count(), 1);
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(!isTimeOver());
}

void TestFrmDorva::exitAfterYesStopsWorkstationsAndWaits()
{
    // The workstation is both listed through GetClient and connected to the notification port with
    // "IMOK".
    QVERIFY(callGetClient(QStringLiteral("pc-1"), QStringLiteral("In")));
    QTcpSocket workstation;
    workstation.connectToHost(QHostAddress::LocalHost, m_notifier->serverPort());
    workstation.write("IMOK");
    QTRY_COMPARE(m_notifier->workstationCount(), 1);
    QSignalSpy ends(m_window.get(), &TDorva::programEnd);
    auto* exit = m_window->findChild<QAction*>(QStringLiteral("NExit"));

    // No: the server goes on as before.
    Dialogs::setNextAnswer(QMessageBox::No);
    // Answering No shows the warning, sends nothing within 50 ms, keeps logins open and does not
    // end.
    exit->trigger();
    QCOMPARE(
        Dialogs::lastShown().text, QStringLiteral("服务器正在运行中,若退出则会导致其它连接机器运行出错!"));
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("警告"));
    QTest::qWait(50);
    QCOMPARE(workstation.bytesAvailable(), 0);
    QVERIFY(!isTimeOver());
    QCOMPARE(ends.count(), 0);

    // Yes: logins refused, "Stop" sent, the wait shown; the end comes after it.
    Dialogs::clearShown();
    Dialogs::setNextAnswer(QMessageBox::Yes);
    // Answering Yes refuses logins at once, sends "Stop" and shows the wait, which starts from the
    // 2 seconds set in the environment.
    exit->trigger();
    QVERIFY(isTimeOver());
    QTRY_COMPARE(workstation.bytesAvailable(), 4);
    QCOMPARE(workstation.readAll(), QByteArray("Stop"));
    auto* wait = m_window->findChild<TfrmServerCloseMessage*>();
    QVERIFY(wait && wait->isVisible());
    QCOMPARE(wait->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("2"));
    QCOMPARE(ends.count(), 0);
    // A second "退出" during the wait neither asks nor ends early.
    exit->trigger();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(ends.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 5000);
}

void TestFrmDorva::waitCannotBeClosedEarly()
{
    // A 3-second wait with its timer stopped, so the label stays at 3 while closing is tried.
    TfrmServerCloseMessage wait(3);
    wait.Timer1->stop();
    wait.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wait));
    QCOMPARE(wait.windowTitle(), QStringLiteral("提示"));
    QCOMPARE(wait.Label1->text(), QStringLiteral("3"));
    // Neither close() nor Escape may hide the dialog.
    wait.close();
    QTest::keyClick(&wait, Qt::Key_Escape);
    QVERIFY(wait.isVisible());

    // Restarted at 10 ms ticks, the countdown reaches 0 and the dialog closes itself as accepted.
    wait.Timer1->start(10);
    QTRY_VERIFY(!wait.isVisible());
    QCOMPARE(wait.Label1->text(), QStringLiteral("0"));
    QCOMPARE(wait.result(), int(QDialog::Accepted));
}

void TestFrmDorva::closeBoxHidesOnlyWithTray()
{
    QSignalSpy ends(m_window.get(), &TDorva::programEnd);
    // A separate window with a tray: its close button only hides it and does not end the program.
    TDorva trayWindow(m_server->state(), m_shutdown.get(), TDorva::Tray::Use);
    QSignalSpy trayEnds(&trayWindow, &TDorva::programEnd);
    trayWindow.findChild<QAction*>(QStringLiteral("Nshow"))->trigger();
    QVERIFY(trayWindow.isVisible());
    trayWindow.findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click(); // 关闭
    QVERIFY(!trayWindow.isVisible());
    QCOMPARE(trayEnds.count(), 0);

    // Without a tray nothing could bring the window back: closing it is "退出".
    m_window->showWindow();
    m_window->close();
    QCOMPARE(ends.count(), 1);
}

void TestFrmDorva::logButtonOpensTheServersViewer()
{
    // The viewer is modal: look at it from inside its own event loop, then close it.
    QString shownTitle;
    // click() below does not return until the modal viewer closes, so this runs inside the
    // viewer's event loop, reads its name and title, then closes it.
    QTimer::singleShot(0, this, [&shownTitle] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* viewer = QApplication::activeModalWidget();
        shownTitle = viewer->objectName() + u' ' + viewer->windowTitle();
        viewer->close();
    });
    m_window->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
    QCOMPARE(shownTitle, QStringLiteral("frmJXC_LogFile 系统操作日志"));
    // Opening the viewer must not have shown any message.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
}

QTEST_MAIN(TestFrmDorva)
#include "tst_frmDorva.moc"
