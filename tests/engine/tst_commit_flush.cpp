// A commit is on disk before the engine reports it: the WAL is flushed after
// every commit (by a statement of its own, COMMIT, a bill number, a script)
// and only then does the call return; reads and statements inside an open
// transaction flush nothing. A file system shim counts the WAL's flushes.
#include "common/core/SqlQuote.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<int> walFlushes { 0 };
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs countingVfs;
sqlite3_io_methods countingMethods;

// Our file object, followed in memory by the real file's.
struct CountingFile {
    sqlite3_file base;
    bool wal;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
CountingFile* counting(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return counting(file)->real(); }

int countingSync(sqlite3_file* file, int flags)
{
    if (counting(file)->wal)
        ++walFlushes;
    return real(file)->pMethods->xSync(real(file), flags);
}

int countingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    CountingFile* ours = counting(file);
    ours->base.pMethods = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, ours->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    ours->wal = (flags & SQLITE_OPEN_WAL) != 0;
    // The real methods, with the sync counted and every call passed on.
    static bool made = false;
    if (!made) {
        const sqlite3_io_methods* m = ours->real()->pMethods;
        countingMethods = *m;
        countingMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        countingMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        countingMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        countingMethods.xTruncate
            = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
        countingMethods.xSync = countingSync;
        countingMethods.xFileSize
            = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
        countingMethods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        countingMethods.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        countingMethods.xCheckReservedLock
            = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        countingMethods.xFileControl
            = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        countingMethods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        countingMethods.xDeviceCharacteristics
            = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        countingMethods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), r, s, e, p);
        };
        countingMethods.xShmLock
            = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
        countingMethods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        countingMethods.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        countingMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        countingMethods.xUnfetch
            = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        made = true;
    }
    ours->base.pMethods = &countingMethods;
    return SQLITE_OK;
}

// Registers the shim as the default file system, over the real one.
void installCountingVfs()
{
    realVfs = sqlite3_vfs_find(nullptr);
    countingVfs = *realVfs;
    countingVfs.zName = "counting";
    countingVfs.szOsFile = int(sizeof(CountingFile)) + realVfs->szOsFile;
    countingVfs.xOpen = countingOpen;
    sqlite3_vfs_register(&countingVfs, 1);
}

} // namespace

class TestCommitFlush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyCommitIsFlushedBeforeItIsReported();

private:
    QTemporaryDir m_dir;
};

void TestCommitFlush::initTestCase()
{
    installCountingVfs();
}

void TestCommitFlush::everyCommitIsFlushedBeforeItIsReported()
{
    const QString path = m_dir.filePath(QStringLiteral("flush.db"));
    QString error;
    QVERIFY2(qxd::createDatabase(path, { qxd::schemaScript(QStringLiteral("account")) }, {}, &error),
        qPrintable(error));
    qxd::JetDatabase db;
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    const auto flushedBy = [](const std::function<bool()>& step) {
        const int before = walFlushes;
        if (!step())
            return -1;
        return walFlushes - before;
    };
    const auto insert = [&](const QString& id) {
        return db.execute(
            QStringLiteral("insert into DH(tableName, dh) values(%1, '1')").arg(qxd::sqlQuote(id)));
    };
    qxd::RowSet rows;

    QVERIFY(flushedBy([&] { return insert(QStringLiteral("a")); }) >= 1);
    QCOMPARE(flushedBy([&] { return db.query(QStringLiteral("select * from DH"), rows); }), 0);
    // Inside a transaction: nothing until the commit, which flushes.
    QCOMPARE(flushedBy([&] { return db.beginTrans() && insert(QStringLiteral("b")) && insert(QStringLiteral("c")); }),
        0);
    QVERIFY(flushedBy([&] { return db.commitTrans(); }) >= 1);
    // A rolled-back transaction has nothing to flush.
    QCOMPARE(flushedBy([&] { return db.beginTrans() && insert(QStringLiteral("d")) && db.rollbackTrans(); }), 0);
    QString number;
    QVERIFY(flushedBy([&] { return db.nextBillNo(QStringLiteral("T_X"), 1, {}, &number); }) >= 1);
    QCOMPARE(number, QStringLiteral("00000001"));
    QVERIFY(flushedBy([&] { return db.executeScript(QStringLiteral("create table T_NEW(x text);")); }) >= 1);
    // What the connection committed is there for another one.
    qxd::JetDatabase other;
    QVERIFY(other.open(path));
    QVERIFY(other.query(QStringLiteral("select count(*) from DH where tableName in ('a', 'b', 'c', 'd')"), rows));
    QCOMPARE(rows.rows.value(0).value(0).toLongLong(), 3);
}

QTEST_GUILESS_MAIN(TestCommitFlush)
#include "tst_commit_flush.moc"
