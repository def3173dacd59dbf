// Display formats of grid columns: number masks, date masks, no mask.
#include "common/grid/GridFormat.h"

#include <QTest>

using namespace qxd;

// Each slot ending in _data fills a table of named rows. Qt Test then runs the slot of the same
// name once per row, and that slot reads the columns back with QFETCH under the names given to
// addColumn.
class TestGridFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellText_data();
    void cellText();
    void spreadsheetFormat_data();
    void spreadsheetFormat();
};

// Each row pairs a mask, a raw value and a field type with the exact text DisplayFormat::text must
// produce. An empty mask selects the general format at the end of the table.
void TestGridFormat::cellText_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    // FieldType is stored as int to match the int column declared above, and cellText casts it
    // back.
    const int number = int(FieldType::Number);
    const int integer = int(FieldType::Integer);
    const int text = int(FieldType::Text);
    const int date = int(FieldType::Date);
    // The currency sign is a plain prefix, each comma in the mask marks a thousands group, and
    // 0.00 forces two decimals even for whole values.
    const QString money = QStringLiteral("￥#,###,###,##0.00");

    QTest::newRow("money") << money << QVariant(1234567.5) << number << QStringLiteral("￥1,234,567.50");
    // kMoneyFormat must give the same text as the short money mask for the same value.
    QTest::newRow("money long mask") << kMoneyFormat << QVariant(1234567.5) << number
                                     << QStringLiteral("￥1,234,567.50");
    QTest::newRow("money zero") << money << QVariant(0.0) << number << QStringLiteral("￥0.00");
    // The minus sign goes in front of the currency sign, not between the sign and the digits.
    QTest::newRow("money negative") << money << QVariant(-1234.5) << number << QStringLiteral("-￥1,234.50");
    // A null value gives empty text, not "￥0.00".
    QTest::newRow("money null") << money << QVariant() << number << QString();
    QTest::newRow("grouping") << QStringLiteral("#,##0.00") << QVariant(qint64(1234567)) << integer
                              << QStringLiteral("1,234,567.00");
    QTest::newRow("whole numbers") << QStringLiteral("#,###,###,###,###,###,##0") << QVariant(1234567.4)
                                   << number << QStringLiteral("1,234,567");
    // The double 1.005 lies just below 1.005, yet the expected result is 1.01. Rounding therefore
    // follows the decimal value as written, half up.
    QTest::newRow("half up as written")
        << QStringLiteral("0.00") << QVariant(1.005) << number << QStringLiteral("1.01");
    // 999.995 rounds to 1000.00, so the carry adds a digit and, with it, a new group separator.
    QTest::newRow("carry") << QStringLiteral("#,##0.00") << QVariant(999.995) << number
                           << QStringLiteral("1,000.00");
    // -0.001 rounds to zero, and a rounded zero is shown without a minus sign.
    QTest::newRow("no minus zero") << QStringLiteral("0.00") << QVariant(-0.001) << number
                                   << QStringLiteral("0.00");
    // 0.1 + 0.2 is 0.30000000000000004 in binary, and two fixed decimals hide the drift.
    QTest::newRow("sum drift") << QStringLiteral("0.00") << QVariant(0.1 + 0.2) << number
                               << QStringLiteral("0.30");
    QTest::newRow("large") << QStringLiteral("#,##0.00") << QVariant(123456789012.345) << number
                           << QStringLiteral("123,456,789,012.35");
    QTest::newRow("small") << QStringLiteral("0.00") << QVariant(0.004) << number << QStringLiteral("0.00");
    // Digits under '#' are optional: the leading 0 of 0.5 and the unused second decimal both
    // disappear.
    QTest::newRow("optional decimals")
        << QStringLiteral("#.##") << QVariant(0.5) << number << QStringLiteral(".5");
    // Sections are split by ';'. The second section is used for negatives and shows the absolute
    // value, so -5 becomes (5.00).
    QTest::newRow("negative section")
        << QStringLiteral("0.00;(0.00)") << QVariant(-5.0) << number << QStringLiteral("(5.00)");
    // A third section is used for zero, and its quoted literal replaces the number entirely.
    QTest::newRow("zero section") << QStringLiteral("0.00;-0.00;\"无\"") << QVariant(0.0) << number
                                  << QStringLiteral("无");
    // Quoted text is copied as a literal suffix. 12.25 rounds half up to 12.3.
    QTest::newRow("quoted suffix") << QStringLiteral("0.0\"元\"") << QVariant(12.25) << number
                                   << QStringLiteral("12.3元");
    // A Text field whose value parses as a number is formatted by the number mask. Text that does
    // not parse passes through unchanged.
    QTest::newRow("number as text") << QStringLiteral("#,##0.00") << QVariant(QStringLiteral("12.5")) << text
                                    << QStringLiteral("12.50");
    QTest::newRow("text left alone") << QStringLiteral("#,##0.00") << QVariant(QStringLiteral("abc")) << text
                                     << QStringLiteral("abc");

    // In date masks mm is the month. A time part in the value is dropped when the mask has no time
    // fields.
    QTest::newRow("date of date-time")
        << QStringLiteral("yyyy-mm-dd") << QVariant(QStringLiteral("2024-01-06 08:30:00")) << date
        << QStringLiteral("2024-01-06");
    // Mask letters are read in either case, and a value with slashes and unpadded month and day
    // still parses.
    QTest::newRow("upper-case date") << QStringLiteral("YYYY-MM-DD") << QVariant(QStringLiteral("2024/1/6"))
                                     << date << QStringLiteral("2024-01-06");
    QTest::newRow("date-time") << QStringLiteral("yyyy-mm-dd hh:nn:ss")
                               << QVariant(QStringLiteral("2024-01-06 08:30:05")) << date
                               << QStringLiteral("2024-01-06 08:30:05");
    // mm directly after hh is read as minutes, so the result ends in 08:30 rather than a month.
    QTest::newRow("mm after hh is minutes")
        << QStringLiteral("yyyy-mm-dd hh:mm") << QVariant(QStringLiteral("2024-01-06 08:30:05")) << date
        << QStringLiteral("2024-01-06 08:30");
    // Single m and d print without zero padding, and the quoted literals sit between them.
    QTest::newRow("literals") << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")
                              << QVariant(QStringLiteral("2024-01-06")) << date
                              << QStringLiteral("2024年1月6日");
    // A value that does not parse as a date is shown exactly as stored.
    QTest::newRow("not a date") << QStringLiteral("yyyy-mm-dd") << QVariant(QStringLiteral("不详")) << date
                                << QStringLiteral("不详");

    // With no mask, numbers keep at most 15 significant digits and drop trailing zeros. For
    // example, 2/3 becomes 0.666666666666667, with the last digit rounded up.
    QTest::newRow("general 0.1+0.2") << QString() << QVariant(0.1 + 0.2) << number << QStringLiteral("0.3");
    QTest::newRow("general whole") << QString() << QVariant(100.0) << number << QStringLiteral("100");
    QTest::newRow("general 15 digits")
        << QString() << QVariant(2.0 / 3.0) << number << QStringLiteral("0.666666666666667");
    // A Boolean 1 is shown as the word True.
    QTest::newRow("general yes") << QString() << QVariant(qint64(1)) << int(FieldType::Boolean)
                                 << QStringLiteral("True");
    QTest::newRow("general date") << QString() << QVariant(QStringLiteral("2024-01-06")) << date
                                  << QStringLiteral("2024-01-06");
}

