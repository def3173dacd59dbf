// Exact money: typed texts to cents and back, stored values rounded to the
// cent, and the capital numerals printed on bills.
#include "common/core/Money.h"

#include <QTest>

using namespace qxd;

// Tests the money helpers, which hold amounts as qint64 cents. The parse rows feed typed text to
// parseCents; for valid input, the cents must turn into the short general text and survive a round
// trip through fixedText. sumsAreExact checks that centsOf rounds doubles, strings and nulls to
// the nearest cent, so sums come out exact. The capital rows check capitalText's numerals,
// including where 零 appears and when 整 ends the text.
class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void sumsAreExact();
    void capital_data();
    void capital();
};

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("general");
    // The general form drops trailing zeros ("12.5"), while fixedText always writes two decimals.
    QTest::newRow("whole") << "100" << true << qint64(10000) << "100";
    QTest::newRow("one decimal") << "12.5" << true << qint64(1250) << "12.5";
    // Surrounding spaces are trimmed: "0.30" gives 30 cents, whose general form is "0.3".
    QTest::newRow("two decimals") << " 0.30 " << true << qint64(30) << "0.3";
    QTest::newRow("leading point") << ".5" << true << qint64(50) << "0.5";
    QTest::newRow("trailing point") << "7." << true << qint64(700) << "7";
    QTest::newRow("negative") << "-20.05" << true << qint64(-2005) << "-20.05";
    // More than two decimals is rejected rather than rounded.
    QTest::newRow("three decimals") << "1.005" << false << qint64(0) << "";
    QTest::newRow("empty") << "" << false << qint64(0) << "";
    QTest::newRow("point only") << "." << false << qint64(0) << "";
    QTest::newRow("letters") << "1e3" << false << qint64(0) << "";
    QTest::newRow("two points") << "1.2.3" << false << qint64(0) << "";
    // Fourteen whole digits lie outside the accepted range and are rejected, not wrapped.
    QTest::newRow("too large") << "99999999999999" << false << qint64(0) << "";
}

void TestMoney::parse()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(qint64, cents);
    QFETCH(QString, general);
    const auto parsed = money::parseCents(typed);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, cents);
        QCOMPARE(money::text(cents), general);
        // The fixed form must parse back to the same cents. For example, 1250 gives "12.50", which
        // gives 1250.
        QCOMPARE(money::parseCents(money::fixedText(cents)), parsed);
    }
}

void TestMoney::sumsAreExact()
{
    // The binary trap: 0.3 - 0.1 - 0.2 is not 0 in doubles, but is in cents.
    QVERIFY(0.3 - 0.1 - 0.2 != 0.0);
    QCOMPARE(money::centsOf(0.3) - money::centsOf(0.1) - money::centsOf(QStringLiteral("0.2")), qint64(0));
    QCOMPARE(money::centsOf(QVariant()), qint64(0));
    QCOMPARE(money::centsOf(QString()), qint64(0));
    // The double 2.675 is really 2.67499999…, so a naive cut gives 267; centsOf must give 268, the
    // same as for the string "2.675".
    QCOMPARE(money::centsOf(2.675), qint64(268)); // rounded to the cent, not truncated
    QCOMPARE(money::centsOf(QStringLiteral("2.675")), qint64(268));
    // Half a cent below zero rounds away from zero, to -1.
    QCOMPARE(money::centsOf(-0.005), qint64(-1));
    QCOMPARE(money::fixedText(0), QStringLiteral("0.00"));
    QCOMPARE(money::fixedText(-5), QStringLiteral("-0.05"));
}

void TestMoney::capital_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("capital");
    QTest::newRow("zero") << qint64(0) << "零元整";
    QTest::newRow("cents only") << qint64(5) << "伍分";
    QTest::newRow("jiao only") << qint64(30) << "叁角";
    // 105 cents is 1 yuan, 0 jiao and 5 fen; the missing jiao becomes a single 零.
    QTest::newRow("yuan and fen") << qint64(105) << "壹元零伍分";
    QTest::newRow("full") << qint64(12345) << "壹佰贰拾叁元肆角伍分";
    // 100100 cents is 1001 yuan: the zero hundreds and tens collapse into one 零.
    QTest::newRow("inner zeros") << qint64(100100) << "壹仟零壹元整";
    QTest::newRow("ten thousand") << qint64(1000000) << "壹万元整";
    // 10000500 cents is 100005 yuan: the zeros that cross the 万 boundary still give just one 零.
    QTest::newRow("zero across groups") << qint64(10000500) << "壹拾万零伍元整";
    QTest::newRow("zero thousands in low group") << qint64(12050000) << "壹拾贰万零伍佰元整";
    // 10000000100 cents is 100000001 yuan: the empty 万 group and low digits reduce to 零壹 after 亿.
    QTest::newRow("hundred million and one") << qint64(10000000100) << "壹亿零壹元整";
    // A negative amount is written as 负 followed by the capital form of its size.
    QTest::newRow("negative") << qint64(-500) << "负伍元整";
}

void TestMoney::capital()
{
    QFETCH(qint64, cents);
    QFETCH(QString, capital);
    QCOMPARE(money::capitalText(cents), capital);
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
