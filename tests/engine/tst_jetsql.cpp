// Rewriting of Jet SQL text into SQLite text.
#include "server/engine/JetFunctions.h"
#include "server/engine/JetSql.h"

#include <QTest>

// Each _data slot fills a table, and QTest runs the slot of the same name without the suffix once
// for each of its rows.
class TestJetSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translate_data();
    void translate();
    void refusesBrokenText_data();
    void refusesBrokenText();
    void dateDiff_data();
    void dateDiff();
};

void TestJetSql::translate_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    // The spacing is exact: the words TOP and its count are cut out with the spaces around them
    // kept, and " LIMIT n " is put at the end of the select the TOP belongs to.
    QTest::newRow("top at the end") << "select top 5 * from T"
                                    << "select   * from T LIMIT 5 ";
    QTest::newRow("top with order by") << "SELECT TOP 20 a from T order by a desc"
                                       << "SELECT   a from T order by a desc LIMIT 20 ";
    QTest::newRow("top distinct") << "select distinct top 3 a from T"
                                  << "select distinct   a from T LIMIT 3 ";
    // In a subquery the LIMIT goes just before the subquery's closing parenthesis, not at the end
    // of the statement.
    QTest::newRow("top in subquery") << "select * from (select top 2 a from T) A"
                                     << "select * from (select   a from T LIMIT 2 ) A";
    // Each TOP gets its own LIMIT: the inner one before the closing parenthesis, the outer one at
    // the end of the statement.
    QTest::newRow("top twice") << "select top 1 * from (select top 2 a from T)"
                               << "select   * from (select   a from T LIMIT 2 ) LIMIT 1 ";
    // A trailing semicolon stays last, with the LIMIT put before it.
    QTest::newRow("top before semicolon") << "select top 1 a from T;"
                                          << "select   a from T LIMIT 1 ;";
    // datediff becomes jet_datediff wrapped in CAST(... AS INTEGER), so comparing it with the
    // quoted '0' is a numeric comparison.
    QTest::newRow("datediff compares as a number")
        << "where datediff('s',D_DATE,now())  = '0'"
        << "where CAST(jet_datediff('s',D_DATE,now()) AS INTEGER)  = '0'";
    // The CAST must close at datediff's own closing parenthesis, passing over the commas and
    // parentheses of the nested iif.
    QTest::newRow("nested call inside datediff")
        << "datediff('d', iif(a, b, c), x) <= 0"
        << "CAST(jet_datediff('d', iif(a, b, c), x) AS INTEGER) <= 0";
    QTest::newRow("mod") << "a mod b = c MOD d"
                         << "a % b = c % d";
    QTest::newRow("isnull") << "iif(isnull(N_X), 0, N_X)"
                            << "iif(jet_isnull(N_X), 0, N_X)";
    // true and false become 1 and 0 whatever their letter case.
    QTest::newRow("true false") << "B_CURRENT = true or B_CURRENT = FALSE"
                                << "B_CURRENT = 1 or B_CURRENT = 0";
    QTest::newRow("ampersand") << "select a & 'x' from T"
                               << "select a || 'x' from T";
    // Only the star of "delete *" is cut, which leaves two spaces before from.
    QTest::newRow("delete star") << "delete * from T where a = '1'"
                                 << "delete  from T where a = '1'";
    // Nothing inside single quotes is rewritten, and a doubled quote does not end the literal.
    QTest::newRow("literals untouched") << "select 'top 5 mod true & isnull(x)' from T where N = 'it''s'"
                                        << "select 'top 5 mod true & isnull(x)' from T where N = 'it''s'";
    // Names in brackets or double quotes are left alone even when they spell a keyword.
    QTest::newRow("quoted names untouched") << "select [mod], \"true\" from T"
                                            << "select [mod], \"true\" from T";
    // Only whole words are rewritten: top_a and modx begin with top and mod but stay as they are.
    QTest::newRow("column named like a function") << "select top_a, modx from T"
                                                  << "select top_a, modx from T";
}

void TestJetSql::translate()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QString error;
    QCOMPARE(qxd::jet::translate(jet, &error), sqlite);
    // A successful translation must leave the error text empty.
    QVERIFY(error.isEmpty());
}

void TestJetSql::refusesBrokenText_data()
{
    QTest::addColumn<QString>("jet");
    // Each of these must give an empty result with a message: an unclosed quote, a TOP whose count
    // is not a number, and TOP with PERCENT.
    QTest::newRow("open literal") << "select * from T where a = 'abc";
    QTest::newRow("top without number") << "select top x * from T";
    QTest::newRow("top percent") << "select top 5 percent * from T";
}

void TestJetSql::refusesBrokenText()
{
    QFETCH(QString, jet);
    QString error;
    QVERIFY(qxd::jet::translate(jet, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestJetSql::dateDiff_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("expected");
    // Jet counts boundaries crossed, not elapsed whole units.
    QTest::newRow("d across midnight") << "d"
                                       << "2024-01-01 23:59:59"
                                       << "2024-01-02 00:00:01" << qint64(1);
    // Going backwards gives a negative count: from March 1 back to February 28 of 2024 crosses two
    // midnights, so -2.
    QTest::newRow("d backwards") << "d"
                                 << "2024-03-01"
                                 << "2024-02-28" << qint64(-2);
    // A slash date without leading zeros is read; 18:00 on the same day crosses no midnight, so 0.
    QTest::newRow("d slash form") << "d"
                                  << "2024/1/5"
                                  << "2024-01-05 18:00:00" << qint64(0);
    // With "s" every second is a boundary, so 1 minute 5 seconds gives 65.
    QTest::newRow("s") << "s"
                       << "2024-01-01 10:00:00"
                       << "2024-01-01 10:01:05" << qint64(65);
    // One second is enough when it crosses the start of a minute; the "h" case below does the same
    // for an hour.
    QTest::newRow("n boundary") << "n"
                                << "2024-01-01 10:00:59"
                                << "2024-01-01 10:01:00" << qint64(1);
    QTest::newRow("h boundary") << "h"
                                << "2024-01-01 10:59:59"
                                << "2024-01-01 11:00:00" << qint64(1);
    // January 31 to February 1 crosses one month boundary, as December 31 to January 1 crosses one
    // year boundary.
    QTest::newRow("m") << "m"
                       << "2024-01-31"
                       << "2024-02-01" << qint64(1);
    QTest::newRow("yyyy") << "yyyy"
                          << "2023-12-31"
                          << "2024-01-01" << qint64(1);
    // March 31 to April 1 crosses from the first quarter into the second.
    QTest::newRow("q") << "q"
                       << "2024-03-31"
                       << "2024-04-01" << qint64(1);
    // "w" counts whole weeks elapsed instead: 13 days is one week, not two.
    QTest::newRow("w truncates") << "w"
                                 << "2024-01-01"
                                 << "2024-01-14" << qint64(1);
    // "ww" counts Sundays crossed: 2024-01-07 is a Sunday, so one day from Saturday gives 1.
    QTest::newRow("ww counts Sundays") << "ww"
                                       << "2024-01-06"
                                       << "2024-01-07" << qint64(1);
    // The unit letter is read without regard to case.
    QTest::newRow("unit in capitals") << "D"
                                      << "2024-01-01"
                                      << "2024-01-03" << qint64(2);
}

void TestJetSql::dateDiff()
{
    QFETCH(QString, unit);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, expected);
    bool ok = false;
    QCOMPARE(qxd::jet::dateDiff(unit, from, to, &ok), expected);
    // ok must be set to true as well as the value matching.
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestJetSql)
#include "tst_jetsql.moc"
