// The SQL engine on a real account-set database: Jet's statements give Jet's
// answers, values keep their types, transactions and counters behave.
#include "common/core/SqlQuote.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "tests/support/TestBackend.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <vector>

using qxd::FieldType;
using qxd::JetDatabase;
using qxd::RowSet;

// Qt test fixture for the engine: before each test slot, init builds a fresh database from the
// "account" schema script and opens m_db on it, and cleanup closes and drops it. So every slot
// starts with empty tables, while m_dir stays the same for the whole run. The helpers exec and
// open wrap m_db so a failing statement reports itself together with its SQL.
class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test slot. If creation fails, QVERIFY2 returns from init before the open,
    // so m_db stays closed and the slot's own statements then fail too.
    void init();
    // Runs after every test slot. It closes m_db first so this connection has let go of the file
    // before dropTestDatabase is called on m_path.
    void cleanup();
    void quotedValueStoredAsTyped();
    void literalsConvertToColumnType();
    void badValuesRefusedAndNothingStored_data();
    void badValuesRefusedAndNothingStored();
    void limitsEndRunawayStatements_data();
    void limitsEndRunawayStatements();
    void caseInsensitiveText();
    void arrearsIif();
    void appointmentReminderCondition();
    void reminderSecondCondition();
    void topTwentyGroupBy();
    void lostCustomerStatements();
    void stalledCustomerStatement();
    void rowLimitedQueries();
    void typedEmptyResult();
    void openAndExecuteAreNotInterchangeable();
    void oneStatementOnly();
    void transactionsRollBackAndCommit();
    void wantedTransactionHoldsNoLock();
    void billNumbers();
    void writersQueueForTheLock();
    void searchIndexFollowsTheCustomers();
    void missingFileFailsAndLeavesClosed();

private:
    // Executes a statement that is expected to succeed. QVERIFY2 only returns from exec itself, so
    // after a failed exec the calling test keeps running and usually fails on a later comparison.
    void exec(const QString& sql);
    // Runs a query that is expected to return rows. Unlike exec it does not fail the test: on
    // error it logs the message and the SQL and returns an empty RowSet, and the caller's
    // comparisons catch the failure.
    RowSet open(const QString& sql);
    // Created once with the fixture, so every test's database file lives in the same temporary
    // directory.
    QTemporaryDir m_dir;
    // Set anew by init for each test. Tests that open a second connection use it to reach the same
    // file.
    QString m_path;
    // One connection object reused by every test: init reopens it and cleanup closes it.
    JetDatabase m_db;
};

void TestEngine::init()
{
    m_path = qxd::test::testDatabase(m_dir, QStringLiteral("t"));
    QString error;
    QVERIFY2(qxd::createDatabase(m_path, { qxd::schemaScript(QStringLiteral("account")) }, {}, &error),
        qPrintable(error));
    QVERIFY2(m_db.open(m_path), qPrintable(m_db.errorString()));
}

void TestEngine::cleanup()
{
    m_db.close();
    qxd::test::dropTestDatabase(m_path);
}

void TestEngine::exec(const QString& sql)
{
    QVERIFY2(m_db.execute(sql), qPrintable(m_db.errorString() + QStringLiteral(" in ") + sql));
}

RowSet TestEngine::open(const QString& sql)
{
    RowSet rows;
    if (!m_db.query(sql, rows))
        qWarning() << m_db.errorString() << "in" << sql;
    return rows;
}

// The doubled quotes in the literal become single quotes in the stored text, and the semicolon and
// "drop table YH --" stay inside the value. The last line checks that counting YH still returns a
// column, so YH was not touched.
void TestEngine::quotedValueStoredAsTyped()
{
    exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_NAME) values('KH00000001', 'O''Brien''s; drop table YH --')"));
    const RowSet rows = open(
        QStringLiteral("select N_KH_NAME from T_KH_INFO where N_KH_NAME = 'O''Brien''s; drop table YH --'"));
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("O'Brien's; drop table YH --"));
    QCOMPARE(open(QStringLiteral("select count(*) from YH")).columns.size(), 1);
}

// Text literals take the type of their column on insert: '2024/1/5' reads back as "2024-01-05", '
// 2 ' as the integer 2, and '1' in B_CURRENT as 1.
void TestEngine::literalsConvertToColumnType()
{
    exec(QStringLiteral("insert into T_KH_YUYUE(N_ID, D_YY_DATE, I_TX_DAY, I_TX_PL, B_CURRENT, D_DATE) "
                        "values('YY1', '2024/1/5', '3', ' 2 ', '1', '2024-01-05 00:00:00')"));
    const RowSet rows
        = open(QStringLiteral("select D_YY_DATE, I_TX_DAY, I_TX_PL, B_CURRENT, D_DATE from T_KH_YUYUE"));
    QCOMPARE(rows.rows[0][0], QVariant(QStringLiteral("2024-01-05")));
    QCOMPARE(rows.rows[0][1], QVariant(qint64(3)));
    QCOMPARE(rows.rows[0][2], QVariant(qint64(2)));
    QCOMPARE(rows.rows[0][3], QVariant(qint64(1)));
    // D_DATE was given '2024-01-05 00:00:00' and reads back without a time part. D_QS_DATE below
    // keeps "04:05:06", so only a midnight time is dropped.
    QCOMPARE(rows.rows[0][4], QVariant(QStringLiteral("2024-01-05")));
    // Date literals in either form compare as dates; '0' compares as a number.
    QCOMPARE(open(QStringLiteral("select N_ID from T_KH_YUYUE where D_YY_DATE = '2024/01/05 00:00:00'"))
                 .rows.size(),
        1);
    QCOMPARE(
        open(QStringLiteral("select N_ID from T_KH_YUYUE where D_YY_DATE < '2024/1/10'")).rows.size(), 1);
    QCOMPARE(open(QStringLiteral("select N_ID from T_KH_YUYUE where I_TX_DAY = '3' and B_CURRENT = true"))
                 .rows.size(),
        1);
    // datediff with 'd' counts days, so the 23 hours on the same day give 0. That result must also
    // equal the text '0'.
    QCOMPARE(
        open(QStringLiteral(
                 "select N_ID from T_KH_YUYUE where datediff('d', D_YY_DATE, '2024-01-05 23:00:00') = '0'"))
            .rows.size(),
        1);
    // An update converts the same way, and an empty text leaves the column empty.
    exec(QStringLiteral(
        "update T_KH_YUYUE set D_QS_DATE = '2024/2/3 4:05:06', B_CURRENT = 'false', I_TX_DAY = ''"));
    const RowSet after = open(QStringLiteral("select D_QS_DATE, B_CURRENT, I_TX_DAY from T_KH_YUYUE"));
    QCOMPARE(after.rows[0][0], QVariant(QStringLiteral("2024-02-03 04:05:06")));
    QCOMPARE(after.rows[0][1], QVariant(qint64(0)));
    // An empty text in an integer column is stored as no value, which reads back as an invalid
    // QVariant rather than 0.
    QVERIFY(!after.rows[0][2].isValid());
}

