/*
 * Writes all-day events as an iCalendar byte stream and parses such a stream back into a tree of
 * components. writeICalendar builds each property as text and escapes its TEXT values with
 * escapeICalendarText. It passes every line to addLine, which encodes the line as UTF-8 and folds
 * it with foldICalendarLine. readICalendar works the other way round: it unfolds on the raw
 * octets, splits each line into name, parameters and value with splitOutsideQuotes, and nests
 * BEGIN/END pairs into ICalendarComponent values. The value and text lookups of a component return
 * its first property with a matching name.
 */
#include "client/sales/ICalendar.h"

namespace qxd {

namespace {

constexpr int kMaxLineOctets = 75; // RFC 5545 3.1, without the line break
const QByteArray kLineBreak = QByteArrayLiteral("\r\n");

// A UTF-8 continuation byte has the bit pattern 10xxxxxx, so masking the top two bits and
// comparing with 0x80 tells whether a byte is the middle or the tail of a multi-byte character.
bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The basic DATE form has no separators, e.g. 6 May 2024 gives "20240506".
QString dateValue(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Appends one property "NAME[;params]:value" as folded lines.
void addLine(QByteArray& out, const QString& line)
{
    out += foldICalendarLine(line.toUtf8());
}

// Splits at `separator` outside double-quoted parameter values.
QStringList splitOutsideQuotes(const QString& text, QChar separator, int maxParts = -1)
{
    // Quote characters toggle the quoted state and are kept in the part. Once maxParts - 1 splits
    // have been made, the rest stays whole, so "DESCRIPTION:a:b" with maxParts 2 gives
    // "DESCRIPTION" and "a:b". In X;P="a:b":v the colon inside the quotes is not a split point.
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == separator && !quoted && (maxParts < 0 || parts.size() < maxParts - 1)) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    return parts;
}

} // namespace

QString escapeICalendarText(const QString& text)
{
    // Every form of line break is first reduced to LF, so that CRLF becomes one "\n" escape rather
    // than two; e.g. "a,b;c\r\nd" comes out as "a\,b\;c\nd".
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString escaped;
    escaped.reserve(normalized.size());
    for (const QChar c : std::as_const(normalized)) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case ';':
            escaped += QStringLiteral("\\;");
            break;
        case ',':
            escaped += QStringLiteral("\\,");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString unescapeICalendarText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end has nothing to escape and is copied as it is.
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == u'n' || next == u'N')
            plain += u'\n';
        else if (next == u'\\' || next == u';' || next == u',')
            plain += next;
        else
            plain.append(c).append(next); // not an escape: kept as written
    }
    return plain;
}

QByteArray foldICalendarLine(const QByteArray& line)
{
    QByteArray folded;
    qsizetype at = 0;
    bool first = true;
    // A do-while loop, so that an empty input still yields one bare CRLF line.
    do {
        // A continuation's leading blank counts towards its 75 octets.
        const qsizetype room = first ? kMaxLineOctets : kMaxLineOctets - 1;
        qsizetype end = qMin(at + room, line.size());
        // When the cut lands on a continuation byte, end steps back to the lead byte. For a
        // three-byte character at offsets 73 to 75, the first line is cut at 73 and carries 73
        // octets.
        while (end < line.size() && end > at && isUtf8Continuation(line.at(end)))
            --end; // never cut inside a character
        if (!first)
            folded += ' ';
        folded += line.mid(at, end - at);
        folded += kLineBreak;
        at = end;
        first = false;
    } while (at < line.size());
    return folded;
}

