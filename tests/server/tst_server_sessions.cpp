// Several clients at once: each on its own account set and transaction, the
// log outside every transaction, a vanished client's work rolled back, and bill
// numbers never handed out twice.
#include "tests/server/ServerTestHelpers.h"

#include "common/core/SqlQuote.h"

#include <QMutex>
#include <QSet>
#include <QThread>

#include <memory>

using qxd::RemoteConnection;
using qxd::RowSet;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::request;

namespace {
// Provider for the account set's business tables, such as T_KH_INFO.
const QString kComm = QStringLiteral("DataSetProvider1");
// Provider for LogFile; the tests below expect its writes to stay outside every client
// transaction.
const QString kLog = QStringLiteral("DataSetProviderLogFile");

// Insert statement for one customer; id and name both pass through sqlQuote, and the name is the
// id prefixed with "客户 ".
QString insertCustomer(const QString& id)
{
    return QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, N_KY_TYPE) values(%1, %2, '集团客户')")
        .arg(qxd::sqlQuote(id), qxd::sqlQuote(QStringLiteral("客户 ") + id));
}
// Count of customers with this id, 0 or 1 in these tests.
QString countCustomer(const QString& id)
{
    return QStringLiteral("select count(*) from T_KH_INFO where N_ID = %1").arg(qxd::sqlQuote(id));
}
} // namespace

class TestServerSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twoClientsOnDifferentAccountSets();
    void rollbackKeepsTheLogRow();
    void noWorkstationHoldsTheLogInATransaction();
    void vanishedClientLeavesNoDataAndNoLock_data();
    void vanishedClientLeavesNoDataAndNoLock();
    void billNumbersFromManyClientsAreUnique();

private:
    // One server is shared by all test functions, so each uses its own customer ids.
    qxd::TestServer m_server;
};

void TestServerSessions::initTestCase()
{
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

void TestServerSessions::twoClientsOnDifferentAccountSets()
{
    RemoteConnection one, two;
    QXD_VERIFY_OK(connectClient(m_server, one), one);
    QXD_VERIFY_OK(connectClient(m_server, two), two);
    // Client two creates account set "2" and logs into it, so the two inserts below go to
    // different account sets.
    QXD_VERIFY_OK(two.call(QStringLiteral("CreateZT"), { QStringLiteral("2") }), two);
    QVERIFY(qxd::test::logInAsAdmin(two, QStringLiteral("2")));

    // Both hold a write transaction at the same time: different files, no waiting.
    QXD_VERIFY_OK(one.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), one);
    QXD_VERIFY_OK(two.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), two);
    // Both transactions are open at once, and they commit in the opposite order from how they
    // began.
    QXD_VERIFY_OK(one.exec(kComm, insertCustomer(QStringLiteral("KH-ONE"))), one);
    QXD_VERIFY_OK(two.exec(kComm, insertCustomer(QStringLiteral("KH-TWO"))), two);
    QXD_VERIFY_OK(two.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }), two);
    QXD_VERIFY_OK(one.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }), one);

    // Each client sees only its own customer, so the two account sets hold separate data.
    QCOMPARE(countOf(one, kComm, countCustomer(QStringLiteral("KH-ONE"))), 1);
    QCOMPARE(countOf(one, kComm, countCustomer(QStringLiteral("KH-TWO"))), 0);
    QCOMPARE(countOf(two, kComm, countCustomer(QStringLiteral("KH-TWO"))), 1);
    QCOMPARE(countOf(two, kComm, countCustomer(QStringLiteral("KH-ONE"))), 0);
}

void TestServerSessions::rollbackKeepsTheLogRow()
{
    RemoteConnection client, reader;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QXD_VERIFY_OK(connectClient(m_server, reader), reader);
    const QString logCount = QStringLiteral("select count(*) from LogFile where Remark = '新增客户：回滚'");
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), client);
    QXD_VERIFY_OK(client.exec(kComm, insertCustomer(QStringLiteral("KH-ROLLBACK"))), client);
    // The log row is written through the log provider while the client's transaction is still
    // open.
    QXD_VERIFY_OK(
        client.exec(kLog,
            QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)"
                           "values('2024-01-05 10:00:00','客户管理','admin','新增','PC','新增客户：回滚')")),
        client);
    // The log row is visible to others at once; the customer is not.
    QCOMPARE(countOf(reader, kLog, logCount), 1);
    QCOMPARE(countOf(reader, kComm, countCustomer(QStringLiteral("KH-ROLLBACK"))), 0);
    // Rollback removes the customer but not the log row, which was never part of the transaction.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") }), client);

    QCOMPARE(countOf(client, kComm, countCustomer(QStringLiteral("KH-ROLLBACK"))), 0);
    QCOMPARE(countOf(client, kLog, logCount), 1);
}

// The log connection serves everyone: a raw BEGIN or ROLLBACK from one
// workstation must neither hold nor undo another's acknowledged log rows.
void TestServerSessions::noWorkstationHoldsTheLogInATransaction()
{
    RemoteConnection intruder, writer, reader;
    QXD_VERIFY_OK(connectClient(m_server, intruder), intruder);
    QXD_VERIFY_OK(connectClient(m_server, writer), writer);
    QXD_VERIFY_OK(connectClient(m_server, reader), reader);
    const QString insert
        = QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)"
                         "values('2024-01-05 10:00:00','客户管理','admin','新增','PC','新增客户：第三方')");
    const QString count = QStringLiteral("select count(*) from LogFile where Remark = '新增客户：第三方'");
    // Each statement would open a transaction on the shared log connection; each must fail with an
    // error that mentions 事务 while the intruder stays connected.
    for (const char* statement : { "begin", "begin immediate", "savepoint s" }) {
        QVERIFY2(!intruder.exec(kLog, QString::fromLatin1(statement)), statement);
        QVERIFY(intruder.errorString().contains(QStringLiteral("事务")));
        QVERIFY(intruder.isConnected());
    }
    RowSet rows;
    // The same refusal holds through open, the query path, and not only through exec.
    QVERIFY(!reader.open(kLog, QStringLiteral("begin"), rows));
    QXD_VERIFY_OK(writer.exec(kLog, insert), writer);
    // The result of this rollback is ignored; what counts is that the writer's acknowledged row
    // survives it.
    intruder.exec(kLog, QStringLiteral("rollback"));
    QCOMPARE(countOf(reader, kLog, count), 1);
}