// A statement without end, or with a huge result, is ended with a message; the
// connection goes on serving.
void TestEngine::limitsEndRunawayStatements_data()
{
    // Each row is a statement and a fragment its error message must contain. The recursive query
    // in endless has no stopping condition, so only a limit can end it.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("messagePart");
    const QString endless
        = QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c) ");
    // Returning rows, it reaches maxRows (1000) first. The row below reduces everything to one
    // count(*) row, so only maxSeconds can end it.
    QTest::newRow("rows without end") << endless + QStringLiteral("select n from c") << "1000 行";
    QTest::newRow("time without end") << endless + QStringLiteral("select count(*) from c") << "1 秒";
    // A value of many bytes, in each backend's own words.
    const auto bytes = [](int count) {
        // When the backend is PostgreSQL, repeat builds the long value; otherwise zeroblob does.
        return qxd::test::onPostgres() ? QStringLiteral("repeat('x', %1)").arg(count)
                                       : QStringLiteral("zeroblob(%1)").arg(count);
    };
    // 900 rows of 4000 bytes each are 3,600,000 bytes. That is over maxBytes (2 × 1024 × 1024 =
    // 2,097,152) while staying under maxRows and far under maxValueBytes per value.
    QTest::newRow("big result") << endless + QStringLiteral("select %1 from c limit 900").arg(bytes(4000))
                                << "2 MB";
    // One value of 5,000,000 bytes passes maxValueBytes (4,194,304). The expected fragment differs
    // from "2 MB" above, so the per-value limit must be the one named in the message.
    QTest::newRow("huge value") << QStringLiteral("select %1").arg(bytes(5000000)) << "字节的限制";
}

// Limits are set on m_db alone. After each failure the test checks that no partial rows came back
// and that the same connection still answers a plain query.
void TestEngine::limitsEndRunawayStatements()
{
    QFETCH(QString, statement);
    QFETCH(QString, messagePart);
    JetDatabase::Limits limits;
    limits.maxRows = 1000;
    limits.maxSeconds = 1;
    limits.maxBytes = 2 * 1024 * 1024;
    limits.maxValueBytes = 4 * 1024 * 1024;
    m_db.setLimits(limits);
    RowSet rows;
    QVERIFY(!m_db.query(statement, rows));
    QVERIFY2(m_db.errorString().contains(messagePart), qPrintable(m_db.errorString()));
    // Rows produced before the limit was hit are not handed to the caller.
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(open(QStringLiteral("select count(*) from T_KH_XS")).rows.size(), 1);
    // Puts back a default-constructed Limits, because m_db is reused by the tests that follow.
    m_db.setLimits({});
}

// Each row is a statement that must be refused, together with the column name the error has to
// mention.
void TestEngine::badValuesRefusedAndNothingStored_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("column");
    QTest::newRow("not a date") << "insert into T_KH_XS(N_ID, D_DATE_S) values('X1', '明天')"
                                << "D_DATE_S";
    // Feb 30 has the date form but no such day exists, so a format check alone would not catch it.
    QTest::newRow("impossible date") << "insert into T_KH_XS(N_ID, D_DATE_S) values('X1', '2024-02-30')"
                                     << "D_DATE_S";
    QTest::newRow("not a number") << "insert into T_KH_XS(N_ID, N_S_MONEY) values('X1', '12元')"
                                  << "N_S_MONEY";
    QTest::newRow("not a whole number") << "insert into T_KH_YUYUE(N_ID, I_TX_PL) values('X1', 'abc')"
                                        << "I_TX_PL";
    QTest::newRow("not yes or no") << "insert into T_KH_YUYUE(N_ID, B_CURRENT) values('X1', 'maybe')"
                                   << "B_CURRENT";
    QTest::newRow("update to a bad date") << "update T_KH_XS set D_DATE_S = '2024-13-01'"
                                          << "D_DATE_S";
    // Numbers beyond what the column can hold would wrap or be infinite.
    QTest::newRow("infinite number") << "insert into T_KH_XS(N_ID, N_S_MONEY) values('X1', '1e400')"
                                     << "N_S_MONEY";
    QTest::newRow("negative infinity") << "insert into T_KH_XS(N_ID, N_S_MONEY) values('X1', -1e400)"
                                       << "N_S_MONEY";
    // 1e19 is beyond 2^63 ≈ 9.22e18, the range of a signed 64-bit integer column.
    QTest::newRow("whole number too big as text")
        << "insert into T_KH_YUYUE(N_ID, I_TX_PL) values('X1', '1e19')"
        << "I_TX_PL";
    // 9223372036854775808 is one past the largest qint64, 9223372036854775807.
    QTest::newRow("whole number 2^63")
        << "insert into T_KH_YUYUE(N_ID, I_TX_PL) values('X1', 9223372036854775808)"
        << "I_TX_PL";
    QTest::newRow("whole number infinite") << "insert into T_KH_YUYUE(N_ID, I_TX_PL) values('X1', '1e400')"
                                           << "I_TX_PL";
}

