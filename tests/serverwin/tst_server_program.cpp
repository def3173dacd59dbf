// The server program as an operator or systemd runs it, headless: one copy at
// a time, the first start of a new installation, and the orderly end on SIGTERM.
#include "common/net/RemoteConnection.h"
#include "common/net/ServerIni.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "tests/support/AdminLogin.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace qxd;

namespace {

// Port 0 lets the system pick a free port; the probe closes when it returns, and 0 means listen
// failed.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A new installation in a temporary program folder, with free ports, and the
// server program started on it headless.
class ServerProcess {
public:
    // Creates a new installation in its own temporary folder, writes both ports into ServerIP.ini
    // and prepares a headless environment for the server program.
    explicit ServerProcess(const QTemporaryDir& runtimeDir)
    {
        InstallationOptions options { QStringLiteral("测试帐套"), QStringLiteral("admin"),
            QStringLiteral("530726") };
        QString error;
        // A failure is only warned about; start() then fails and shows the program's output.
        if (!createInstallation(folder(), options, &error))
            qWarning("%s", qPrintable(error));
        // Two separate probes give the client port and the notification port.
        port = freePort();
        notifyPort = freePort();
        QFile ini(folder() + QStringLiteral("ServerIP.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(
                QStringLiteral("[server]\nport=%1\nnotifyport=%2\n").arg(port).arg(notifyPort).toUtf8());
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QXD_HOME points the program at this folder, offscreen needs no display, and
        // XDG_RUNTIME_DIR holds the single-instance lock in the test's own directory.
        env.insert(QStringLiteral("QXD_HOME"), folder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        // A 2-second shut-down wait keeps the SIGTERM tests short.
        env.insert(QStringLiteral("QXD_SERVER_SHUTDOWN_SECONDS"), QStringLiteral("2"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(QXD_SERVER_EXE));
        process.setReadChannel(QProcess::StandardError); // what start() waits for
    }
    // Kills a program still running, so no server outlives its test.
    ~ServerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The trailing slash lets callers append a file name directly.
    QString folder() const { return m_dir.path() + u'/'; }
    // Starts the program and waits until it says that it accepts clients.
    bool start()
    {
        process.start();
        if (!process.waitForStarted())
            return false;
        // Waits until stderr has the line with "服务器在端口"; false if the program cannot start or
        // writes nothing for 10 seconds.
        while (!errorOutput().contains(QStringLiteral("服务器在端口"))) {
            if (!process.waitForReadyRead(10000))
                return false;
        }
        return true;
    }
    // readAllStandardError drains the channel, so the text is kept in m_stderr and each call
    // returns everything written so far.
    QString errorOutput() { return m_stderr += QString::fromUtf8(process.readAllStandardError()); }

    QTemporaryDir m_dir;
    QProcess process;
    quint16 port = 0;
    quint16 notifyPort = 0;

private:
    QString m_stderr;
};

} // namespace

class TestServerProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyIsRefused();
    void firstStartCompletesTheInstallation();
    void sigtermWithWorkstationsEndsInOrder_data();
    void sigtermWithWorkstationsEndsInOrder();
    void sigtermWithoutWorkstationsEndsAtOnce();
    void registrationSwitchesWriteUnitsAndEnd();
    void startedBySystemdEndsWithItsLastClient();

private:
    QTemporaryDir m_runtimeDir; // the single-instance lock lives here, not in the user's
};

void TestServerProgram::secondCopyIsRefused()
{
    ServerProcess first(m_runtimeDir);
    QVERIFY2(first.start(), qPrintable(first.errorOutput()));
    // A second copy on the same program folder is refused ...
    ServerProcess second(m_runtimeDir);
    // The second copy has its own installation but is pointed at the first one's folder, so both
    // run on one folder.
    QProcessEnvironment env = second.process.processEnvironment();
    env.insert(QStringLiteral("QXD_HOME"), first.folder());
    second.process.setProcessEnvironment(env);
    second.process.start();
    QVERIFY(second.process.waitForFinished(10000));
    // The second copy must end with exit code 1 and a message containing "已经运行", while the first
    // keeps serving.
    QCOMPARE(second.process.exitCode(), 1);
    QVERIFY2(second.errorOutput().contains(QStringLiteral("已经运行")), qPrintable(second.errorOutput()));

    QCOMPARE(first.process.state(), QProcess::Running);
    RemoteConnection client;
    QVERIFY2(
        client.connectToServer(QStringLiteral("127.0.0.1"), first.port), qPrintable(client.errorString()));

    // ... while another installation on this computer runs its own server.
    ServerProcess other(m_runtimeDir);
    // Another folder with the same runtime directory starts fine, so the lock belongs to the
    // program folder.
    QVERIFY2(other.start(), qPrintable(other.errorOutput()));
}

void TestServerProgram::firstStartCompletesTheInstallation()
{
    ServerProcess server(m_runtimeDir);
    {
        // Before the first start the creation date is set to an old value; the scope closes the
        // database before the server opens it.
        JetDatabase base;
        QVERIFY(base.open(accountSetPath(server.folder(), QStringLiteral("0"))));
        QVERIFY(base.execute(QStringLiteral("update ZT set CJSJ = '2001-02-03' where ZTBH = 1")));
    }
    // createInstallation leaves the fresh marker; the first start must remove it.
    QVERIFY(QFile::exists(freshMarkerPath(server.folder())));
    QVERIFY2(server.start(), qPrintable(server.errorOutput()));

    QVERIFY(!QFile::exists(freshMarkerPath(server.folder())));
    JetDatabase base;
    QVERIFY(base.open(accountSetPath(server.folder(), QStringLiteral("0"))));
    RowSet rows;
    QVERIFY(base.query(QStringLiteral("select CJSJ from ZT where ZTBH = 1"), rows));
    // The first start stamps today's date as the creation date and writes this computer's host
    // name into the ini.
    QCOMPARE(rows.rows.value(0).value(0).toString(), QDate::currentDate().toString(Qt::ISODate));
    const ServerIni ini(server.folder() + QStringLiteral("ServerIP.ini"));
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer")), QSysInfo::machineHostName());
    // The ports the file named before stay.
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("notifyport")),
        QString::number(server.notifyPort));
}

