// The main window: tabs, entries, the due-appointment check against a real
// server, the shut-down notice with its countdown, and the lost connection.
#include "client/app/ClientEntries.h"
#include "client/main/ApplicationEvents.h"
#include "client/main/CloseMessage.h"
#include "client/main/CustomerManagement.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/Dialogs.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestServer.h"

#include "common/net/ServerIni.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace qxd;

// init builds everything fresh for each test: a server, a local listener whose port goes into
// ServerIP.ini as the notify port, and a data module logged in as admin. The login globals are set
// directly. cleanup tears these down in reverse order.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showTab();
    void entriesWithoutFormAreDisabled();
    void dueAppointmentFound();
    void stopOpensCountdowns();
    void lostConnectionEndsOnce();

private:
    void startWindow();
    TestServer* m_server = nullptr;
    TfrmDataModule* m_module = nullptr;
    // It listens on a free local port. The window connects to it as its notify port, sends "IMOK",
    // and reacts to "Stop".
    QTcpServer m_notify;
    // The window can delete itself when closed. QPointer then becomes null, and deleting null in
    // cleanup does nothing.
    QPointer<TfrmCustomerManagement> m_window;
    QList<int> m_ends;
};

void TestMainWindow::initTestCase()
{
    Dialogs::setTestMode(true);
    // Ending the program is replaced by recording its exit code, so a test can count how often the
    // program would end and with which code.
    ApplicationEvents::setEndProgram([this](int code) { m_ends.append(code); });
    TfrmCloseMessage::setDefaults(3, 20);
}

