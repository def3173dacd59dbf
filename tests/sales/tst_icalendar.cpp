// The iCalendar writer: TEXT escaping, folding at 75 octets without cutting a
// character, and a calendar read back field for field.
#include "client/sales/ICalendar.h"

#include <QTest>
#include <QTimeZone>

using namespace qxd;

// Tests the iCalendar helpers as plain functions without a QApplication: TEXT escaping and its
// inverse, line folding, and a full write followed by a read of two events. Each data function
// adds rows whose columns QFETCH hands to one check body, so a new case needs only a new row. The
// folding check splits the output again into physical lines. Each line must be at most 75 octets
// and valid UTF-8 on its own, and the lines must rejoin into the input. The read-back test
// compares fields one by one, including UTC stamps, all-day end dates and the alarm component. The
// last test feeds broken files, each of which must be refused with a message.
class TestICalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escaping_data();
    void escaping();
    void folding_data();
    void folding();
    void calendarReadsBack();
    void malformedFilesRefused();
};

void TestICalendar::escaping_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("readBack"); // line breaks come back as LF
    QTest::newRow("plain") << "回访 Zhang"
                           << "回访 Zhang"
                           << "回访 Zhang";
    QTest::newRow("comma semicolon") << "a,b;c"
                                     << "a\\,b\\;c"
                                     << "a,b;c";
    // In C++ source the input is "C:", a backslash, then 'n'; the backslash is doubled when
    // escaped, so it must not read back as a line break.
    QTest::newRow("backslash") << "C:\\n"
                               << "C:\\\\n"
                               << "C:\\n";
    // CRLF, a lone CR and a lone LF each become a single \n, so CRLF does not turn into two
    // breaks.
    QTest::newRow("line breaks") << "一\r\n二\r三\n四"
                                 << "一\\n二\\n三\\n四"
                                 << "一\n二\n三\n四";
    // Colons are not escaped in TEXT values.
    QTest::newRow("colon kept") << "10:30"
                                << "10:30"
                                << "10:30";
}

void TestICalendar::escaping()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QFETCH(QString, readBack);
    QCOMPARE(escapeICalendarText(plain), escaped);
    // The read-back differs from the input only where line breaks are normalized to LF.
    QCOMPARE(unescapeICalendarText(escaped), readBack);
}

void TestICalendar::folding_data()
{
    QTest::addColumn<QByteArray>("line");
    // Counts CRLF-terminated lines, e.g. 200 three-octet characters: 25 on the first line, then
    // 175 left at 24 per continuation, seven full lines and one partial, nine in all.
    QTest::addColumn<int>("physicalLines");
    QTest::newRow("75 octets") << QByteArray(75, 'a') << 1;
    QTest::newRow("76 octets") << QByteArray(76, 'a') << 2;
    // 25 three-octet characters fill the first line exactly; the continuation
    // (blank + 74) takes 24 of them.
    QTest::newRow("chinese") << QStringLiteral("预").repeated(200).toUtf8() << 9;
    // "S:" plus 24 characters is 74 octets, and one more would make 77, so the cut comes at 74;
    // the other 16 characters (48 octets plus the blank) fit one continuation.
    QTest::newRow("cut would split") << (QByteArray("S:") + QStringLiteral("约").repeated(40).toUtf8()) << 2;
    // 200 octets: 18 characters (72 octets) fit each line, with or without the blank, so 18 + 18 +
    // 14 make three lines.
    QTest::newRow("four-octet characters") << QString::fromUcs4(U"😀").repeated(50).toUtf8() << 3;
}

void TestICalendar::folding()
{
    QFETCH(QByteArray, line);
    QFETCH(int, physicalLines);
    const QByteArray folded = foldICalendarLine(line);
    QVERIFY(folded.endsWith("\r\n"));
    // Splitting on LF leaves each CR at a line's end and an empty piece after the final CRLF.
    QList<QByteArray> lines = folded.split('\n');
    lines.removeLast(); // after the last CRLF
    QCOMPARE(lines.size(), physicalLines);
    QByteArray unfolded;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray physical = lines[i];
        QVERIFY(physical.endsWith('\r'));
        physical.chop(1);
        QVERIFY2(physical.size() <= 75, physical.constData());
        if (i > 0) {
            // Each continuation starts with exactly one blank, which unfolding removes.
            QVERIFY(physical.startsWith(' '));
            physical.remove(0, 1);
        }
        // Every physical line is whole UTF-8 on its own.
        QVERIFY(QString::fromUtf8(physical).toUtf8() == physical);
        unfolded += physical;
    }
    QCOMPARE(unfolded, line);
}

