// qxd-migrate on a small firm: SQLite → PostgreSQL → SQLite keeps every row,
// counter and document; a target with data, or a running server, is refused
// with nothing written; a changed row is found by the check; a cancel leaves
// an empty target.
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/migrate/InstallationMigration.h"

#include "common/core/SingleInstance.h"
#include "common/net/ServerIni.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qxd;

namespace {

// Reads the first column of the first row that sql returns at location. A failed open or query, or
// an empty result, comes back as the error text in angle brackets, so a failing comparison shows
// that text.
QVariant valueOf(const QString& location, const QString& sql)
{
    JetDatabase db;
    RowSet rows;
    if (!db.open(location) || !db.query(sql, rows) || rows.rows.isEmpty())
        return QStringLiteral("<%1>").arg(db.errorString());
    return rows.rows.first().first();
}

// Executes the statements in order over one connection. At the first failure it logs that
// statement with the error and returns false, and the statements after it are not run.
bool run(const QString& location, const QStringList& statements)
{
    JetDatabase db;
    if (!db.open(location))
        return false;
    for (const QString& sql : statements)
        if (!db.execute(sql)) {
            qWarning() << sql << db.errorString();
            return false;
        }
    return true;
}

// Lists every file and folder below folder, hidden and nested ones included, as relative paths.
// The list is sorted, so two listings of the same tree compare equal whatever order the iterator
// took.
QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Names each check that did not match as database:table, in the order of checks. An empty list
// means every table and the documents agreed.
QStringList mismatches(const QList<TableCheck>& checks)
{
    QStringList differ;
    for (const TableCheck& check : checks)
        if (!check.matches())
            differ << check.database + u':' + check.table;
    return differ;
}

} // namespace

// initTestCase starts a private PostgreSQL cluster, builds the SQLite firm and migrates it once to
// the cluster. The test functions then read m_firm and m_onPostgres as sources and write to their
// own targets, except that sqliteToPostgresAndBackKeepsEverything adds rows to m_onPostgres.
class TestMigrate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sqliteToPostgresAndBackKeepsEverything();
    void targetWithDataIsRefusedUntouched_data();
    void targetWithDataIsRefusedUntouched();
    void runningServerIsRefused();
    void changedRowIsReported();
    void cancelLeavesEmptyTarget();

private:
    // A small firm on SQLite in m_dir/firm.
    void makeFirm();
    // A backend on the test cluster whose database names begin with prefix, which keeps each
    // test's databases apart.
    DatabaseBackend postgres(const QString& prefix) const;
    void dropAll(const DatabaseBackend& backend);

    std::unique_ptr<PgCluster> m_cluster;
    QString m_settings; // the cluster's libpq settings
    QTemporaryDir m_dir;
    QString m_firm;
    QString m_onPostgres; // m_firm migrated to the cluster (prefix "firm")
    // Numbers the prefixes busy1, busy2, … of the PostgreSQL rows of
    // targetWithDataIsRefusedUntouched, so no row sees another row's databases.
    int m_prefixes = 0;
};

DatabaseBackend TestMigrate::postgres(const QString& prefix) const
{
    return postgresBackend(m_settings, prefix);
}

// Drops every account set found under the backend's prefix, then its log database. Every call
// writes into the same error, which is never read, so a failed drop does not fail the test.
void TestMigrate::dropAll(const DatabaseBackend& backend)
{
    QList<int> numbers;
    QString error;
    existingAccountSets(backend, {}, &numbers, &error);
    for (const int n : numbers)
        JetDatabase::dropDatabase(accountSetPath(backend, {}, QString::number(n)), &error);
    JetDatabase::dropDatabase(logDatabasePath(backend, {}), &error);
}