// Inserts the row 'OLD' first so the update rows have something to change. The later checks show
// that a refused statement leaves no X1 row, an empty T_KH_YUYUE, and OLD's values as they were.
void TestEngine::badValuesRefusedAndNothingStored()
{
    QFETCH(QString, statement);
    QFETCH(QString, column);
    exec(QStringLiteral("insert into T_KH_XS(N_ID, D_DATE_S, N_S_MONEY) values('OLD', '2024-01-01', '5')"));
    QVERIFY(!m_db.execute(statement));
    QVERIFY2(m_db.errorString().contains(column), qPrintable(m_db.errorString()));
    // The message must also carry the fixed mismatch text, not only the column name.
    QVERIFY(m_db.errorString().contains(QStringLiteral("数据类型不匹配")));
    QCOMPARE(open(QStringLiteral("select count(*) from T_KH_XS where N_ID = 'X1'")).rows[0][0],
        QVariant(qint64(0)));
    QCOMPARE(open(QStringLiteral("select count(*) from T_KH_YUYUE")).rows[0][0], QVariant(qint64(0)));
    const RowSet old = open(QStringLiteral("select D_DATE_S, N_S_MONEY from T_KH_XS where N_ID = 'OLD'"));
    QCOMPARE(old.rows[0][0], QVariant(QStringLiteral("2024-01-01")));
    // '5' was stored in a number column, so it reads back as the double 5.0.
    QCOMPARE(old.rows[0][1], QVariant(5.0));
}

void TestEngine::caseInsensitiveText()
{
    // Both the lower-case table name yh and the '=' comparison with 'ADMIN' ignore case, and so
    // does LIKE with 'adm%'.
    exec(QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values('1', 'Admin', 'x')"));
    QCOMPARE(open(QStringLiteral("select * from yh where YHMC = 'ADMIN'")).rows.size(), 1);
    QCOMPARE(open(QStringLiteral("select * from YH where yhmc like 'adm%'")).rows.size(), 1);
}

void TestEngine::arrearsIif()
{
    const QString sql = QStringLiteral("select iif(sum(N_QF_MONEY) is null,0.00,sum(N_QF_MONEY)) as "
                                       "N_QF_MONEY from T_KH_XS where N_KH_ID_FK='KH1'");
    RowSet rows = open(sql);
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(qxd::valueText(rows.rows[0][0]), QStringLiteral("0"));
    exec(QStringLiteral("insert into T_KH_XS(N_ID, N_KH_ID_FK, N_QF_MONEY) values('CPXS1', 'KH1', '0.1')"));
    exec(QStringLiteral("insert into T_KH_XS(N_ID, N_KH_ID_FK, N_QF_MONEY) values('CPXS2', 'KH1', '0.2')"));
    exec(QStringLiteral("insert into T_KH_XS(N_ID, N_KH_ID_FK, N_QF_MONEY) values('CPXS3', 'KH2', '100')"));
    rows = open(sql);
    QCOMPARE(qxd::valueText(rows.rows[0][0]), QStringLiteral("0.3"));
}

void TestEngine::appointmentReminderCondition()
{
    // d = days from today to the appointment; due when d = 0, or d <= I_TX_DAY and
    // d mod I_TX_PL = I_TX_DAY mod I_TX_PL, with mod's sign following the dividend.
    struct Case {
        // The row's key; it doubles as the message when its check fails.
        const char* id;
        // d is days from today to D_YY_DATE; day goes to I_TX_DAY and freq to I_TX_PL.
        int d, day, freq;
        // nullptr inserts SQL null into N_QS_ID_FK; otherwise the quoted text is inserted.
        const char* signedOff;
        // 1 makes B_CURRENT true, so the row passes only when N_REG_ID_FK is '7'.
        int current;
        const char* author;
        bool due;
    };
    // Traces: "two before every two of four" has d = 2 ≤ 4 and 2 mod 2 = 0 = 4 mod 2, so it is
    // due. "after, -1 mod 2 is -1" compares -1 with 3 mod 2 = 1, so it is not due. "reminding off"
    // fails I_TX_PL <> 0, and "signed off" fails the N_QS_ID_FK test.
    const Case cases[] = {
        { "today", 0, 0, 1, "未签收", 0, "9", true },
        { "three before of three", 3, 3, 1, nullptr, 0, "9", true },
        { "four before of three", 4, 3, 1, nullptr, 0, "9", false },
        { "two before every two of four", 2, 4, 2, nullptr, 0, "9", true },
        { "three before every two of four", 3, 4, 2, nullptr, 0, "9", false },
        { "after, frequency one", -5, 3, 1, nullptr, 0, "9", true },
        { "after, -1 mod 2 is -1", -1, 3, 2, nullptr, 0, "9", false },
        { "after, -2 mod 2 matches 4 mod 2", -2, 4, 2, nullptr, 0, "9", true },
        { "reminding off", 0, 0, 0, nullptr, 0, "9", false },
        { "signed off", 0, 0, 1, "已签收", 0, "9", false },
        { "only for its author, who is me", 0, 0, 1, nullptr, 1, "7", true },
        { "only for another author", 0, 0, 1, nullptr, 1, "9", false },
    };
    // Appointment dates are built relative to today so the cases hold whatever day the test runs.
    const QDate today = QDate::currentDate();
    for (const Case& c : cases) {
        exec(QStringLiteral(
            "insert into T_KH_YUYUE(N_ID, D_YY_DATE, I_TX_DAY, I_TX_PL, N_QS_ID_FK, B_CURRENT, N_REG_ID_FK) "
            "values('%1', '%2', '%3', '%4', %5, '%6', '%7')")
                 .arg(QLatin1String(c.id), today.addDays(c.d).toString(QStringLiteral("yyyy-MM-dd")))
                 .arg(c.day)
                 .arg(c.freq)
                 .arg(c.signedOff ? QStringLiteral("'%1'").arg(QString::fromUtf8(c.signedOff))
                                  : QStringLiteral("null"))
                 .arg(c.current)
                 .arg(QLatin1String(c.author)));
    }
    // t carries the time of day. For the "today" case to be due, datediff with 'd' must give 0
    // from t to a date of today whatever the hour.
    const QString t = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString condition
        = QStringLiteral("(((n_QS_ID_FK = '未签收' or n_QS_ID_FK is null) and I_TX_PL <> 0)")
        + QStringLiteral(" and (datediff('d','") + t + QStringLiteral("',D_YY_DATE) = 0")
        + QStringLiteral(" or (datediff('d','") + t + QStringLiteral("',D_YY_DATE) <= I_TX_DAY")
        + QStringLiteral(" AND datediff('d','") + t
        + QStringLiteral("',D_YY_DATE) mod I_TX_PL = I_TX_DAY mod I_TX_PL)))")
        + QStringLiteral(" AND ((B_CURRENT = true and N_REG_ID_FK = '7') or (B_CURRENT = false))");
    const RowSet rows = open(QStringLiteral("select N_ID from T_KH_YUYUE where ") + condition);
    QSet<QString> due;
    for (const auto& row : rows.rows)
        due.insert(row[0].toString());
    // Each case is checked both ways, so a row wrongly included fails just as one wrongly left
    // out.
    for (const Case& c : cases)
        QVERIFY2(due.contains(QLatin1String(c.id)) == c.due, c.id);
}

// D_DATE is set one second ahead. The loop polls up to 30 times, 100 ms apart, until now() reaches
// that second, when datediff('s') gives 0 and must equal the text '0'.
void TestEngine::reminderSecondCondition()
{
    // A message is due in the very second of its time: the text '0' meets a number.
    const QString now
        = QDateTime::currentDateTime().addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    exec(QStringLiteral("insert into T_KH_YUYUE(N_ID, D_DATE) values('M1', '%1')").arg(now));
    bool seen = false;
    for (int i = 0; i < 30 && !seen; ++i) {
        seen = open(QStringLiteral("select N_ID from T_KH_YUYUE where datediff('s',D_DATE,now())  = '0'"))
                   .rows.size()
            == 1;
        if (!seen)
            QTest::qWait(100);
    }
    QVERIFY(seen);
}

// Customer k gets one sale of k × 10 dated 2024-03-01. The two datediff conditions keep dates
// inside 2024, and TOP 20 of the 25 sums in descending order starts with KH25's 250.
void TestEngine::topTwentyGroupBy()
{
    for (int k = 1; k <= 25; ++k) {
        exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME) values('KH%1', '客户%1')").arg(k));
        exec(QStringLiteral("insert into T_KH_XS(N_ID, N_KH_ID_FK, N_S_MONEY, D_DATE_S) values('XS%1', "
                            "'KH%1', '%2', '2024-03-01')")
                 .arg(k)
                 .arg(k * 10));
    }
    const QString sql = QStringLiteral("SELECT TOP 20 sum(N_S_MONEY) as N_SUM, N_KH_NAME as D_R_DATE from( "
                                       "select N_KH_NAME, T_KH_XS.* from T_KH_XS  "
                                       "left join T_KH_INFO on T_KH_INFO.N_ID = T_KH_XS.N_KH_ID_FK where "
                                       "datediff('d',D_DATE_S,'2024-01-01') <= 0 "
                                       " AND datediff('d',D_DATE_S,'2024-12-31') >= 0  ) group by "
                                       "N_KH_ID_FK, N_KH_NAME order by sum(N_S_MONEY) desc");
    const RowSet rows = open(sql);
    QCOMPARE(rows.rows.size(), 20);
    QCOMPARE(qxd::valueText(rows.rows[0][0]), QStringLiteral("250"));
    QCOMPARE(rows.rows[0][1].toString(), QStringLiteral("客户25"));
    // A sum over a number column keeps the Number type in the result's column description.
    QCOMPARE(rows.columns[0].type, FieldType::Number);
}