void TestGridFormat::cellText()
{
    QFETCH(QString, mask);
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(mask).text(value, FieldType(type)), expected);
}

// Each row gives the number-format code that a grid mask should become in a spreadsheet file. An
// empty result means no number format is applied.
void TestGridFormat::spreadsheetFormat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // The currency sign becomes a quoted literal, and the long run of grouped digits collapses to
    // #,##0.00.
    QTest::newRow("money") << kMoneyFormat << QStringLiteral("\"￥\"#,##0.00");
    QTest::newRow("amount") << kAmountFormat << QStringLiteral("#,##0.00");
    QTest::newRow("two decimals") << QStringLiteral("0.00") << QStringLiteral("0.00");
    // Spreadsheet grouping repeats every three digits, so any longer run of #,### collapses to
    // #,##0.
    QTest::newRow("whole") << QStringLiteral("#,###,##0") << QStringLiteral("#,##0");
    // Characters that are literals in the grid mask, such as the parentheses, are quoted in the
    // spreadsheet code.
    QTest::newRow("sections") << QStringLiteral("0.00;(0.00)") << QStringLiteral("0.00;\"(\"0.00\")\"");
    QTest::newRow("date") << kDateFormat << QString();
    QTest::newRow("none") << QString() << QString();
}

void TestGridFormat::spreadsheetFormat()
{
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(mask).spreadsheetNumberFormat(), expected);
}

QTEST_GUILESS_MAIN(TestGridFormat)
#include "tst_gridformat.moc"
