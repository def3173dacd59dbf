// A transaction's writes held on the workstation and sent with the commit as
// one batch: the server runs the steps in order and stops at the first
// failure; the workstation reports that failure for every later request until
// it rolls back, so that a failed statement can never be committed around.
#include "tests/server/ServerTestHelpers.h"

#include "common/core/Protocol.h"

using qxd::RemoteConnection;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::RawClient;
using qxd::test::sting;

namespace {
const QString kComm = QStringLiteral("DataSetProvider1");
const QString kLog = QStringLiteral("DataSetProviderLogFile");

QString insertCounter(const QString& name)
{
    return QStringLiteral("insert into DH(tableName, DH) values('%1', '1')").arg(name);
}

qint64 countersNamed(RemoteConnection& client, const QString& like)
{
    return countOf(
        client, kComm, QStringLiteral("select count(*) from DH where tableName like '%1'").arg(like));
}

// Holds the writes from now on and begins a transaction, which is held too.
bool beginHeld(RemoteConnection& client)
{
    client.holdWrites();
    return sting(client, "BeginTrans", false);
}
} // namespace

class TestServerBatches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void heldWritesGoWithTheCommit();
    void failedHeldWriteFailsTheCommitUntilRolledBack();
    void readInsideTheTransactionSeesTheHeldWrites();
    void optionalStepMayFail();
    void logRowBeforeAFailedWriteStays();
    void badBatchesRefused_data();
    void badBatchesRefused();

private:
    qxd::TestServer m_server;
};

void TestServerBatches::initTestCase()
{
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

void TestServerBatches::heldWritesGoWithTheCommit()
{
    RemoteConnection client, other;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QXD_VERIFY_OK(connectClient(m_server, other), other);
    QVERIFY(beginHeld(client));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("held-a"))));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("held-b"))));
    // Nothing has reached the server yet: another workstation can write at once.
    QXD_VERIFY_OK(other.exec(kComm, insertCounter(QStringLiteral("held-other"))), other);
    QCOMPARE(countersNamed(other, QStringLiteral("held-_")), 0);
    QXD_VERIFY_OK(sting(client, "CommitTrans"), client);
    client.endHeldWrites();
    QCOMPARE(countersNamed(other, QStringLiteral("held-_")), 2);
    // Not holding: each statement runs when called, as before.
    QXD_VERIFY_OK(client.exec(kComm, QStringLiteral("delete from DH where tableName like 'held-%'")), client);
    QCOMPARE(countersNamed(other, QStringLiteral("held-%")), 0);
}

void TestServerBatches::failedHeldWriteFailsTheCommitUntilRolledBack()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QVERIFY(beginHeld(client));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("fail-a"))));
    QVERIFY(client.exec(kComm, QStringLiteral("insert into NoSuchTable(x) values(1)")));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("fail-b"))));
    QVERIFY(!sting(client, "CommitTrans"));
    const QString failure = client.errorString();
    QVERIFY2(failure.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive), qPrintable(failure));
    // Whatever the workstation does next in this transaction fails the same way,
    // a swallowed error included: no second commit can keep half the work.
    QVERIFY(!client.exec(kComm, insertCounter(QStringLiteral("fail-c"))));
    QVERIFY(!sting(client, "CommitTrans"));
    QCOMPARE(client.errorString(), failure);
    client.endHeldWrites();
    QXD_VERIFY_OK(sting(client, "RollbackTrans"), client);
    QCOMPARE(countersNamed(client, QStringLiteral("fail-_")), 0);
    // The connection is usable again.
    QXD_VERIFY_OK(sting(client, "BeginTrans"), client);
    QXD_VERIFY_OK(client.exec(kComm, insertCounter(QStringLiteral("fail-d"))), client);
    QXD_VERIFY_OK(sting(client, "RollbackTrans"), client);
}

void TestServerBatches::readInsideTheTransactionSeesTheHeldWrites()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QVERIFY(beginHeld(client));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("read-a"))));
    QCOMPARE(countersNamed(client, QStringLiteral("read-_")), 1);
    // Many writes go in several batches of the size the server accepts.
    for (int i = 0; i < qxd::protocol::kMaxBatchSteps + 10; ++i)
        QVERIFY(
            client.exec(kComm, QStringLiteral("update DH set DH = '%1' where tableName = 'read-a'").arg(i)));
    QXD_VERIFY_OK(sting(client, "RollbackTrans"), client);
    client.endHeldWrites();
    QCOMPARE(countersNamed(client, QStringLiteral("read-_")), 0);
}

