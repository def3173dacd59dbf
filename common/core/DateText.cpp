/*
 * Reads the date texts the client writes into a DateValue and writes them back in the stored form.
 * parseDateText walks the trimmed text with one position cursor. It reads each field with
 * readNumber and refuses any unexpected separator or trailing character. QDate and QTime then
 * refuse impossible values. formatDateText picks the short or long form by hasTime.
 */
#include "common/core/DateText.h"

namespace qxd {

namespace {

// Reads 1..maxDigits decimal digits at pos; -1 when there is none.
int readNumber(QStringView s, qsizetype& pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // The loop stops at maxDigits even when more digits follow, so '2024123' reads year 2024 and
    // leaves '123'.
    while (pos < s.size() && digits < maxDigits && s[pos].isDigit()) {
        value = value * 10 + s[pos].digitValue();
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

} // namespace

DateValue parseDateText(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    const int year = readNumber(s, pos, 4);
    // A missing year, or one below 100 such as '99' or '0099', is refused, as is text that ends
    // right after the year.
    if (year < 100 || pos >= s.size())
        return {};
    const QChar sep = s[pos];
    if (sep != u'-' && sep != u'/')
        return {};
    ++pos;
    const int month = readNumber(s, pos, 2);
    // The month must be followed by the same separator that followed the year, so '2024-05/06'
    // fails.
    if (month < 0 || pos >= s.size() || s[pos] != sep)
        return {};
    ++pos;
    const int day = readNumber(s, pos, 2);
    const QDate date(year, month, day);
    // The day is checked after the QDate is built: a day of -1 or a date like 2023-02-29 makes it
    // invalid.
    if (day < 0 || !date.isValid())
        return {};

    QTime time(0, 0, 0);
    if (pos < s.size()) {
        if (s[pos] != u' ' && s[pos] != u'T')
            return {};
        // Any run of spaces and 'T' between date and time is skipped, so '2024-05-06T 10:30'
        // passes.
        while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'T'))
            ++pos;
        const int hour = readNumber(s, pos, 2);
        if (hour < 0 || pos >= s.size() || s[pos] != u':')
            return {};
        ++pos;
        const int minute = readNumber(s, pos, 2);
        if (minute < 0)
            return {};
        // Seconds are optional: '2024-05-06 10:30' gives 10:30:00.
        int second = 0;
        if (pos < s.size() && s[pos] == u':') {
            ++pos;
            second = readNumber(s, pos, 2);
            if (second < 0)
                return {};
            // Fractions of a second are accepted and dropped.
            if (pos < s.size() && s[pos] == u'.') {
                ++pos;
                while (pos < s.size() && s[pos].isDigit())
                    ++pos;
            }
        }
        if (pos != s.size())
            return {};
        time = QTime(hour, minute, second);
        if (!time.isValid())
            return {};
    }
    DateValue result;
    result.value = QDateTime(date, time, Qt::UTC); // calendar values: no time-zone shifts
    // An explicit 00:00:00 counts as no time, so '2024-05-06 00:00:00' is written back as
    // '2024-05-06'.
    result.hasTime = time != QTime(0, 0, 0);
    return result;
}

QString formatDateText(const DateValue& date)
{
    if (!date.isValid())
        return {};
    return date.value.toString(
        date.hasTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace qxd