QByteArray writeICalendar(const QList<CalendarEvent>& events, const QString& productId)
{
    QByteArray out;
    addLine(out, QStringLiteral("BEGIN:VCALENDAR"));
    addLine(out, QStringLiteral("VERSION:2.0"));
    addLine(out, QStringLiteral("PRODID:") + escapeICalendarText(productId));
    addLine(out, QStringLiteral("CALSCALE:GREGORIAN"));
    addLine(out, QStringLiteral("METHOD:PUBLISH"));
    for (const CalendarEvent& event : events) {
        // A missing stamp is taken as the moment of writing; either way it is converted to UTC to
        // match the 'Z' suffix.
        const QDateTime stamp
            = (event.stamp.isValid() ? event.stamp : QDateTime::currentDateTimeUtc()).toUTC();
        addLine(out, QStringLiteral("BEGIN:VEVENT"));
        addLine(out, QStringLiteral("UID:") + escapeICalendarText(event.uid));
        addLine(out, QStringLiteral("DTSTAMP:") + stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
        addLine(out, QStringLiteral("DTSTART;VALUE=DATE:") + dateValue(event.date));
        // An all-day event ends (exclusively) on the next day.
        addLine(out, QStringLiteral("DTEND;VALUE=DATE:") + dateValue(event.date.addDays(1)));
        addLine(out, QStringLiteral("SUMMARY:") + escapeICalendarText(event.summary));
        if (!event.location.isEmpty())
            addLine(out, QStringLiteral("LOCATION:") + escapeICalendarText(event.location));
        if (!event.description.isEmpty())
            addLine(out, QStringLiteral("DESCRIPTION:") + escapeICalendarText(event.description));
        if (event.alarmDaysBefore >= 0) {
            addLine(out, QStringLiteral("BEGIN:VALARM"));
            addLine(out, QStringLiteral("ACTION:DISPLAY"));
            // A display alarm must carry a text.
            addLine(out, QStringLiteral("DESCRIPTION:") + escapeICalendarText(event.summary));
            // e.g. alarmDaysBefore 3 gives TRIGGER:-P3D, a negative duration counted from DTSTART;
            // 0 gives an alarm at the start of the day.
            addLine(out, QStringLiteral("TRIGGER:-P%1D").arg(event.alarmDaysBefore));
            addLine(out, QStringLiteral("END:VALARM"));
        }
        addLine(out, QStringLiteral("END:VEVENT"));
    }
    addLine(out, QStringLiteral("END:VCALENDAR"));
    return out;
}

const ICalendarProperty* ICalendarComponent::property(const QString& name) const
{
    // Names are compared case-insensitively, and the first match wins when a property is repeated.
    for (const ICalendarProperty& p : properties)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString ICalendarComponent::value(const QString& name) const
{
    const ICalendarProperty* p = property(name);
    return p ? p->value : QString();
}

QString ICalendarComponent::text(const QString& name) const
{
    return unescapeICalendarText(value(name));
}

bool readICalendar(const QByteArray& data, ICalendarComponent* calendar, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Unfold on the octets (a fold may have cut a character), then decode.
    QList<QByteArray> lines;
    // Lines are split on LF alone and a trailing CR is dropped, so both CRLF and bare-LF files are
    // read. A line starting with a blank or a tab joins the previous line minus that one
    // character, and empty lines are skipped.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!lines.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            lines.last() += line.mid(1);
        else if (!line.isEmpty())
            lines << line;
    }
    QList<ICalendarComponent> open; // the components begun and not yet ended
    bool done = false;
    for (const QByteArray& bytes : std::as_const(lines)) {
        if (done)
            return fail(QStringLiteral("日历结束后还有内容"));
        // Only the first colon outside quotes separates the name from the value, so the value may
        // itself contain colons.
        const QStringList nameAndValue = splitOutsideQuotes(QString::fromUtf8(bytes), u':', 2);
        if (nameAndValue.size() < 2)
            return fail(QStringLiteral("缺少冒号的行：%1").arg(QString::fromUtf8(bytes)));
        QStringList parameters = splitOutsideQuotes(nameAndValue.first(), u';');
        ICalendarProperty property;
        // Parameters keep their original case and quotes; only the property name is upper-cased.
        property.name = parameters.takeFirst().toUpper();
        property.parameters = parameters;
        property.value = nameAndValue.last();
        if (property.name == QLatin1String("BEGIN")) {
            // Component names are upper-cased on BEGIN and the END value is compared upper-cased
            // too, so "begin:vevent" is matched by "END:VEVENT".
            open.append(ICalendarComponent { property.value.toUpper(), {}, {} });
        } else if (property.name == QLatin1String("END")) {
            if (open.isEmpty() || open.last().name != property.value.toUpper())
                return fail(QStringLiteral("END:%1 与 BEGIN 不对应").arg(property.value));
            ICalendarComponent ended = open.takeLast();
            // Closing the outermost component ends the calendar; any line after it fails at the
            // top of the loop.
            if (open.isEmpty()) {
                *calendar = ended;
                done = true;
            } else {
                open.last().components.append(ended);
            }
        } else if (open.isEmpty()) {
            return fail(QStringLiteral("BEGIN 之前的属性：%1").arg(property.name));
        } else {
            open.last().properties.append(property);
        }
    }
    // Also fails when the data has no lines at all or leaves a component open at the end.
    if (!done || calendar->name != QLatin1String("VCALENDAR"))
        return fail(QStringLiteral("不是完整的日历文件"));
    return true;
}

} // namespace qxd