// KH1 has sales of 100 and 50, with 30 and 0 in N_QF_MONEY; KH2 has none; KH3 is not in state
// '流失', so the first query returns KH1 and KH2 only. KH2's missing total becomes 0 through
// iif(isnull(...)).
void TestEngine::lostCustomerStatements()
{
    exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_NAME, N_STATE, N_YWYG_ID) values('KH1', '甲', '流失', '张三')"));
    exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_NAME, N_STATE, N_YWYG_ID) values('KH2', '乙', '流失', '张三')"));
    exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_NAME, N_STATE, N_YWYG_ID) values('KH3', '丙', '正常', '李四')"));
    exec(QStringLiteral(
        "insert into T_KH_XS(N_ID, N_KH_ID_FK, N_S_MONEY, N_QF_MONEY) values('XS1', 'KH1', '100', '30')"));
    exec(QStringLiteral(
        "insert into T_KH_XS(N_ID, N_KH_ID_FK, N_S_MONEY, N_QF_MONEY) values('XS2', 'KH1', '50', '0')"));
    const RowSet lost = open(QStringLiteral(
        "select T_KH_INFO.*, iif(isnull(N_KH_ZE), 0, N_KH_ZE) as N_KH_ZE, iif(isnull(N_KH_QE), 0, N_KH_QE) "
        "as N_KH_QE "
        "from T_KH_INFO left join  (select N_KH_ID_FK, sum(N_S_MONEY) as N_KH_ZE, sum(N_QF_MONEY) as N_KH_QE "
        "from "
        "T_KH_XS group by N_KH_ID_FK)A  on A.N_KH_ID_FK = T_KH_INFO.N_ID where N_STATE = '流失' "));
    QCOMPARE(lost.rows.size(), 2);
    const int total = lost.columnIndex(QStringLiteral("N_KH_ZE"));
    QMap<QString, QString> totals;
    for (const auto& row : lost.rows)
        totals[row[0].toString()] = qxd::valueText(row[total]);
    QCOMPARE(totals.value(QStringLiteral("KH1")), QStringLiteral("150"));
    QCOMPARE(totals.value(QStringLiteral("KH2")), QStringLiteral("0"));

    // Groups by N_YWYG_ID. The value with two '流失' customers gets counts 2 and 2 and the totals
    // 150 and 30. The other has one customer and no lost ones, so N_LS_NUM comes from iif as 0.
    const RowSet perSalesperson = open(QStringLiteral(
        "select C.*, N_KH_ZE, N_KH_QE from( select A.*, iif(isnull(N_LS_NUM1), 0 , N_LS_NUM1) as N_LS_NUM "
        "from ( SELECT "
        "distinct N_YWYG_ID, count(1)as N_TJ_NUM from T_KH_INFO  group by N_YWYG_ID)A left join ( SELECT "
        "distinct "
        "N_YWYG_ID, count(1)as N_LS_NUM1 from T_KH_INFO  where N_STATE = '流失'  group by N_YWYG_ID)B  on "
        "A.N_YWYG_ID = "
        "B.N_YWYG_ID)C  left join (  select N_YWYG_ID, iif(isnull(N_S_MONEY1), 0, N_S_MONEY1) as N_KH_ZE,  "
        "iif(isnull(N_QF_MONEY1), 0, N_QF_MONEY1) as N_KH_QE from(  select N_YWYG_ID, sum(N_S_MONEY) as "
        "N_S_MONEY1, "
        "sum(N_QF_MONEY) as N_QF_MONEY1 from(  select T_KH_INFO.N_YWYG_ID, N_S_MONEY, N_QF_MONEY from "
        "T_KH_INFO left join  "
        "T_KH_XS on T_KH_XS.N_KH_ID_FK = T_KH_INFO.N_ID where N_STATE = '流失')  group by N_YWYG_ID) )D on "
        "C.N_YWYG_ID = "
        "D.N_YWYG_ID"));
    QCOMPARE(perSalesperson.rows.size(), 2);
    for (const auto& row : perSalesperson.rows) {
        const QString who = row[perSalesperson.columnIndex(QStringLiteral("N_YWYG_ID"))].toString();
        const auto field = [&](const char* name) {
            return qxd::valueText(row[perSalesperson.columnIndex(QLatin1String(name))]);
        };
        if (who == QStringLiteral("张三")) {
            QCOMPARE(field("N_TJ_NUM"), QStringLiteral("2"));
            QCOMPARE(field("N_LS_NUM"), QStringLiteral("2"));
            QCOMPARE(field("N_KH_ZE"), QStringLiteral("150"));
            QCOMPARE(field("N_KH_QE"), QStringLiteral("30"));
        } else {
            QCOMPARE(field("N_TJ_NUM"), QStringLiteral("1"));
            QCOMPARE(field("N_LS_NUM"), QStringLiteral("0"));
            // Subquery D only has rows for N_YWYG_ID values with '流失' customers, so the left join
            // leaves N_KH_ZE null here, and valueText gives an empty string.
            QCOMPARE(field("N_KH_ZE"), QString());
        }
    }
}