void TestServerSessions::vanishedClientLeavesNoDataAndNoLock_data()
{
    QTest::addColumn<bool>("waitForAnswer");
    QTest::newRow("closed after the insert") << true;
    QTest::newRow("closed while the insert runs") << false;
}

void TestServerSessions::vanishedClientLeavesNoDataAndNoLock()
{
    QFETCH(bool, waitForAnswer);
    // Each row uses its own id, so one row's customer cannot count in the other.
    const QString id = waitForAnswer ? QStringLiteral("KH-GONE1") : QStringLiteral("KH-GONE2");
    qxd::test::RawClient vanishing;
    QVERIFY(vanishing.connectTo(m_server));
    vanishing.send(qxd::protocol::helloMessage());
    // Login, BeginTrans and the insert are sent one after another without waiting for any answer.
    for (const QCborMap& message :
        { request("call",
              { { "id", 1 }, { "method", "Login" }, { "args", QCborArray { "1", "admin", "530726" } } }),
            request("call", { { "id", 2 }, { "method", "Sting" }, { "args", QCborArray { "BeginTrans" } } }),
            request("exec", { { "id", 3 }, { "provider", kComm }, { "sql", insertCustomer(id) } }) })
        vanishing.send(message);
    if (waitForAnswer) {
        QCborMap answer;
        // Reads one answer for each message sent, the hello included, so the last one read is the
        // insert's answer.
        for (int i = 0; i < 4; ++i)
            QVERIFY(vanishing.read(&answer));
        QVERIFY2(answer.value(QStringLiteral("ok")).toBool(),
            qPrintable(answer.value(QStringLiteral("error")).toString()));
    }
    // abort drops the socket with the transaction still open; in the second row the insert may
    // still be running.
    vanishing.socket.abort();

    // Another client writes to the same file without waiting for a lock that
    // nobody will release.
    RemoteConnection other;
    QXD_VERIFY_OK(connectClient(m_server, other), other);
    // A 10-second reply limit makes a lock left behind by the vanished session fail this exec
    // instead of hanging the test.
    other.setReplyTimeout(10000);
    QXD_VERIFY_OK(other.exec(kComm, insertCustomer(id + QStringLiteral("-OTHER"))), other);
    // The vanished client's uncommitted insert must have been rolled back.
    QCOMPARE(countOf(other, kComm, countCustomer(id)), 0);
}

void TestServerSessions::billNumbersFromManyClientsAreUnique()
{
    // 4 clients with 25 numbers each give 100 numbers in all.
    constexpr int kClients = 4;
    constexpr int kAllocations = 25;
    QMutex mutex;
    QStringList numbers, failures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < kClients; ++c) {
        // Each thread has its own connection; c is copied and everything else is shared by
        // reference, so numbers and failures are only touched under the mutex.
        threads.emplace_back(QThread::create([&, c] {
            RemoteConnection client;
            // Records which step failed and the client's error; returning it ends that thread's
            // loop.
            const auto fail = [&](const QString& step) {
                QMutexLocker lock(&mutex);
                failures.append(QStringLiteral("client %1, %2: %3").arg(c).arg(step, client.errorString()));
            };
            if (!connectClient(m_server, client))
                return fail(QStringLiteral("connect"));
            for (int i = 0; i < kAllocations; ++i) {
                // Every other number is taken the way a register saves: inside
                // the caller's transaction, with the row that uses it.
                const bool inTransaction = i % 2 == 1;
                QCborValue number;
                if (inTransaction && !client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }))
                    return fail(QStringLiteral("begin"));
                if (!client.call(
                        QStringLiteral("NextBillNo"), { QStringLiteral("T_KH_INFO"), 1, QString() }, &number))
                    return fail(QStringLiteral("NextBillNo"));
                if (inTransaction
                    && (!client.exec(kComm, insertCustomer(QStringLiteral("KH") + number.toString()))
                        || !client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") })))
                    return fail(QStringLiteral("save"));
                QMutexLocker lock(&mutex);
                numbers.append(number.toString());
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        QVERIFY(thread->wait(60000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

    // Every allocation must be recorded and no number may repeat across clients.
    QCOMPARE(numbers.size(), kClients * kAllocations);
    const QSet<QString> distinct(numbers.cbegin(), numbers.cend());
    QCOMPARE(distinct.size(), numbers.size());
    // The numbers are eight-digit and zero-padded, and the range reaches from 00000001 to
    // 00000100.
    QVERIFY(distinct.contains(QStringLiteral("00000001")));
    QVERIFY(distinct.contains(QStringLiteral("00000100")));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    // Only the in-transaction numbers produced rows, 4 × 12 = 48; the pattern 'KH0%' skips the
    // other tests' ids such as "KH-ONE".
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from T_KH_INFO where N_ID like 'KH0%'")),
        kClients * (kAllocations / 2));
}

QTEST_GUILESS_MAIN(TestServerSessions)
#include "tst_server_sessions.moc"
