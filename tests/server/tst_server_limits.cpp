// What a connection may make the server spend, through a real server: frames
// before the login, the login deadline, transactions left open, answers left
// unread, oversized requests, and statements whose workstation has gone.
#include "tests/server/ServerTestHelpers.h"

#include "server/core/ServerState.h"

#include <QElapsedTimer>
#include <QtEndian>

using qxd::RemoteConnection;
using qxd::RowSet;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::RawClient;
using qxd::test::request;

namespace {
const QString kComm = QStringLiteral("DataSetProvider1");

QByteArray frameHeader(quint32 size)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(size, header.data());
    return header;
}

QCborMap loginRequest(qint64 id)
{
    return request(
        "call", { { "id", id }, { "method", "Login" }, { "args", QCborArray { "1", "admin", "530726" } } });
}
} // namespace

class TestServerLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void largeFramesRefusedBeforeTheLogin_data();
    void largeFramesRefusedBeforeTheLogin();
    void connectionWithoutLoginClosedAtItsDeadline();
    void transactionLeftOpenRolledBack();
    void unreadAnswersDropTheClient();
    void oversizedRequestRefusedByTheClient();
    void goneWorkstationsStatementFreesTheLock();

private:
    void setLimits(const std::function<void(qxd::ConnectionLimits&)>& change);
    qxd::TestServer m_server;
};