// Subqueries C and E keep, for each customer, only the latest D_DATE_S and D_T_DATE (no later row
// exists). That is why KH1's older sale XS0, 30 days back and over n = 10, does not make KH1
// stalled.
void TestEngine::stalledCustomerStatement()
{
    const QDate today = QDate::currentDate();
    const auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); };
    // KH1: sale and contact 2 days ago, registered long ago: not stalled for n = 10.
    // KH2: last contact 40 days ago, sale 3 days ago: stalled (contact too old).
    // KH3: nothing, registered 50 days ago: stalled.  KH4: nothing, registered yesterday: not stalled.
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH1', '甲', '%1')")
             .arg(day(100)));
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH2', '乙', '%1')")
             .arg(day(100)));
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH3', '丙', '%1')")
             .arg(day(50)));
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH4', '丁', '%1')")
             .arg(day(1)));
    exec(QStringLiteral(
        "insert into T_KH_XS(N_ID, N_KH_ID_FK, D_DATE_S, N_S_MONEY) values('XS1', 'KH1', '%1', '10')")
             .arg(day(2)));
    exec(QStringLiteral(
        "insert into T_KH_XS(N_ID, N_KH_ID_FK, D_DATE_S, N_S_MONEY) values('XS0', 'KH1', '%1', '10')")
             .arg(day(30)));
    exec(QStringLiteral(
        "insert into T_KH_XS(N_ID, N_KH_ID_FK, D_DATE_S, N_S_MONEY) values('XS2', 'KH2', '%1', '10')")
             .arg(day(3)));
    exec(QStringLiteral("insert into T_KH_TOCH(N_KH_ID, D_T_DATE) values('KH1', '%1')").arg(day(2)));
    exec(QStringLiteral("insert into T_KH_TOCH(N_KH_ID, D_T_DATE) values('KH2', '%1')").arg(day(40)));
    // The date is written as 'yyyy/M/d', so datediff must accept that form as well.
    const QString t = today.toString(QStringLiteral("yyyy/M/d"));
    const QString n = QStringLiteral("10");
    const QString sql
        = QStringLiteral(
              "select N_ID,N_KH_NAME ,D_R_DATE,N_KY_TYPE,N_KY_PHASE,N_STATE,N_YWYG_ID,   N_KH_ZE, N_KH_QE, "
              "iif(isnull(D_T_DATE),D_R_DATE,D_T_DATE) as D_LX_DATE_END, "
              "iif(isnull(D_DATE_S),D_R_DATE,D_DATE_S) as "
              "D_XS_DATE_END  from( select  D_T_DATE, D.* from( select D_DATE_S, B.* from  (  select "
              "N_KH_ZE, N_KH_QE, "
              "T_KH_INFO.* from T_KH_INFO left join  (  select N_KH_ID_FK, iif(isnull(N_S_MONEY1), 0, "
              "N_S_MONEY1) as "
              "N_KH_ZE, iif(isnull(N_QF_MONEY1), 0, N_QF_MONEY1) as N_KH_QE from  (  select N_KH_ID_FK, "
              "sum(N_S_MONEY) as "
              "N_S_MONEY1,   sum(N_QF_MONEY) as N_QF_MONEY1 from   T_KH_XS group by N_KH_ID_FK  ))A  on "
              "A.N_KH_ID_FK = "
              "T_KH_INFO.N_ID )B  left join (  SELECT MAX(N_ID) AS NID, D_DATE_S, N_KH_ID_FK  FROM   (SELECT "
              "* from "
              "T_KH_XS as AA   where NOT EXISTS    (SELECT 1 FROM T_KH_XS where N_KH_ID_FK=AA.N_KH_ID_FK AND "
              "D_DATE_S > "
              "AA.D_DATE_S)   )GROUP BY N_KH_ID_FK, D_DATE_S, N_KH_ID_FK   )C on B.N_ID = C.N_KH_ID_FK  )D "
              "left join(  "
              "SELECT MAX(N_ID) AS NID, D_T_DATE, N_KH_ID  FROM  (SELECT * from T_KH_TOCH as AA  where NOT "
              "EXISTS   "
              "(SELECT 1 FROM T_KH_TOCH where N_KH_ID = AA.N_KH_ID AND D_T_DATE > AA.D_T_DATE) )GROUP BY "
              "N_KH_ID, "
              "D_T_DATE, N_KH_ID )E on D.N_ID = E.N_KH_ID  )  where (datediff('d',D_T_DATE,'")
        + t + QStringLiteral("') > ") + n + QStringLiteral(") or ")
        + QStringLiteral(" (datediff('d',D_DATE_S,'") + t + QStringLiteral("') > ") + n + QStringLiteral(") ")
        + QStringLiteral(" or (D_T_DATE is null and (datediff('d',D_R_DATE,'") + t + QStringLiteral("') > ")
        + n + QStringLiteral("))  ") + QStringLiteral(" or (D_DATE_S is null and (datediff('d',D_R_DATE,'")
        + t + QStringLiteral("') > ") + n + QStringLiteral("))  ");
    const RowSet rows = open(sql);
    QStringList ids;
    for (const auto& row : rows.rows)
        ids << row[0].toString();
    ids.sort();
    QCOMPARE(ids, (QStringList { QStringLiteral("KH2"), QStringLiteral("KH3") }));
    const int lastContact = rows.columnIndex(QStringLiteral("D_LX_DATE_END"));
    // A column made by iif over two date columns keeps the Date type.
    QCOMPARE(rows.columns[lastContact].type, FieldType::Date);
}