void TestMigrate::initTestCase()
{
    const QString bin = PgCluster::findBinDir();
    if (bin.isEmpty())
        QSKIP("PostgreSQL is not installed (scripts/install-deps.sh)");
    m_cluster = std::make_unique<PgCluster>(bin);
    QVERIFY2(m_cluster->isValid() && m_cluster->start(), qPrintable(m_cluster->errorString()));
    // libpq settings naming the cluster's host, port and user but no database; the backends built
    // from them add the database names.
    m_settings = QStringLiteral("host=%1 port=%2 user=%3")
                     .arg(m_cluster->host())
                     .arg(m_cluster->port())
                     .arg(m_cluster->user());
    qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")).toUtf8());
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
    QFile::setPermissions(
        m_dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeFirm();

    // The one migration to PostgreSQL, under prefix firm, that later tests start from. On failure
    // the message adds the names of the tables that differed.
    m_onPostgres = m_dir.filePath(QStringLiteral("onpg"));
    MigrationResult result;
    QString error;
    QVERIFY2(
        migrateInstallation({ m_firm, m_onPostgres, postgres(QStringLiteral("firm")) }, {}, &result, &error),
        qPrintable(error + mismatches(result.checks).join(u' ')));
}

void TestMigrate::cleanupTestCase()
{
    m_cluster.reset();
}

void TestMigrate::makeFirm()
{
    m_firm = m_dir.filePath(QStringLiteral("firm"));
    InstallationOptions options { QStringLiteral("默认帐套"), QStringLiteral("admin"),
        QStringLiteral("530726") };
    QString error;
    // A fresh installation with one account set and user admin, the same defaults qxd-initdb uses.
    QVERIFY2(createInstallation(m_firm, options, &error), qPrintable(error));
    const QString set1 = accountSetPath(m_firm, QStringLiteral("1"));
    QVERIFY(run(set1,
        {
            // Chinese names (a polyphonic one), NULLs, dates, a quote, numbers with cents
            QStringLiteral(
                "insert into T_KH_INFO(N_ID, N_KH_NAME, N_KH_S_NAME, D_R_DATE, N_ADD, N_REMARK) values"
                "('00000001', '重庆银行股份有限公司', '重庆银行', '2024-03-05', 'O''Brien 路 1 号', NULL),"
                "('00000002', 'ACME 贸易', NULL, '2023-12-31 08:30:00', NULL, '备注'),"
                "('a-small', '张三', '张三', NULL, '', 'x')"),
            QStringLiteral(
                "insert into T_KH_XS(N_ID, D_DATE_S, N_KH_ID_FK, N_S_MONEY, N_F_MONEY, N_YH_MONEY,"
                " N_QF_MONEY) values('XS20240305001', '2024-03-05', '00000001', 1234.56, 1000, 0.1, 234.46)"),
            QStringLiteral(
                "insert into T_KH_CP_XSJL(N_XS_ID_FK, N_ID, N_PRO_SL, N_PRO_JE, N_FW) values"
                "('XS20240305001', '1', 2, 1000.5, '安装'), ('XS20240305001', '2', 0.5, 234.06, NULL)"),
            QStringLiteral("insert into T_KH_YUYUE(N_ID, D_YY_DATE, I_TX_DAY, B_CURRENT, N_TITLE) values"
                           "('1', '2024-04-01 09:00:00', 3, true, '回访'), ('2', NULL, NULL, false, NULL)"),
            // Contact records: keys 1..3, the newest deleted, so the counter is past the rows.
            QStringLiteral(
                "insert into T_KH_TOCH(N_KH_ID, N_TITLE) values('00000001', '一'), ('00000001', '二'),"
                " ('00000002', '三')"),
            QStringLiteral("delete from T_KH_TOCH where N_ID = 3"),
            QStringLiteral("insert into T_FILE(N_ID, N_PATH, N_NAME, N_FILE_NAME) values"
                           "('WJ001', 'WJ001.txt', '合同', '合同.txt')"),
        }));
    // Draws from the counters: T_KH_XS once for 20240305 and T_KH_INFO twice. On every copy the
    // next numbers must therefore be 20240305002 and 00000003.
    JetDatabase counters;
    QVERIFY(counters.open(set1));
    QString number;
    QVERIFY(counters.nextBillNo(QStringLiteral("T_KH_XS"), 0, QStringLiteral("20240305"), &number));
    QVERIFY(counters.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &number));
    QVERIFY(counters.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &number));
    counters.close();
    // Account set 2 starts as a copy of the base database. It then gets a customer with set 1's
    // key but another name, so the two sets hold different rows under the same key.
    QVERIFY(JetDatabase::copyDatabase(
        accountSetPath(m_firm, QStringLiteral("0")), accountSetPath(m_firm, QStringLiteral("2")), &error));
    QVERIFY(run(accountSetPath(m_firm, QStringLiteral("2")),
        { QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME) values('00000001', '第二个帐套的客户')"),
            QStringLiteral("insert into ZT(ZTBH, ZTMC) values (2, '分公司')") }));
    // Two log rows, one with a doubled quote and one with a NULL remark. After migration, the next
    // log row must get NO 3.
    QVERIFY(run(logDatabasePath(m_firm),
        { QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Remark) values"
                         "('2024-03-05 10:00:00', '客户', 'admin', '新增 O''Brien'), ('2024-03-06', '销售', "
                         "'admin', NULL)") }));
    QVERIFY(writeTestFile(m_firm + QStringLiteral("/QXDFile/WJ001.txt"), "合同内容\n"));
    // A binary document in a subfolder, holding a zero byte and a 0xff byte, compared byte for
    // byte after the round trip.
    QVERIFY(writeTestFile(m_firm + QStringLiteral("/QXDFile/sub/扫描.bin"), QByteArray("\x00\x01\xff", 3)));
    ServerIni ini(m_firm + QStringLiteral("/ServerIP.ini"));
    ini.setValue(QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("21100"));
    ini.setValue(QStringLiteral("limits"), QStringLiteral("maxrows"), QStringLiteral("5000"));
    QVERIFY(ini.sync());
}

