// What a connection may make the server spend, through a real server: frames
// before the login, the login deadline, transactions left open, answers left
// unread, oversized requests, and statements whose workstation has gone.
#include "tests/server/ServerTestHelpers.h"
#include "tests/support/TestBackend.h"

#include "server/core/ServerState.h"

#include "common/data/ClientDataSet.h"

#include <QElapsedTimer>
#include <QtEndian>

using qxd::RemoteConnection;
using qxd::RowSet;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::logIn;
using qxd::test::loginRequest;
using qxd::test::RawClient;
using qxd::test::request;
using qxd::test::sting;

namespace {
const QString kComm = QStringLiteral("DataSetProvider1");

QByteArray frameHeader(quint32 size)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(size, header.data());
    return header;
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
    void largeResultsComeInParts_data();
    void largeResultsComeInParts();
    void clientGoneHalfwayThroughAResult();
    void stoppedResultKeepsTheRowsThatCame_data();
    void stoppedResultKeepsTheRowsThatCame();
    void stopOnTheWireAnswersNothingAndKeepsTheOrder();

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
    QVERIFY(logIn(greedy));
    // Requests whose 1 MB answers are never read.
    const QString bigValue = qxd::test::onPostgres() ? QStringLiteral("select repeat('x', 1000000) as b")
                                                     : QStringLiteral("select zeroblob(1000000) as b");
    QByteArray burst;
    for (int id = 2; id < 200; ++id)
        burst += qxd::protocol::encodeFrame(
            request("open", { { "id", id }, { "provider", kComm }, { "sql", bigValue } }));
    // The socket stops taking bytes once 64 KB wait in it, so the answers
    // pile up on the server however fast or slow the backend makes them.
    greedy.socket.setReadBufferSize(64 * 1024);
    // The server reports from its connection's thread; the flag is set on this one.
    bool dropped = false;
    QObject receiver;
    connect(m_server.state(), &qxd::ServerState::error, &receiver, [&dropped](const QString& text) {
        dropped = dropped || text.contains(QStringLiteral("不读取回答"));
    });
    greedy.send(burst);
    QTRY_VERIFY_WITH_TIMEOUT(dropped, 30000);
    greedy.socket.setReadBufferSize(0);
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

// A result of many parts arrives with the values and the types the engine
// gives in-process, also for expression columns whose type the last rows settle.
void TestServerLimits::largeResultsComeInParts_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("many parts") << 60000;
}

void TestServerLimits::largeResultsComeInParts()
{
    QFETCH(int, rows);
    const QString sql = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
        "select x, 'text ' || x || ' 中文' as t, case when x % 3 = 0 then null else x * 0.5 end as n, "
        "case when x < %1 then '2024-01-0' || (x % 9 + 1) else 'not a date' end as d, '' as e "
        "from c where %2")
                            .arg(qMax(rows, 1))
                            .arg(rows == 0 ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1"));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    RowSet remote;
    QXD_VERIFY_OK(client.open(kComm, sql, remote), client);
    RowSet local;
    QString error;
    QVERIFY2(m_server.queryDatabase(QStringLiteral("1"), sql, &local, &error), qPrintable(error));
    QCOMPARE(remote.rows.size(), rows);
    QCOMPARE(remote.rows, local.rows);
    QCOMPARE(remote.columns.size(), local.columns.size());
    for (int c = 0; c < remote.columns.size(); ++c) {
        QCOMPARE(remote.columns[c].name, local.columns[c].name);
        QCOMPARE(remote.columns[c].type, local.columns[c].type);
    }
    if (rows > 1)
        QCOMPARE(remote.columns[3].type, qxd::FieldType::Text); // the last row is no date

    // A data set shows the first part's rows and columns before the rest come.
    qxd::ClientDataSet dataSet;
    dataSet.setRemoteServer(&client);
    dataSet.setProviderName(kComm);
    int arrivals = 0;
    int firstRows = 0;
    QStringList firstColumns;
    connect(&dataSet, &qxd::ClientDataSet::rowsArriving, this, [&] {
        if (arrivals++ == 0) {
            firstRows = dataSet.RecordCount();
            for (const qxd::Column& column : dataSet.columns())
                firstColumns << column.name;
            QCOMPARE(dataSet.value(0, 1).toString(), QStringLiteral("text 1 中文"));
        }
    });
    qxd::OpenSQLText(dataSet, sql);
    QCOMPARE(dataSet.toRowSet().rows, local.rows);
    QCOMPARE(dataSet.columns()[3].type, remote.columns[3].type);
    if (rows > 1) {
        QVERIFY(arrivals > 1);
        QVERIFY(firstRows > 0 && firstRows < rows);
        QCOMPARE(firstColumns, QStringList({ "x", "t", "n", "d", "e" }));
    } else {
        QCOMPARE(arrivals, 0);
    }
    // The connection goes on serving after the parts.
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
}

