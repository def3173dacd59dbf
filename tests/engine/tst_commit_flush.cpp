// A commit is on disk before the engine reports it: the WAL is flushed after
// every commit (by a statement of its own, COMMIT, a bill number, a script)
// and only then does the call return; reads and statements inside an open
// transaction flush nothing. A file system shim counts the WAL's flushes.
#include "common/core/SqlQuote.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include "tests/support/CountingVfs.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TestCommitFlush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyCommitIsFlushedBeforeItIsReported();
    void commitsMadeTogetherShareAFlush();

private:
    QTemporaryDir m_dir;
};

void TestCommitFlush::initTestCase()
{
    qxd::test::installCountingVfs();
}

void TestCommitFlush::everyCommitIsFlushedBeforeItIsReported()
{
    const QString path = m_dir.filePath(QStringLiteral("flush.db"));
    QString error;
    QVERIFY2(qxd::createDatabase(path, { qxd::schemaScript(QStringLiteral("account")) }, {}, &error),
        qPrintable(error));
    qxd::JetDatabase db;
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    const auto flushedBy = [&](const std::function<bool()>& step) {
        const int before = qxd::test::walFlushes(path);
        if (!step())
            return -1;
        return qxd::test::walFlushes(path) - before;
    };
    const auto insert = [&](const QString& id) {
        return db.execute(
            QStringLiteral("insert into DH(tableName, dh) values(%1, '1')").arg(qxd::sqlQuote(id)));
    };
    qxd::RowSet rows;

    QVERIFY(flushedBy([&] { return insert(QStringLiteral("a")); }) >= 1);
    QCOMPARE(flushedBy([&] { return db.query(QStringLiteral("select * from DH"), rows); }), 0);
    // Inside a transaction: nothing until the commit, which flushes.
    QCOMPARE(flushedBy([&] {
        return db.beginTrans() && insert(QStringLiteral("b")) && insert(QStringLiteral("c"));
    }),
        0);
    QVERIFY(flushedBy([&] { return db.commitTrans(); }) >= 1);
    // A rolled-back transaction has nothing to flush.
    QCOMPARE(
        flushedBy([&] { return db.beginTrans() && insert(QStringLiteral("d")) && db.rollbackTrans(); }), 0);
    QString number;
    QVERIFY(flushedBy([&] { return db.nextBillNo(QStringLiteral("T_X"), 1, {}, &number); }) >= 1);
    QCOMPARE(number, QStringLiteral("00000001"));
    QVERIFY(flushedBy([&] { return db.executeScript(QStringLiteral("create table T_NEW(x text);")); }) >= 1);
    // What the connection committed is there for another one.
    qxd::JetDatabase other;
    QVERIFY(other.open(path));
    QVERIFY(
        other.query(QStringLiteral("select count(*) from DH where tableName in ('a', 'b', 'c', 'd')"), rows));
    QCOMPARE(rows.rows.value(0).value(0).toLongLong(), 3);
}

// Eight connections commit while the disk is slow: each commit is on disk
// when its call returns, but a flush covers the commits made before it began,
// so they do not each wait for a flush of their own.
void TestCommitFlush::commitsMadeTogetherShareAFlush()
{
    const QString path = m_dir.filePath(QStringLiteral("together.db"));
    QString error;
    QVERIFY2(qxd::createDatabase(path, { qxd::schemaScript(QStringLiteral("account")) }, {}, &error),
        qPrintable(error));
    constexpr int kConnections = 8;
    std::vector<std::unique_ptr<qxd::JetDatabase>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(std::make_unique<qxd::JetDatabase>());
        QVERIFY2(connections.back()->open(path), qPrintable(connections.back()->errorString()));
    }
    qxd::test::countingvfs::flushDelayMs = 200;
    const auto restore = qScopeGuard([] { qxd::test::countingvfs::flushDelayMs = 0; });
    const int before = qxd::test::walFlushes(path);
    std::atomic<int> committed { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i)
        threads.emplace_back([&, i] {
            if (connections[i]->execute(
                    QStringLiteral("insert into DH(tableName, dh) values('T%1', '1')").arg(i)))
                ++committed;
        });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(committed.load(), kConnections);
    const int flushes = qxd::test::walFlushes(path) - before;
    QVERIFY2(flushes >= 1 && flushes < kConnections, qPrintable(QString::number(flushes)));
    qxd::RowSet rows;
    QVERIFY(connections[0]->query(QStringLiteral("select count(*) from DH where tableName like 'T_'"), rows));
    QCOMPARE(rows.rows.value(0).value(0).toLongLong(), kConnections);
}

QTEST_GUILESS_MAIN(TestCommitFlush)
#include "tst_commit_flush.moc"