// Seven rows match. TOP 5 cuts the plain query to five, and TOP 3 inside a subquery limits what
// the outer count sees.
void TestEngine::rowLimitedQueries()
{
    for (int k = 1; k <= 7; ++k)
        exec(QStringLiteral("insert into T_FILE(N_ID, N_flag, N_NAME) values('NBWD%1', 'NBWD', 'doc%1')")
                 .arg(k));
    QCOMPARE(open(QStringLiteral("select top 5 * from T_FILE  where (N_flag = 'NBWD') ")).rows.size(), 5);
    QCOMPARE(open(QStringLiteral("select * from T_FILE  where (N_flag = 'NBWD') ")).rows.size(), 7);
    QCOMPARE(open(QStringLiteral("select count(*) from (select top 3 * from T_FILE) ")).rows[0][0],
        QVariant(qint64(3)));
}

// With no rows at all, each column's type still comes from the table's declared columns.
void TestEngine::typedEmptyResult()
{
    const RowSet rows = open(QStringLiteral("select N_ID, D_DATE_S, N_S_MONEY, N_REMARK from T_KH_XS"));
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(rows.columns.size(), 4);
    QCOMPARE(rows.columns[0].type, FieldType::Text);
    QCOMPARE(rows.columns[1].type, FieldType::Date);
    QCOMPARE(rows.columns[2].type, FieldType::Number);
    const RowSet yuyue = open(QStringLiteral("select I_TX_DAY, B_CURRENT, N_CONTECT from T_KH_YUYUE"));
    QCOMPARE(yuyue.columns[0].type, FieldType::Integer);
    QCOMPARE(yuyue.columns[1].type, FieldType::Boolean);
    QCOMPARE(yuyue.columns[2].type, FieldType::Memo);
    // Types come through subqueries too.
    const RowSet nested = open(QStringLiteral("select A.D_DATE_S from (select * from T_KH_XS) A"));
    QCOMPARE(nested.columns[0].type, FieldType::Date);
}

// query refuses an insert and execute refuses a select. The refused insert must not have written
// anything, hence the count of 0.
void TestEngine::openAndExecuteAreNotInterchangeable()
{
    RowSet rows;
    QVERIFY(!m_db.query(QStringLiteral("insert into DH(tableName, dh) values('A', '1')"), rows));
    QVERIFY(!m_db.execute(QStringLiteral("select * from DH")));
    QCOMPARE(open(QStringLiteral("select count(*) from DH")).rows[0][0], QVariant(qint64(0)));
}

// Two statements in one call are refused, while a single statement with a trailing semicolon and
// spaces is accepted.
void TestEngine::oneStatementOnly()
{
    QVERIFY(!m_db.execute(QStringLiteral("delete from DH; delete from YH")));
    QVERIFY(m_db.execute(QStringLiteral("delete from DH ; ")));
}

// A failed statement inside a transaction does not end it: after the duplicate key it is still
// active, and the rollback removes the 'A' row written before it. A begin followed straight by a
// commit, with nothing done in between, succeeds.
void TestEngine::transactionsRollBackAndCommit()
{
    QVERIFY(!m_db.commitTrans()); // nothing to commit
    QVERIFY(m_db.beginTrans());
    exec(QStringLiteral("insert into DH(tableName, dh) values('A', '1')"));
    QVERIFY(!m_db.execute(QStringLiteral("insert into DH(tableName, dh) values('A', '2')"))); // duplicate key
    QVERIFY(m_db.transactionActive());
    QVERIFY(m_db.rollbackTrans());
    QCOMPARE(open(QStringLiteral("select count(*) from DH")).rows[0][0], QVariant(qint64(0)));

    QVERIFY(m_db.beginTrans());
    QVERIFY(m_db.commitTrans()); // wanted but never started: nothing to do
    QVERIFY(m_db.beginTrans());
    exec(QStringLiteral("insert into DH(tableName, dh) values('B', '1')"));
    QVERIFY(m_db.commitTrans());
    QCOMPARE(open(QStringLiteral("select count(*) from DH")).rows[0][0], QVariant(qint64(1)));
}