// A workstation that goes away after the first part of a large result: the
// statement ends, the server keeps serving, and a writer is not kept waiting.
void TestServerLimits::clientGoneHalfwayThroughAResult()
{
    RawClient reader;
    QVERIFY(reader.connectTo(m_server));
    QVERIFY(logIn(reader));
    QCborMap answer;
    const QString padded = qxd::test::onPostgres() ? QStringLiteral("lpad(x::text, 100, '0')")
                                                   : QStringLiteral("printf('%0100d', x)");
    reader.send(request("open",
        { { "id", 2 }, { "provider", kComm },
            { "sql",
                QStringLiteral(
                    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 5000000) "
                    "select x, %1 as t from c")
                    .arg(padded) } }));
    QVERIFY(reader.read(&answer));
    QVERIFY(answer.value(QStringLiteral("more")).toBool());
    reader.socket.abort();

    RemoteConnection writer;
    QXD_VERIFY_OK(connectClient(m_server, writer), writer);
    QXD_VERIFY_OK(
        writer.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('after', '1')")), writer);
    QCOMPARE(countOf(writer, kComm, QStringLiteral("select count(*) from DH where tableName = 'after'")), 1);
}

namespace {
// Five million numbered rows: far more parts than a stop lets through.
QString countingRows()
{
    return QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 5000000) "
                          "select x, 'row ' || x as t from c");
}
} // namespace

void TestServerLimits::stoppedResultKeepsTheRowsThatCame_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("alone") << false;
    QTest::newRow("inside a transaction") << true;
}

// The user stops a large result: the rows that came stay, in order, the data
// set says it is cut short, and the connection (and its transaction) go on.
void TestServerLimits::stoppedResultKeepsTheRowsThatCame()
{
    QFETCH(bool, inTransaction);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    if (inTransaction) {
        QXD_VERIFY_OK(sting(client, "BeginTrans"), client);
        QXD_VERIFY_OK(
            client.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('before stop', '1')")),
            client);
    }
    qxd::ClientDataSet dataSet;
    dataSet.setRemoteServer(&client);
    dataSet.setProviderName(kComm);
    int arrivals = 0;
    connect(&dataSet, &qxd::ClientDataSet::rowsArriving, this, [&] {
        if (++arrivals == 2)
            dataSet.stopArriving();
    });
    qxd::OpenSQLText(dataSet, countingRows());
    QVERIFY(dataSet.isIncomplete());
    const int kept = dataSet.RecordCount();
    QVERIFY2(kept > 0 && kept < 1000000, qPrintable(QString::number(kept)));
    QCOMPARE(dataSet.value(0, 0).toLongLong(), 1);
    QCOMPARE(dataSet.value(kept - 1, 0).toLongLong(), kept);
    QCOMPARE(dataSet.value(kept - 1, 1).toString(), QStringLiteral("row %1").arg(kept));
    // A call made while the parts arrive is refused, not mixed into them.
    connect(&dataSet, &qxd::ClientDataSet::rowsArriving, this, [&] {
        QVERIFY(!client.exec(kComm, QStringLiteral("delete from DH")));
        QCOMPARE(client.errorString(), QStringLiteral("上一个查询的结果还在接收，请稍后再试"));
        dataSet.stopArriving();
    });
    qxd::OpenSQLText(dataSet, countingRows());
    QVERIFY(dataSet.isIncomplete());

    if (inTransaction) {
        QXD_VERIFY_OK(
            client.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('after stop', '1')")),
            client);
        QXD_VERIFY_OK(sting(client, "CommitTrans"), client);
        QCOMPARE(
            countOf(client, kComm,
                QStringLiteral("select count(*) from DH where tableName in ('before stop', 'after stop')")),
            2);
        QXD_VERIFY_OK(
            client.exec(kComm, QStringLiteral("delete from DH where tableName like '% stop'")), client);
    }
    // A result that ends by itself is whole.
    qxd::OpenSQLText(dataSet, QStringLiteral("select count(*) from YH"));
    QVERIFY(!dataSet.isIncomplete());
    QCOMPARE(dataSet.value(0, 0).toLongLong(), 1);
}

// On the wire: a stop has no answer of its own; a request sent behind it is
// answered after the stopped result, and a stop for a result that has ended
// is ignored.
void TestServerLimits::stopOnTheWireAnswersNothingAndKeepsTheOrder()
{
    RawClient raw;
    QVERIFY(raw.connectTo(m_server));
    QVERIFY(logIn(raw));
    QCborMap answer;
    raw.send(request("open", { { "id", 2 }, { "provider", kComm }, { "sql", countingRows() } }));
    QVERIFY(raw.read(&answer));
    QVERIFY(answer.value(QStringLiteral("more")).toBool());
    raw.send(request("stop", { { "id", 2 } }));
    raw.send(request("open", { { "id", 3 }, { "provider", kComm }, { "sql", "select 7 as seven" } }));
    qint64 parts = 1;
    while (raw.read(&answer) && answer.value(QStringLiteral("more")).toBool())
        ++parts;
    QCOMPARE(answer.value(QStringLiteral("id")).toInteger(), 2);
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
    QVERIFY(answer.value(QStringLiteral("stopped")).toBool());
    QVERIFY2(parts < 100, qPrintable(QString::number(parts)));
    QVERIFY(raw.read(&answer));
    QCOMPARE(answer.value(QStringLiteral("id")).toInteger(), 3);
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());

    raw.send(request("stop", { { "id", 3 } }));
    raw.send(request("open", { { "id", 4 }, { "provider", kComm }, { "sql", "select 8 as eight" } }));
    QVERIFY(raw.read(&answer));
    QCOMPARE(answer.value(QStringLiteral("id")).toInteger(), 4);
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
    QVERIFY(!answer.contains(QStringLiteral("stopped")));
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