void TestMainWindow::init()
{
    m_server = new TestServer;
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    // Port 0 lets the system choose a free port, which is then written into the settings.
    QVERIFY(m_notify.listen(QHostAddress::LocalHost, 0));
    qputenv("QXD_HOME", m_server->folder().toUtf8());
    // Beside the installation's own settings (its database among them).
    ServerIni ini(m_server->folder() + QStringLiteral("ServerIP.ini"));
    ini.setValue(QStringLiteral("server"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server"), QStringLiteral("port"), QString::number(m_server->port()));
    ini.setValue(
        QStringLiteral("server"), QStringLiteral("notifyport"), QString::number(m_notify.serverPort()));
    // The settings are synced to disk before the data module is created and connects.
    QVERIFY(ini.sync());
    m_module = new TfrmDataModule;
    QVERIFY(m_module->SocketConnection1->connectToServer(m_server->host(), m_server->port()));
    QVERIFY(qxd::test::logInAsAdmin(*m_module->SocketConnection1));
    // These globals are set by hand to what the login dialog would fill in, since no dialog runs
    // here.
    LoginAccountSet = QStringLiteral("1.默认帐套");
    LoginAccountSetNo = QStringLiteral("1");
    LoginUserName = QStringLiteral("admin");
    LoginUserCode = QStringLiteral("1");
    ServerComputer.clear();
    ServerIP = QStringLiteral("127.0.0.1");
    LocalComputerName = QStringLiteral("pc-test");
    // Recorded messages, hooks and exit codes are cleared, so each test counts only what it
    // causes.
    Dialogs::clearShown();
    ApplicationEvents::reset();
    m_ends.clear();
}

void TestMainWindow::cleanup()
{
    delete m_window;
    delete m_module;
    m_notify.close();
    delete m_server;
}

void TestMainWindow::startWindow()
{
    // startServices is what makes the window connect to the notify port. Tests that accept a
    // connection therefore use startWindow, not the bare constructor.
    m_window = new TfrmCustomerManagement(clientEntries());
    m_window->showLoginState(true);
    m_window->startServices();
}

// Clicking tab picture ImgSet_a switches to tab 2. The _a and _b pictures swap, so the current tab
// shows its _b picture and the others show _a.
void TestMainWindow::showTab()
{
    m_window = new TfrmCustomerManagement(clientEntries());
    QVERIFY(m_window->PnlAdd->isVisibleTo(m_window) && m_window->ImgAdd_b->isVisibleTo(m_window));
    QTest::mouseClick(m_window->ImgSet_a, Qt::LeftButton);
    QCOMPARE(m_window->currentTab(), 2);
    QVERIFY(m_window->PnlSet->isVisibleTo(m_window) && !m_window->PnlAdd->isVisibleTo(m_window));
    QVERIFY(!m_window->ImgSet_a->isVisibleTo(m_window) && m_window->ImgAdd_a->isVisibleTo(m_window));
    // The highlighted picture of the current tab does nothing.
    QTest::mouseClick(m_window->ImgSet_b, Qt::LeftButton);
    QCOMPARE(m_window->currentTab(), 2);
    QVERIFY(m_window->PnlSet->isVisibleTo(m_window) && m_window->ImgSet_b->isVisibleTo(m_window));
}

void TestMainWindow::entriesWithoutFormAreDisabled()
{
    // An entry whose form has not landed yet: the client's entries with one opener taken away.
    QList<MainEntry> entries = clientEntries();
    for (MainEntry& entry : entries)
        if (entry.item == QLatin1String("N27"))
            entry.open = nullptr;
    // An entry without an opener is disabled in both the menu and the shortcuts. Entries with
    // openers stay enabled, and N13 is hidden.
    m_window = new TfrmCustomerManagement(entries);
    QVERIFY(!m_window->menuItem(QStringLiteral("N27"))->isEnabled());
    QVERIFY(!m_window->shortcut(QStringLiteral("N27"))->isEnabled());
    QVERIFY(m_window->menuItem(QStringLiteral("N18"))->isEnabled());
    QCOMPARE(m_window->shortcut(QStringLiteral("NChanPinSet"))->findChildren<QLabel*>().last()->text(),
        QStringLiteral("服务项维护"));
    QVERIFY(m_window->menuItem(QStringLiteral("N4"))->isEnabled());
    QVERIFY(!m_window->menuItem(QStringLiteral("N13"))->isVisible());
    int opened = 0;
    // Setting an opener afterwards enables the entry, and triggering the menu item calls it
    // exactly once.
    m_window->setOpener(QStringLiteral("N27"), [&](TfrmCustomerManagement&) { ++opened; });
    QVERIFY(m_window->menuItem(QStringLiteral("N27"))->isEnabled());
    m_window->menuItem(QStringLiteral("N27"))->trigger();
    QCOMPARE(opened, 1);
}

void TestMainWindow::dueAppointmentFound()
{
    startWindow();
    screenshot(m_window, QStringLiteral("mainwindow"));
    QCOMPARE(m_window->statusText(0), QStringLiteral("帐套：1.默认帐套"));
    QCOMPARE(m_window->statusText(2),
        QStringLiteral("操作日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    int shown = 0;
    m_window->setDueAppointmentsHandler([&](QWidget*) { ++shown; });
    // No appointment exists yet, so the check finds nothing.
    QVERIFY(!m_window->CheckDueAppointments());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // One for another author only, one for everybody due today.
    ExecSQLText(*m_module->ADOQryComm,
        QStringLiteral("insert into T_KH_YUYUE(N_ID, D_YY_DATE, I_TX_DAY, I_TX_PL, B_CURRENT, N_REG_ID_FK) "
                       "values('YY00000001', '%1', '0', '1', '1', '9')")
            .arg(today));
    QVERIFY(!m_window->CheckDueAppointments());
    ExecSQLText(*m_module->ADOQryComm,
        QStringLiteral("insert into T_KH_YUYUE(N_ID, D_YY_DATE, I_TX_DAY, I_TX_PL, B_CURRENT, N_REG_ID_FK) "
                       "values('YY00000002', '%1', '0', '1', '0', '9')")
            .arg(today));
    // Only the second row matches. The handler runs once, and the query behind the check holds
    // that one record.
    QVERIFY(m_window->CheckDueAppointments());
    QCOMPARE(shown, 1);
    QCOMPARE(m_module->ADOQryComm->RecordCount(), 1);
}

void TestMainWindow::stopOpensCountdowns()
{
    startWindow();
    QVERIFY(m_notify.waitForNewConnection(3000));
    QTcpSocket* peer = m_notify.nextPendingConnection();
    // Waits until the window's first bytes arrive, polling in short reads.
    QTRY_COMPARE(peer->bytesAvailable() > 0 || peer->waitForReadyRead(50), true);
    QCOMPARE(peer->readAll(), QByteArray("IMOK"));

    QList<QWidget*> dialogs;
    connect(
        m_window, &TfrmCustomerManagement::countdownStarted, this, [&](QWidget* d) { dialogs.append(d); });
    // Each "Stop" opens a new countdown dialog, announced through countdownStarted.
    peer->write("Stop");
    peer->flush();
    QTRY_COMPARE(dialogs.size(), 1);
    // Hiding the first one does not stop it; a second notice opens a second one.
    dialogs[0]->close();
    QVERIFY(!dialogs[0]->isVisible());
    peer->write("Stop");
    peer->flush();
    QTRY_COMPARE(dialogs.size(), 2);
    QTRY_VERIFY(!m_ends.isEmpty());
    QCOMPARE(m_ends.first(), 0);
    // The first end has code 0. Both countdowns end the program, and the closed first one reaches
    // -1 while hidden. No message box is shown on this path.
    QTRY_COMPARE(m_ends.size(), 2); // each countdown ends the program when it reaches -1
    QVERIFY(m_window->statusText(4).startsWith(QStringLiteral("倒计时：")));
    QCOMPARE(static_cast<TfrmCloseMessage*>(dialogs[0])->counter(), -1);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestMainWindow::lostConnectionEndsOnce()
{
    startWindow();
    QVERIFY(m_notify.waitForNewConnection(3000));
    QTcpSocket* peer = m_notify.nextPendingConnection();
    // The server goes away: the notification socket breaks, and the next
    // statement fails on the lost data connection too.
    peer->close();
    // Deleting the server breaks both the notify socket and the data connection. The program must
    // end once, with code 1 and one message.
    delete m_server;
    m_server = nullptr;
    QTRY_COMPARE(m_ends.size(), 1);
    QCOMPARE(m_ends.first(), 1);
    QTest::qWait(300); // any further error must not bring a second message
    QCOMPARE(m_ends.size(), 1);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("服务器已经断开,请检查服务器后重新进入系统!"));

    // An error thrown out of an event handler reaches the hook: a lost
    // connection ends the program, anything else is dropped silently.
    ApplicationEvents::reset();
    Dialogs::clearShown();
    // DataError thrown from a timer callback is dropped: nothing ends and nothing is shown.
    // ConnectionLostError ends the program and shows one message.
    QTimer::singleShot(0, [] { throw DataError(QStringLiteral("其他错误")); });
    QTest::qWait(50);
    QCOMPARE(m_ends.size(), 1);
    QVERIFY(Dialogs::shown().isEmpty());
    QTimer::singleShot(0, [] { throw ConnectionLostError(QStringLiteral("断开")); });
    QTRY_COMPARE(m_ends.size(), 2);
    QCOMPARE(Dialogs::shown().size(), 1);
}

// Written by hand instead of QTEST_MAIN, so the tests run inside a QxdApplication.
int main(int argc, char** argv)
{
    QxdApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