void TestServerLimits::initTestCase()
{
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

void TestServerLimits::init()
{
    m_server.state()->setConnectionLimits({});
}

void TestServerLimits::setLimits(const std::function<void(qxd::ConnectionLimits&)>& change)
{
    qxd::ConnectionLimits limits;
    change(limits);
    m_server.state()->setConnectionLimits(limits);
}

void TestServerLimits::largeFramesRefusedBeforeTheLogin_data()
{
    QTest::addColumn<bool>("afterHello");
    QTest::newRow("before the hello") << false;
    QTest::newRow("after the hello, before the login") << true;
}

void TestServerLimits::largeFramesRefusedBeforeTheLogin()
{
    QFETCH(bool, afterHello);
    RawClient client;
    QVERIFY(client.connectTo(m_server));
    if (afterHello) {
        client.send(qxd::protocol::helloMessage());
        QCborMap answer;
        QVERIFY(client.read(&answer));
    }
    // Announcing a 1 MB frame is enough: the server does not wait to buffer it.
    client.send(frameHeader(1024 * 1024) + QByteArray(1000, 'x'));
    QVERIFY(client.closedByServer());

    // After the login the usual frames are allowed.
    RemoteConnection logged;
    QXD_VERIFY_OK(connectClient(m_server, logged), logged);
    QCborValue ignored;
    QXD_VERIFY_OK(logged.call(QStringLiteral("SaveFileHw"),
                      { QByteArray(1024 * 1024, 'x'), QStringLiteral("big.bin") }),
        logged);
}

void TestServerLimits::connectionWithoutLoginClosedAtItsDeadline()
{
    setLimits([](qxd::ConnectionLimits& limits) { limits.loginSeconds = 1; });
    RawClient idle;
    QVERIFY(idle.connectTo(m_server));
    idle.send(qxd::protocol::helloMessage());
    QCborMap answer;
    QVERIFY(idle.read(&answer));
    // Listing the account sets does not extend the deadline.
    idle.send(request("call", { { "id", 1 }, { "method", "ListZT" } }));
    QVERIFY(idle.read(&answer));
    QVERIFY(idle.closedByServer());

    // A connection that logs in in time stays.
    RemoteConnection prompt;
    QXD_VERIFY_OK(connectClient(m_server, prompt), prompt);
    QTest::qWait(1500);
    QCOMPARE(countOf(prompt, kComm, QStringLiteral("select count(*) from YH")), 1);
}

void TestServerLimits::transactionLeftOpenRolledBack()
{
    setLimits([](qxd::ConnectionLimits& limits) { limits.transactionIdleSeconds = 1; });
    RemoteConnection forgetful, other;
    QXD_VERIFY_OK(connectClient(m_server, forgetful), forgetful);
    QXD_VERIFY_OK(connectClient(m_server, other), other);
    QXD_VERIFY_OK(forgetful.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), forgetful);
    QXD_VERIFY_OK(
        forgetful.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('left open', '1')")),
        forgetful);
    // An idle connection without a transaction is left alone.
    QTest::qWait(2000);
    QVERIFY(!forgetful.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('late', '1')")));
    QVERIFY(forgetful.connectionLost());
    QCOMPARE(
        countOf(other, kComm, QStringLiteral("select count(*) from DH where tableName = 'left open'")), 0);
    QXD_VERIFY_OK(
        other.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('other', '1')")), other);
    QTest::qWait(1500);
    QCOMPARE(countOf(other, kComm, QStringLiteral("select count(*) from DH where tableName = 'other'")), 1);
}

void TestServerLimits::unreadAnswersDropTheClient()
{
    setLimits([](qxd::ConnectionLimits& limits) { limits.queueMegabytes = 4; });
    RawClient greedy;
    QVERIFY(greedy.connectTo(m_server));
    greedy.send(qxd::protocol::helloMessage());
    greedy.send(loginRequest(1));
    QCborMap answer;
    QVERIFY(greedy.read(&answer)); // the hello's answer
    QVERIFY(greedy.read(&answer));
    QVERIFY2(answer.value(QStringLiteral("ok")).toBool(),
        qPrintable(answer.value(QStringLiteral("error")).toString()));
    // Requests whose 1 MB answers are never read.
    QByteArray burst;
    for (int id = 2; id < 200; ++id)
        burst += qxd::protocol::encodeFrame(request(
            "open", { { "id", id }, { "provider", kComm }, { "sql", "select zeroblob(1000000) as b" } }));
    greedy.send(burst);
    QTest::qWait(500);
    QVERIFY(greedy.closedByServer());

    RemoteConnection polite;
    QXD_VERIFY_OK(connectClient(m_server, polite), polite);
    QCOMPARE(countOf(polite, kComm, QStringLiteral("select count(*) from YH")), 1);
}

void TestServerLimits::oversizedRequestRefusedByTheClient()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    const QString huge = QStringLiteral("insert into DH(tableName, dh) values('x', '%1')")
                             .arg(QString(17 * 1024 * 1024, u'a'));
    QVERIFY(!client.exec(kComm, huge));
    QVERIFY2(client.errorString().contains(QStringLiteral("请求太大")), qPrintable(client.errorString()));
    QVERIFY(!client.connectionLost());
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
}

void TestServerLimits::goneWorkstationsStatementFreesTheLock()
{
    // A write that would run for minutes, inside a transaction, from a
    // workstation that is then killed.
    RawClient doomed;
    QVERIFY(doomed.connectTo(m_server));
    doomed.send(qxd::protocol::helloMessage());
    doomed.send(loginRequest(1));
    doomed.send(
        request("call", { { "id", 2 }, { "method", "Sting" }, { "args", QCborArray { "BeginTrans" } } }));
    doomed.send(request("exec",
        { { "id", 3 }, { "provider", kComm },
            { "sql",
                "insert into DH(tableName, dh) select 'endless', x from (with recursive c(x) as "
                "(select 1 union all select x + 1 from c) select x from c)" } }));
    QCborMap answer;
    for (int i = 0; i < 3; ++i)
        QVERIFY(doomed.read(&answer));
    QTest::qWait(300); // the insert is running now
    doomed.socket.abort();

    RemoteConnection writer;
    QXD_VERIFY_OK(connectClient(m_server, writer), writer);
    QElapsedTimer waited;
    waited.start();
    QXD_VERIFY_OK(
        writer.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('next', '1')")), writer);
    // Without the interruption the lock would be held until the engine's busy
    // timeout; with it the write goes through almost at once.
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(
        countOf(writer, kComm, QStringLiteral("select count(*) from DH where tableName = 'endless'")), 0);
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