void TestServerProgram::sigtermWithWorkstationsEndsInOrder_data()
{
    QTest::addColumn<bool>("secondSignal");
    QTest::addColumn<QString>("endLine"); // how the log says it ended
    QTest::newRow("after the wait") << false << QStringLiteral("等待结束");
    QTest::newRow("second signal cuts the wait") << true << QStringLiteral("再次收到信号");
}

void TestServerProgram::sigtermWithWorkstationsEndsInOrder()
{
    QFETCH(bool, secondSignal);
    QFETCH(QString, endLine);
    ServerProcess server(m_runtimeDir);
    QVERIFY2(server.start(), qPrintable(server.errorOutput()));
    RemoteConnection client;
    QVERIFY2(
        client.connectToServer(QStringLiteral("127.0.0.1"), server.port), qPrintable(client.errorString()));
    // Lists pc-1 and connects to the notification port with "IMOK", so SIGTERM has one workstation
    // to tell.
    QVERIFY(client.call(QStringLiteral("GetClient"), { QStringLiteral("pc-1"), QStringLiteral("In") }));
    QTcpSocket notice;
    notice.connectToHost(QHostAddress::LocalHost, server.notifyPort);
    QVERIFY(notice.waitForConnected(5000));
    notice.write("IMOK");
    QVERIFY(notice.waitForBytesWritten(5000));

    ::kill(pid_t(server.process.processId()), SIGTERM);
    QVERIFY(notice.waitForReadyRead(5000));
    QCOMPARE(notice.readAll(), QByteArray("Stop"));

    // During the wait the server still serves, but refuses logins.
    RemoteConnection late;
    QVERIFY2(late.connectToServer(QStringLiteral("127.0.0.1"), server.port), qPrintable(late.errorString()));
    QCborValue timeOver;
    QVERIFY(late.call(QStringLiteral("IsTimeOver"), {}, &timeOver));
    QCOMPARE(timeOver, QCborValue(true));

    // A second SIGTERM cuts the wait short; both ways the program must end normally with exit code
    // 0 and log the matching end line.
    if (secondSignal)
        ::kill(pid_t(server.process.processId()), SIGTERM);
    QVERIFY(server.process.waitForFinished(15000));
    QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process.exitCode(), 0);
    const QString log = server.errorOutput();
    // The log must report that one workstation was notified.
    QVERIFY2(log.contains(QStringLiteral("已通知 1 台客户机")), qPrintable(log));
    QVERIFY2(log.contains(endLine), qPrintable(log));
}