void TestServerBatches::optionalStepMayFail()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    const qint64 logRows = countOf(client, kLog, QStringLiteral("select count(*) from LogFile"));
    QVERIFY(logRows >= 0);
    QVERIFY(beginHeld(client));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("opt-a"))));
    client.execOptional(kLog, QStringLiteral("insert into NoSuchLog(x) values(1)"));
    client.execOptional(kLog,
        QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) "
                       "values(now(), 't', 'admin', '新增', 'PC', 'batch')"));
    QXD_VERIFY_OK(sting(client, "CommitTrans"), client);
    client.endHeldWrites();
    QCOMPARE(countersNamed(client, QStringLiteral("opt-a")), 1);
    QCOMPARE(countOf(client, kLog, QStringLiteral("select count(*) from LogFile")), logRows + 1);
    QXD_VERIFY_OK(client.exec(kComm, QStringLiteral("delete from DH where tableName = 'opt-a'")), client);
}

// The log rows of a batch are written after its other steps; a row held before
// a write that fails is still written, as it was when each step ran in turn.
void TestServerBatches::logRowBeforeAFailedWriteStays()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    const QString rows = QStringLiteral("select count(*) from LogFile where Remark = 'before-failure'");
    const qint64 before = countOf(client, kLog, rows);
    QVERIFY(before >= 0);
    QVERIFY(beginHeld(client));
    QVERIFY(client.exec(kComm, insertCounter(QStringLiteral("logged-a"))));
    client.execOptional(kLog,
        QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) "
                       "values(now(), 't', 'admin', '新增', 'PC', 'before-failure')"));
    QVERIFY(client.exec(kComm, QStringLiteral("insert into NoSuchTable(x) values(1)")));
    client.execOptional(kLog,
        QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) "
                       "values(now(), 't', 'admin', '新增', 'PC', 'before-failure')"));
    QVERIFY(!sting(client, "CommitTrans"));
    client.endHeldWrites();
    QXD_VERIFY_OK(sting(client, "RollbackTrans"), client);
    QCOMPARE(countersNamed(client, QStringLiteral("logged-a")), 0);
    QCOMPARE(countOf(client, kLog, rows), before + 1);
}

void TestServerBatches::badBatchesRefused_data()
{
    QTest::addColumn<QCborValue>("steps");
    QTest::addColumn<QString>("error");
    QCborMap open;
    open.insert(QStringLiteral("op"), QStringLiteral("open"));
    open.insert(QStringLiteral("provider"), kComm);
    open.insert(QStringLiteral("sql"), QStringLiteral("select * from DH"));
    QCborArray tooMany;
    for (int i = 0; i <= qxd::protocol::kMaxBatchSteps; ++i)
        tooMany.append(QCborMap());
    QTest::newRow("no steps") << QCborValue(QCborArray()) << QStringLiteral("批量请求缺少步骤");
    QTest::newRow("not a list") << QCborValue(QStringLiteral("x")) << QStringLiteral("批量请求缺少步骤");
    QTest::newRow("rows asked") << QCborValue(QCborArray { open }) << QStringLiteral("只能是语句或方法调用");
    QTest::newRow("a batch inside") << QCborValue(
        QCborArray { QCborMap { { QStringLiteral("op"), QStringLiteral("batch") } } })
                                    << QStringLiteral("只能是语句或方法调用");
    QTest::newRow("too many") << QCborValue(tooMany) << QStringLiteral("超过了 1000 个的上限");
}

void TestServerBatches::badBatchesRefused()
{
    QFETCH(QCborValue, steps);
    QFETCH(QString, error);
    RawClient raw;
    QVERIFY(raw.connectTo(m_server));
    QVERIFY(qxd::test::logIn(raw));
    QCborMap answer;
    raw.send(qxd::test::request("batch", { { "id", 2 }, { "steps", steps } }));
    QVERIFY(raw.read(&answer));
    QCOMPARE(answer.value(QStringLiteral("id")).toInteger(), 2);
    QVERIFY(!answer.value(QStringLiteral("ok")).toBool());
    QVERIFY2(answer.value(QStringLiteral("error")).toString().contains(error),
        qPrintable(answer.value(QStringLiteral("error")).toString()));
    // The connection goes on.
    raw.send(qxd::test::request("call", { { "id", 3 }, { "method", QStringLiteral("GetTime") } }));
    QVERIFY(raw.read(&answer));
    QVERIFY(answer.value(QStringLiteral("ok")).toBool());
}

QTEST_GUILESS_MAIN(TestServerBatches)
#include "tst_server_batches.moc"