void TestICalendar::calendarReadsBack()
{
    CalendarEvent reminded;
    reminded.uid = QStringLiteral("YY00000001@example.invalid");
    // 08:30 at UTC+8 must be written as 00:30 UTC on the same day.
    reminded.stamp = QDateTime(QDate(2024, 2, 29), QTime(8, 30), QTimeZone(8 * 3600));
    reminded.date = QDate(2024, 2, 29);
    // The full-width comma and semicolon are not escaped, but the newline is.
    reminded.summary = QStringLiteral("回访，签约；准备\n合同");
    reminded.location = QStringLiteral("北京, 朝阳区");
    reminded.description = QStringLiteral("内容\n客户：甲公司");
    // Two days before gives the TRIGGER value -P2D.
    reminded.alarmDaysBefore = 2;
    // Sets no stamp, location, description or alarm, so those must be left out or defaulted.
    CalendarEvent plain;
    plain.uid = QStringLiteral("YY00000002@example.invalid");
    plain.date = QDate(2024, 12, 31);
    plain.summary = QStringLiteral("年终");

    const QByteArray file = writeICalendar({ reminded, plain }, QStringLiteral("-//QXD//Test//ZH"));
    QVERIFY(file.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    // No blank lines and no bare LF: once every CRLF is removed, no LF may remain.
    QVERIFY(!file.contains("\r\n\r\n") && QByteArray(file).replace("\r\n", "").count('\n') == 0);

    ICalendarComponent calendar;
    QString error;
    QVERIFY2(readICalendar(file, &calendar, &error), qPrintable(error));
    QCOMPARE(calendar.value(QStringLiteral("PRODID")), QStringLiteral("-//QXD//Test//ZH"));
    QCOMPARE(calendar.components.size(), 2);
    const ICalendarComponent& first = calendar.components[0];
    QCOMPARE(first.name, QStringLiteral("VEVENT"));
    QCOMPARE(first.text(QStringLiteral("UID")), reminded.uid);
    QCOMPARE(first.value(QStringLiteral("DTSTAMP")), QStringLiteral("20240229T003000Z")); // in UTC
    QCOMPARE(
        first.property(QStringLiteral("DTSTART"))->parameters, QStringList { QStringLiteral("VALUE=DATE") });
    QCOMPARE(first.value(QStringLiteral("DTSTART")), QStringLiteral("20240229"));
    // The all-day end is the following day; in the leap year 2024, 29 February plus one day is 1
    // March.
    QCOMPARE(
        first.value(QStringLiteral("DTEND")), QStringLiteral("20240301")); // the next day, over the month end
    QCOMPARE(first.text(QStringLiteral("SUMMARY")), reminded.summary);
    QCOMPARE(first.text(QStringLiteral("LOCATION")), reminded.location);
    QCOMPARE(first.text(QStringLiteral("DESCRIPTION")), reminded.description);
    QCOMPARE(first.components.size(), 1);
    QCOMPARE(first.components[0].name, QStringLiteral("VALARM"));
    QCOMPARE(first.components[0].value(QStringLiteral("ACTION")), QStringLiteral("DISPLAY"));
    QCOMPARE(first.components[0].value(QStringLiteral("TRIGGER")), QStringLiteral("-P2D"));

    const ICalendarComponent& second = calendar.components[1];
    // 31 December ends on 1 January of the next year.
    QCOMPARE(second.value(QStringLiteral("DTEND")), QStringLiteral("20250101"));
    QVERIFY(second.components.isEmpty()); // no alarm asked for
    QVERIFY(!second.property(QStringLiteral("LOCATION")) && !second.property(QStringLiteral("DESCRIPTION")));
    QVERIFY(second.value(QStringLiteral("DTSTAMP")).endsWith(u'Z'));
}

void TestICalendar::malformedFilesRefused()
{
    ICalendarComponent calendar;
    // No END, an unclosed VEVENT, no BEGIN, and a content line without a colon.
    for (const QByteArray& bad :
        { QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"),
            QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VCALENDAR\r\n"), QByteArray("VERSION:2.0\r\n"),
            QByteArray("BEGIN:VCALENDAR\r\nNO COLON\r\nEND:VCALENDAR\r\n") }) {
        QString error;
        QVERIFY2(!readICalendar(bad, &calendar, &error), bad.constData());
        QVERIFY(!error.isEmpty());
    }
}

QTEST_APPLESS_MAIN(TestICalendar)
#include "tst_icalendar.moc"