void TestServerProgram::sigtermWithoutWorkstationsEndsAtOnce()
{
    ServerProcess server(m_runtimeDir);
    QVERIFY2(server.start(), qPrintable(server.errorOutput()));
    ::kill(pid_t(server.process.processId()), SIGTERM);
    QVERIFY(server.process.waitForFinished(15000));
    QCOMPARE(server.process.exitCode(), 0);
    // With no workstation there is no wait, and nothing is reported as notified.
    QVERIFY2(!server.errorOutput().contains(QStringLiteral("已通知")), qPrintable(server.errorOutput()));
}

void TestServerProgram::registrationSwitchesWriteUnitsAndEnd()
{
    ServerProcess server(m_runtimeDir);
    QTemporaryDir units;
    const QString socketUnit = units.filePath(QStringLiteral("qxd-zide-ser.socket"));
    // /RegServer with a folder writes the socket unit with the configured port as ListenStream and
    // ends with exit code 0.
    server.process.setArguments({ QStringLiteral("/RegServer"), units.path() });
    server.process.start();
    QVERIFY(server.process.waitForFinished(10000));
    QCOMPARE(server.process.exitCode(), 0);
    QFile socket(socketUnit);
    QVERIFY(socket.open(QIODevice::ReadOnly));
    QVERIFY(socket.readAll().contains(QStringLiteral("ListenStream=%1\n").arg(server.port).toUtf8()));
    // The switch registers and ends: it starts no server.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, server.port);
    // Nothing listens on the port within 300 ms, so registering starts no server.
    QVERIFY(!probe.waitForConnected(300));

    // The lower-case -unregserver switch removes the unit again.
    server.process.setArguments({ QStringLiteral("-unregserver"), units.path() });
    server.process.start();
    QVERIFY(server.process.waitForFinished(10000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY(!QFile::exists(socketUnit));
}

void TestServerProgram::startedBySystemdEndsWithItsLastClient()
{
    ServerProcess server(m_runtimeDir);
    // dup2 in the child, before exec, puts the test's listening socket at descriptor 3, as systemd
    // would.
    QTcpServer passed; // the socket systemd would hold and pass on as descriptor 3
    QVERIFY(passed.listen(QHostAddress::LocalHost, 0));
    const int descriptor = int(passed.socketDescriptor());
    server.process.setChildProcessModifier([descriptor] { ::dup2(descriptor, 3); });
    // A shell in between learns the process id that the server will have.
    QProcessEnvironment env = server.process.processEnvironment();
    // LISTEN_FDS says one socket is passed; the shell sets LISTEN_PID to its own pid ($$), and
    // exec replaces the shell with the server ($0), which keeps that pid.
    env.insert(QStringLiteral("LISTEN_FDS"), QStringLiteral("1"));
    server.process.setProcessEnvironment(env);
    server.process.setArguments(
        { QStringLiteral("-c"), QStringLiteral("LISTEN_PID=$$ exec \"$0\""), server.process.program() });
    server.process.setProgram(QStringLiteral("/bin/sh"));
    // The server serves on the passed socket, so clients use its port rather than the one written
    // to the ini.
    server.port = passed.serverPort();
    QVERIFY2(server.start(), qPrintable(server.errorOutput()));
    // The test closes its own copy; the server still holds descriptor 3.
    passed.close();

    {
        // While this logged-in client exists the server keeps running; after it goes, the server
        // must end with exit code 0 and mention systemd in its log.
        RemoteConnection client;
        QVERIFY2(client.connectToServer(QStringLiteral("127.0.0.1"), server.port),
            qPrintable(client.errorString()));
        QVERIFY(qxd::test::logInAsAdmin(client));
        QCOMPARE(server.process.state(), QProcess::Running);
    }
    QVERIFY(server.process.waitForFinished(10000));
    QCOMPARE(server.process.exitCode(), 0);
    QVERIFY2(server.errorOutput().contains(QStringLiteral("systemd")), qPrintable(server.errorOutput()));
}

QTEST_GUILESS_MAIN(TestServerProgram)
#include "tst_server_program.moc"