// beginTrans alone takes no write lock, so other can insert X. m_db's Y is then rolled back,
// leaving other one row.
void TestEngine::wantedTransactionHoldsNoLock()
{
    JetDatabase other;
    QVERIFY(other.open(m_path));
    QVERIFY(m_db.beginTrans());
    // Another connection can write while this one has only asked for a transaction.
    QVERIFY2(other.execute(QStringLiteral("insert into DH(tableName, dh) values('X', '1')")),
        qPrintable(other.errorString()));
    exec(QStringLiteral("insert into DH(tableName, dh) values('Y', '1')"));
    QVERIFY(m_db.rollbackTrans());
    RowSet rows;
    QVERIFY(other.query(QStringLiteral("select tableName from DH"), rows));
    QCOMPARE(rows.rows.size(), 1);
    // Closing with an open transaction rolls it back.
    QVERIFY(m_db.beginTrans());
    exec(QStringLiteral("insert into DH(tableName, dh) values('Z', '1')"));
    m_db.close();
    // Closing m_db with the transaction open dropped Z, so other finds no row with that key.
    QVERIFY(other.query(QStringLiteral("select tableName from DH where tableName = 'Z'"), rows));
    QCOMPARE(rows.rows.size(), 0);
}

// Writers of one file wait for each other's write lock and go on when it is
// freed by a commit, a rollback or a connection that goes away; sixteen of
// them drawing numbers at once never fail and never draw one twice.
void TestEngine::writersQueueForTheLock()
{
    // The lock-queue checks only hold where one lock covers the whole file.
    if (qxd::test::onPostgres())
        QSKIP("PostgreSQL locks rows, not the whole database: writers do not queue for one lock");
    // An insert inside an open transaction makes m_db hold the write lock until commit, rollback
    // or close.
    QVERIFY(m_db.beginTrans());
    exec(QStringLiteral("insert into DH(tableName, dh) values('held', '1')"));
    // Each call runs a new connection on its own thread (std::launch::async). Only the path is
    // captured by value, so the thread never touches m_db.
    const auto writeInThread = [this](const QString& key) {
        return std::async(std::launch::async, [path = m_path, key] {
            JetDatabase db;
            return db.open(path)
                && db.execute(
                    QStringLiteral("insert into DH(tableName, dh) values(%1, '1')").arg(qxd::sqlQuote(key)));
        });
    };
    auto waiting = writeInThread(QStringLiteral("after commit"));
    // Still unfinished after 300 ms means the writer is waiting for the lock. The commit below
    // lets it go on.
    QCOMPARE(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    QVERIFY(m_db.commitTrans());
    QVERIFY(waiting.get());

    QVERIFY(m_db.beginTrans());
    exec(QStringLiteral("insert into DH(tableName, dh) values('dropped', '1')"));
    waiting = writeInThread(QStringLiteral("after close"));
    QCOMPARE(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Closing with the transaction open rolls back 'dropped' and frees the lock for the waiting
    // writer.
    m_db.close();
    QVERIFY(waiting.get());
    QVERIFY(m_db.open(m_path));
    // Sorted by tableName, three rows remain and 'dropped' is not among them.
    QCOMPARE(open(QStringLiteral("select tableName from DH order by tableName")).rows,
        (QList<qxd::Row> { { QStringLiteral("after close") }, { QStringLiteral("after commit") },
            { QStringLiteral("held") } }));

    // Sixteen threads, each with its own connection, draw 40 mode-1 numbers. A failure ends a
    // thread's list with a "failed: " entry holding the error text.
    std::vector<std::future<QStringList>> writers;
    for (int w = 0; w < 16; ++w)
        writers.push_back(std::async(std::launch::async, [path = m_path] {
            QStringList drawn;
            JetDatabase db;
            if (!db.open(path))
                return drawn;
            QString number;
            for (int i = 0; i < 40; ++i) {
                if (!db.nextBillNo(QStringLiteral("T_KH_XS"), 1, {}, &number))
                    return drawn << QStringLiteral("failed: ") + db.errorString();
                drawn << number;
            }
            return drawn;
        }));
    QSet<QString> all;
    // If a QVERIFY2 fails here and returns, the destructors of the remaining std::async futures
    // still wait for their threads to finish.
    for (auto& writer : writers)
        for (const QString& number : writer.get()) {
            QVERIFY2(!number.startsWith(QStringLiteral("failed")), qPrintable(number));
            all.insert(number);
        }
    // 16 × 40 = 640 distinct numbers means no draw failed and no number was handed out twice.
    QCOMPARE(all.size(), 16 * 40);
}

// The trigram index of the quick search holds each customer's search text as
// the row holds it, through inserts, changes and deletes, and finds what a
// LIKE over every row finds (for texts of three characters or more, which is
// what it serves).
void TestEngine::searchIndexFollowsTheCustomers()
{
    // After the inserts, the update of KH1, the delete of KH2 and the insert of KH4, the rows KH1,
    // KH3 and KH4 remain, and KH5 comes from the copy below.
    exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_S_NAME, N_KH_NAME) values"
        "('KH1', 'A-100', '华东机电', '华东机电设备有限公司'), "
        "('KH2', 'B-200', '北京软件', '北京软件开发公司'), ('KH3', 'C-300', 'O''Hara', 'Hara Ltd')"));
    exec(QStringLiteral("update T_KH_INFO set N_KH_NAME = '华东软件有限公司' where N_ID = 'KH1'"));
    exec(QStringLiteral("delete from T_KH_INFO where N_ID = 'KH2'"));
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_S_NAME) values('KH4', '北京机电')"));
    // A copied row whose keys are right as they come.
    exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_S_NAME, N_PY_KEY, N_SEARCH) "
                        "select 'KH5', N_KH_S_NAME, N_PY_KEY, N_SEARCH from T_KH_INFO where N_ID = 'KH4'"));
    // The index holds exactly four rows, and joined on rowid each one's N_SEARCH equals its row's.
    QCOMPARE(open(QStringLiteral("select count(*) from T_KH_INFO_FTS")).rows[0][0], QVariant(qint64(4)));
    QCOMPARE(open(QStringLiteral("select count(*) from T_KH_INFO_FTS f join T_KH_INFO c on c.rowid = f.rowid "
                                 "where f.N_SEARCH = c.N_SEARCH"))
                 .rows[0][0],
        QVariant(qint64(4)));
    // Every search text is three or more characters long. Each one compares the keys found through
    // the index with those found by LIKE over T_KH_INFO; both are ordered by N_ID, so equal lists
    // mean the same rows.
    for (const char* text : { "软件有限", "北京机", "hara", "C-3", "beijing", "设备有限", "x'y" }) {
        // sqlQuote wraps the %text% pattern, so the quote in x'y ends up inside the literal.
        const QString like
            = QStringLiteral("N_SEARCH like %1").arg(qxd::sqlQuote(u'%' + QString::fromUtf8(text) + u'%'));
        const auto keys = [this](const QString& where) {
            QStringList found;
            for (const qxd::Row& row : open(QStringLiteral("select N_ID from T_KH_INFO where ") + where
                     + QStringLiteral(" order by N_ID"))
                                           .rows)
                found << row[0].toString();
            return found;
        };
        QCOMPARE(
            keys(QStringLiteral("T_KH_INFO.rowid in (select rowid from T_KH_INFO_FTS where %1)").arg(like)),
            keys(like));
    }
}