void TestMigrate::sqliteToPostgresAndBackKeepsEverything()
{
    // Back from PostgreSQL to SQLite: an empty backend puts the target's databases on SQLite.
    const QString back = m_dir.filePath(QStringLiteral("back"));
    MigrationResult result;
    QString error;
    QVERIFY2(migrateInstallation({ m_onPostgres, back, {} }, {}, &result, &error),
        qPrintable(error + mismatches(result.checks).join(u' ')));
    QCOMPARE(result.databases, 4); // base, two account sets, log

    // Each side against the firm: every table and the documents, each a row of the check.
    for (const QString& copy : { m_onPostgres, back }) {
        QList<TableCheck> checks;
        QVERIFY2(verifyInstallations(m_firm, copy, {}, &checks, &error), qPrintable(error));
        QCOMPARE(mismatches(checks), QStringList());
        // Three databases hold the account tables (the base and both account sets), one check per
        // table. One more check covers the log table and one the documents.
        QCOMPARE(checks.size(), 3 * tablesOf(DatabaseKind::Account).size() + 2);
    }
    QVERIFY(databaseBackend(m_onPostgres).postgres);
    QVERIFY(!databaseBackend(back).postgres);
    const QString pgSet1 = accountSetPath(m_onPostgres, QStringLiteral("1"));
    QCOMPARE(
        valueOf(pgSet1, QStringLiteral("select N_ADD from T_KH_INFO where N_ID = '00000001'")).toString(),
        QStringLiteral("O'Brien 路 1 号"));
    QCOMPARE(valueOf(accountSetPath(back, QStringLiteral("1")),
                 QStringLiteral("select N_QF_MONEY from T_KH_XS where N_ID = 'XS20240305001'"))
                 .toDouble(),
        234.46);

    // The counters go on where the firm stopped, on both backends.
    for (const QString& copy : { m_onPostgres, back }) {
        const QString set1 = accountSetPath(copy, QStringLiteral("1"));
        // Contact rows 1 to 3 were made on the firm and row 3 deleted. A new row gets 4 only if
        // the migration carried the counter past the surviving maximum of 2.
        QVERIFY(run(
            set1, { QStringLiteral("insert into T_KH_TOCH(N_KH_ID, N_TITLE) values('00000002', '四')") }));
        QCOMPARE(valueOf(set1, QStringLiteral("select max(N_ID) from T_KH_TOCH")).toLongLong(), 4);
        JetDatabase db;
        QVERIFY(db.open(set1));
        QString number;
        QVERIFY(db.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &number));
        QCOMPARE(number, QStringLiteral("00000003"));
        QVERIFY(db.nextBillNo(QStringLiteral("T_KH_XS"), 0, QStringLiteral("20240305"), &number));
        QCOMPARE(number, QStringLiteral("20240305002"));
        // The firm's log has rows 1 and 2, so the first row written after migration gets 3.
        QVERIFY(
            run(logDatabasePath(copy), { QStringLiteral("insert into LogFile(Table_CZ) values('迁移后')") }));
        QCOMPARE(
            valueOf(logDatabasePath(copy), QStringLiteral("select max(NO) from LogFile")).toLongLong(), 3);
    }

    // The documents byte for byte; the settings without the source's databases.
    QCOMPARE(readTestFile(back + QStringLiteral("/QXDFile/sub/扫描.bin")), QByteArray("\x00\x01\xff", 3));
    // back was written from m_onPostgres, so its server values have survived two migrations, while
    // its database section was dropped.
    const ServerIni settings(back + QStringLiteral("/ServerIP.ini"));
    QCOMPARE(settings.value(QStringLiteral("limits"), QStringLiteral("maxrows")), QStringLiteral("5000"));
    QCOMPARE(settings.value(QStringLiteral("server"), QStringLiteral("port")), QStringLiteral("21100"));
    QVERIFY(!settings.contains(QStringLiteral("database"), QStringLiteral("backend")));
    QCOMPARE(ServerIni(m_onPostgres + QStringLiteral("/ServerIP.ini"))
                 .value(QStringLiteral("database"), QStringLiteral("prefix")),
        QStringLiteral("firm"));
}

