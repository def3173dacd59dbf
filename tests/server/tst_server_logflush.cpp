// When the log rows a workstation writes reach the disk: one written outside a
// transaction before its answer; one written inside a transaction of the
// account set with the transaction's end (so the account set's write lock is
// not held while the log is flushed), before the end's answer. A file system
// shim counts the flushes of each WAL.
#include "tests/server/ServerTestHelpers.h"
#include "tests/support/CountingVfs.h"

#include "server/engine/DataFolder.h"

using qxd::RemoteConnection;
using qxd::test::connectClient;
using qxd::test::walFlushes;

namespace {
const QString kComm = QStringLiteral("DataSetProvider1");
const QString kLog = QStringLiteral("DataSetProviderLogFile");
} // namespace

class TestServerLogFlush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logRowsReachTheDiskWithTheirTransaction();
};

void TestServerLogFlush::logRowsReachTheDiskWithTheirTransaction()
{
    qxd::test::installCountingVfs(); // before the server opens its databases
    qxd::TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(server, client), client);
    const QString log = qxd::logDatabasePath(server.folder());
    const QString book = qxd::accountSetPath(server.folder(), QStringLiteral("1"));
    const auto logRow = [&](const char* remark) {
        return client.exec(kLog,
            QStringLiteral("insert into LogFile(Time_CZ, Person, Remark) values(now(), 'admin', '%1')")
                .arg(QLatin1String(remark)));
    };
    const auto sting = [&](const char* word) { return client.call(QStringLiteral("Sting"), { word }); };

    int before = walFlushes(log);
    QXD_VERIFY_OK(logRow("alone"), client);
    QVERIFY(walFlushes(log) > before);

    QXD_VERIFY_OK(sting("BeginTrans"), client);
    QXD_VERIFY_OK(
        client.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('flush', '1')")), client);
    before = walFlushes(log);
    const int bookBefore = walFlushes(book);
    QXD_VERIFY_OK(logRow("inside"), client);
    QCOMPARE(walFlushes(log), before);
    QXD_VERIFY_OK(sting("CommitTrans"), client);
    QVERIFY(walFlushes(log) > before);
    QVERIFY(walFlushes(book) > bookBefore);

    // A rolled-back transaction's log row stays, and is flushed too.
    QXD_VERIFY_OK(sting("BeginTrans"), client);
    before = walFlushes(log);
    QXD_VERIFY_OK(logRow("rolled back"), client);
    QCOMPARE(walFlushes(log), before);
    QXD_VERIFY_OK(sting("RollbackTrans"), client);
    QVERIFY(walFlushes(log) > before);
    QCOMPARE(qxd::test::countOf(client, kLog,
                 QStringLiteral("select count(*) from LogFile where Remark in "
                                "('alone', 'inside', 'rolled back')")),
        3);
}

QTEST_GUILESS_MAIN(TestServerLogFlush)
#include "tst_server_logflush.moc"