// Mode 1 advances the value stored in DH under the key and zero-pads it to 8 digits: 99 gives
// "00000100", and 99999999 gives the nine-digit "100000000" uncut. Mode 2 returns the stored value
// without advancing it.
void TestEngine::billNumbers()
{
    QString n;
    // Mode 2 on a key never used: empty, nothing written.
    QVERIFY(m_db.nextBillNo(QStringLiteral("T_KH_INFO"), 2, {}, &n));
    QCOMPARE(n, QString());
    QCOMPARE(open(QStringLiteral("select count(*) from DH")).rows[0][0], QVariant(qint64(0)));
    // Mode 1 pads to 8 digits and never truncates.
    QVERIFY(m_db.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &n));
    QCOMPARE(n, QStringLiteral("00000001"));
    exec(QStringLiteral("update DH set dh = '00000099' where tableName = 'T_KH_INFO'"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &n));
    QCOMPARE(n, QStringLiteral("00000100"));
    exec(QStringLiteral("update DH set dh = '99999999' where tableName = 'T_KH_INFO'"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("T_KH_INFO"), 1, {}, &n));
    QCOMPARE(n, QStringLiteral("100000000"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("T_KH_INFO"), 2, {}, &n));
    QCOMPARE(n, QStringLiteral("100000000"));
    // Mode 0: a new key, the next of the day, a new day, and the 1000th of a day.
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240105"), &n));
    QCOMPARE(n, QStringLiteral("20240105001"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240105"), &n));
    QCOMPARE(n, QStringLiteral("20240105002"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240106"), &n));
    QCOMPARE(n, QStringLiteral("20240106001"));
    QCOMPARE(open(QStringLiteral("select count(*) from DH where tableName = 'HT'")).rows[0][0],
        QVariant(qint64(1)));
    // After the 999th number the day's count widens to four digits instead of
    // running into the next day's numbers; after the 9999th it is refused.
    exec(QStringLiteral("update DH set dh = '20240106999' where tableName = 'HT'"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240106"), &n));
    QCOMPARE(n, QStringLiteral("202401061000"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240106"), &n));
    QCOMPARE(n, QStringLiteral("202401061001"));
    QVERIFY(m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240107"), &n));
    QCOMPARE(n, QStringLiteral("20240107001"));
    exec(QStringLiteral("update DH set dh = '202401079999' where tableName = 'HT'"));
    // At 9999 on the same day the call fails, its message contains "9999", and the stored value
    // stays as it was.
    QVERIFY(!m_db.nextBillNo(QStringLiteral("HT"), 0, QStringLiteral("20240107"), &n));
    QVERIFY2(m_db.errorString().contains(QStringLiteral("9999")), qPrintable(m_db.errorString()));
    QCOMPARE(open(QStringLiteral("select dh from DH where tableName = 'HT'")).rows[0][0],
        QVariant(QStringLiteral("202401079999")));
    // Inside the caller's transaction the number goes with its rollback.
    QVERIFY(m_db.beginTrans());
    // A number drawn inside a transaction that is then rolled back is gone: mode 2 on 'K' comes
    // back empty.
    QVERIFY(m_db.nextBillNo(QStringLiteral("K"), 1, {}, &n));
    QVERIFY(m_db.rollbackTrans());
    QVERIFY(m_db.nextBillNo(QStringLiteral("K"), 2, {}, &n));
    QCOMPARE(n, QString());
    // Mode 3 is refused.
    QVERIFY(!m_db.nextBillNo(QStringLiteral("K"), 3, {}, &n));
}

// m_db was open from init, so the failed open also leaves that earlier connection closed. The file
// is not created by the attempt, and queries then fail.
void TestEngine::missingFileFailsAndLeavesClosed()
{
    QVERIFY(!m_db.open(m_dir.filePath(QStringLiteral("nothing.db"))));
    QVERIFY(!m_db.isOpen());
    QVERIFY(!m_db.errorString().isEmpty());
    RowSet rows;
    QVERIFY(!m_db.query(QStringLiteral("select 1"), rows));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nothing.db"))));
}

// Builds main with a QCoreApplication and no GUI, and runs every private slot of TestEngine.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