// Each row names a way the target already holds data, and the text the refusal must name. There
// are three kinds of file under the target folder and two kinds of database on the cluster.
void TestMigrate::targetWithDataIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reported");
    QTest::newRow("SQLite database") << "sqlite-db"
                                     << "qxd_jxc0.db";
    QTest::newRow("file in data") << "data-file"
                                  << "data/";
    QTest::newRow("document") << "document"
                              << "QXDFile/";
    QTest::newRow("PostgreSQL account set") << "pg-set"
                                            << "_jxc7";
    QTest::newRow("PostgreSQL log") << "pg-log"
                                    << "_logfile";
}

void TestMigrate::targetWithDataIsRefusedUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    std::optional<DatabaseBackend> backend;
    QString error;
    if (kind == QLatin1String("sqlite-db"))
        QVERIFY(writeTestFile(target + QStringLiteral("/data/qxd_jxc0.db"), {}));
    else if (kind == QLatin1String("data-file"))
        QVERIFY(writeTestFile(target + QStringLiteral("/data/notes.txt"), "x"));
    else if (kind == QLatin1String("document"))
        QVERIFY(writeTestFile(target + QStringLiteral("/QXDFile/old.pdf"), "x"));
    if (kind.startsWith(QLatin1String("pg-"))) {
        // A new prefix for each row. Either account set 7 or the log database is made under it,
        // both with the log database's scripts.
        backend = postgres(QStringLiteral("busy%1").arg(++m_prefixes));
        const QString existing = kind == QLatin1String("pg-set")
            ? accountSetPath(*backend, {}, QStringLiteral("7"))
            : logDatabasePath(*backend, {});
        QVERIFY2(createDatabase(existing, logDatabaseScripts(), {}, &error), qPrintable(error));
    }
    // Snapshots of what the target already holds, on the cluster and on disk, compared after the
    // refusal.
    QList<int> setsBefore;
    if (backend)
        QVERIFY(existingAccountSets(*backend, {}, &setsBefore, &error));
    const QStringList before = entriesOf(dir.path());

    MigrationResult result;
    QVERIFY(!migrateInstallation({ m_firm, target, backend }, {}, &result, &error));
    // The error must name the item found and state that nothing was changed (没有改动).
    QVERIFY2(error.contains(reported) && error.contains(QStringLiteral("没有改动")), qPrintable(error));
    QCOMPARE(entriesOf(dir.path()), before); // not even ServerIP.ini
    if (backend) {
        QList<int> setsAfter;
        QVERIFY(existingAccountSets(*backend, {}, &setsAfter, &error));
        QCOMPARE(setsAfter, setsBefore);
        dropAll(*backend);
    }
}

// For the source and then the target folder, the server's single-instance lock is taken on that
// folder. The migration must be refused, naming the held folder, and the target folder must not
// have been created, even when the lock was on the target.
void TestMigrate::runningServerIsRefused()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    for (const QString& held : { m_firm, target }) {
        SingleInstance server(serverMutexName(), held);
        QVERIFY(server.acquire());
        MigrationResult result;
        QString error;
        QVERIFY(!migrateInstallation({ m_firm, target, {} }, {}, &result, &error));
        QVERIFY2(error.contains(QStringLiteral("服务器正在")) && error.contains(held), qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
    }
}

