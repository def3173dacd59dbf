// The notification port and the orderly shut-down of the server core: every
// workstation that can be reached hears "Stop", logins are refused afterwards.
#include "common/net/RemoteConnection.h"
#include "server/core/NotificationServer.h"
#include "server/core/OrderlyShutdown.h"
#include "server/core/ServerState.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace qxd;

class TestNotification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopReachesEveryWorkstationStillThere();
    void announceRefusesLoginsAndTellsWorkstations();
    void workstationsCountListedAndNotified();

private:
    static std::unique_ptr<QTcpSocket> connectWorkstation(const NotificationServer& notifier);
};

std::unique_ptr<QTcpSocket> TestNotification::connectWorkstation(const NotificationServer& notifier)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, notifier.serverPort());
    socket->write("IMOK");
    return socket;
}

void TestNotification::stopReachesEveryWorkstationStillThere()
{
    NotificationServer notifier;
    QVERIFY(notifier.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTcpSocket>> workstations;
    for (int i = 0; i < 3; ++i)
        workstations.push_back(connectWorkstation(notifier));
    QTRY_COMPARE(notifier.workstationCount(), 3);

    // The middle one goes away; the ones after it must still be told.
    workstations[1]->disconnectFromHost();
    QTRY_COMPARE(notifier.workstationCount(), 2);
    QCOMPARE(notifier.sendStop(), 2);
    // "IMOK" is never answered: the workstations hear "Stop" and nothing else.
    for (int i : { 0, 2 }) {
        QTRY_COMPARE(workstations[i]->bytesAvailable(), 4);
        QCOMPARE(workstations[i]->readAll(), QByteArray("Stop"));
    }
}

void TestNotification::announceRefusesLoginsAndTellsWorkstations()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    NotificationServer notifier;
    QVERIFY(notifier.listen(QHostAddress::LocalHost, 0));
    OrderlyShutdown shutdown(server.state(), &notifier);
    const auto workstation = connectWorkstation(notifier);
    QTRY_COMPARE(notifier.workstationCount(), 1);

    RemoteConnection before;
    QVERIFY2(before.connectToServer(server.host(), server.port()), qPrintable(before.errorString()));
    QCborValue timeOver;
    QVERIFY(before.call(QStringLiteral("IsTimeOver"), {}, &timeOver));
    QCOMPARE(timeOver, QCborValue(false));

    QVERIFY(!shutdown.isUnderWay());
    QCOMPARE(shutdown.announce(), 1);
    QVERIFY(shutdown.isUnderWay());
    QTRY_COMPARE(workstation->bytesAvailable(), 4);
    QCOMPARE(workstation->readAll(), QByteArray("Stop"));

    // A login from now on is told that the server is closing; so is a client
    // that was already connected.
    RemoteConnection after;
    QVERIFY2(after.connectToServer(server.host(), server.port()), qPrintable(after.errorString()));
    for (RemoteConnection* client : { &before, &after }) {
        QVERIFY(client->call(QStringLiteral("IsTimeOver"), {}, &timeOver));
        QCOMPARE(timeOver, QCborValue(true));
    }
}

void TestNotification::workstationsCountListedAndNotified()
{
    ServerState state(QDir::tempPath());
    NotificationServer notifier;
    QVERIFY(notifier.listen(QHostAddress::LocalHost, 0));
    OrderlyShutdown shutdown(&state, &notifier);
    QVERIFY(!shutdown.hasWorkstations());

    state.updateClientList(QStringLiteral("pc-1"), QStringLiteral("In"));
    QVERIFY(shutdown.hasWorkstations());
    state.updateClientList(QStringLiteral("pc-1"), QStringLiteral("Out"));
    QVERIFY(!shutdown.hasWorkstations());

    // Two workstations of the same name are listed once; the second still
    // holds its notification socket after the first one's "Out".
    const auto workstation = connectWorkstation(notifier);
    QTRY_VERIFY(shutdown.hasWorkstations());
}

QTEST_GUILESS_MAIN(TestNotification)
#include "tst_notification.moc"