// m_onPostgres is migrated to a SQLite copy. Then three changes are made to the copy: a trailing
// space in one name, one log row deleted and one document rewritten.
void TestMigrate::changedRowIsReported()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy"));
    MigrationResult result;
    QString error;
    QVERIFY2(migrateInstallation({ m_onPostgres, copy, {} }, {}, &result, &error), qPrintable(error));
    // One value changed, one row gone, one document altered: each named, nothing else.
    QVERIFY(run(accountSetPath(copy, QStringLiteral("2")),
        { QStringLiteral("update T_KH_INFO set N_KH_NAME = '第二个帐套的客户 ' where N_ID = '00000001'") }));
    QVERIFY(run(logDatabasePath(copy), { QStringLiteral("delete from LogFile where NO = 1") }));
    QVERIFY(writeTestFile(copy + QStringLiteral("/QXDFile/WJ001.txt"), "改过的内容\n"));
    QList<TableCheck> checks;
    // The check names tables by the first installation's databases, here the PostgreSQL ones under
    // prefix firm, and lists the documents as one entry.
    QVERIFY2(verifyInstallations(m_onPostgres, copy, {}, &checks, &error), qPrintable(error));
    QCOMPARE(mismatches(checks),
        QStringList({ QStringLiteral("firm_jxc2:T_KH_INFO"), QStringLiteral("firm_logfile:LogFile"),
            QStringLiteral("QXDFile/:（文档）") }));

    // The tool says the same with its exit code.
    QProcess tool;
    // QXD_MIGRATE_EXE is the tool's path, fixed at build time. A difference must give exit code 1
    // within two minutes.
    tool.start(QStringLiteral(QXD_MIGRATE_EXE), { QStringLiteral("--verify"), m_onPostgres, copy });
    QVERIFY(tool.waitForFinished(120000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QCOMPARE(tool.exitCode(), 1);
    // The source's log rows are counted rather than fixed, because
    // sqliteToPostgresAndBackKeepsEverything runs earlier and adds one. With that row, the line
    // expects 3 source rows and 2 in the copy.
    const qint64 logRows
        = valueOf(logDatabasePath(m_onPostgres), QStringLiteral("select count(*) from LogFile")).toLongLong();
    QVERIFY2(
        out.contains(QStringLiteral("firm_logfile\tLogFile\t%1\t%2\t不一致").arg(logRows).arg(logRows - 1)),
        qPrintable(out));
}

// The target is meant for PostgreSQL under prefix cancelled. The progress callback cancels by
// returning false at the first step whose text names qxd_jxc2.db.
void TestMigrate::cancelLeavesEmptyTarget()
{
    QTemporaryDir dir;
    const DatabaseBackend backend = postgres(QStringLiteral("cancelled"));
    const QString target = dir.filePath(QStringLiteral("target"));
    int steps = 0;
    // Cancelled in the second account set's copy, after two databases were made.
    const BackupProgress progress = [&](double, const QString& step) {
        ++steps;
        return !step.contains(QStringLiteral("qxd_jxc2.db"));
    };
    MigrationResult result;
    QString error;
    QVERIFY(!migrateInstallation({ m_firm, target, backend }, progress, &result, &error));
    QCOMPARE(error, backupCancelledText());
    QVERIFY(steps > 1);
    // The cancelled run leaves no leftovers, no account set or log database on the cluster, and
    // only ServerIP.ini in the target folder.
    QCOMPARE(result.leftovers, QStringList());
    QList<int> sets;
    QVERIFY(existingAccountSets(backend, {}, &sets, &error));
    QCOMPARE(sets, QList<int>());
    QVERIFY(!JetDatabase::exists(logDatabasePath(backend, {})));
    QCOMPARE(entriesOf(target), QStringList { QStringLiteral("ServerIP.ini") });
    // Prepared as it was, the target takes the migration again.
    QVERIFY2(migrateInstallation({ m_firm, target, {} }, {}, &result, &error), qPrintable(error));
    // Drops whatever is under prefix cancelled, so the cluster is clean for a rerun.
    dropAll(backend);
}

QTEST_GUILESS_MAIN(TestMigrate)
#include "tst_migrate.moc"
