/*
 * Parses a column's display mask once into number sections or into a list of date parts, then
 * formats each cell value through them. A mask with an unquoted '#' or '0' is a number mask, any
 * other non-blank mask a date mask, and a blank one keeps Kind::None and the AsString text.
 * Numbers are rounded on their decimal digits from a 15-significant-digit rendering, not by binary
 * arithmetic. The parsed number sections can also be written back in spreadsheet syntax for
 * export, and values a mask cannot take fall back to unformatted text.
 */
#include "common/grid/GridFormat.h"

#include "common/core/DateText.h"

#include <algorithm>
#include <cmath>

namespace qxd {

namespace {

bool isQuote(QChar c)
{
    // Both double and single quotes open a literal, which only the same quote character closes.
    return c == u'"' || c == u'\'';
}

// Splits a mask at ';' outside quoted literals.
QStringList splitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            // An unclosed quote runs to the end of the mask, so no later ';' splits it.
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        // Quote characters are kept in the section text, so parseNumber still sees the literals as
        // quoted; for example '0.00;"a;b"0' gives the sections '0.00' and '"a;b"0'.
        current += c;
    }
    // The last section is always appended, so '0;' yields '0' and an empty section that
    // parseNumber marks empty.
    sections << current;
    return sections;
}

bool isNumberMask(const QString& mask)
{
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            // Placeholders inside quotes do not count, so a quoted '0' in a date mask keeps it a
            // date mask.
            quote = c;
        } else if (c == u'#' || c == u'0') {
            return true;
        }
    }
    return false;
}

// The decimal digits of a non-negative number rounded half-up to maxDecimals
// places, taken from its 15 significant digits (so 1.005 rounds to 1.01 as
// written, not 1.00 as the binary value would).
void roundedDigits(double magnitude, int maxDecimals, QString& integerDigits, QString& fractionDigits)
{
    // Precision 14 in 'e' form gives 15 significant digits: 1234.5 becomes "1.23450000000000e+03",
    // so digits is "123450000000000" and pointPos is 3 + 1 = 4.
    const QString sci = QString::number(magnitude, 'e', 14); // d.dddddddddddddde±x
    const qsizetype e = sci.indexOf(u'e');
    const QString digits = sci.left(1) + sci.mid(2, e - 2);
    const int pointPos = sci.mid(e + 1).toInt() + 1; // digits before the decimal point

    QString all; // integer digits followed by fraction digits, point at `point`
    int point;
    // Below 1 the digits are led by zeros: 0.05 gives exponent -2, pointPos -1, all "0" followed
    // by the digits, point 0.
    if (pointPos <= 0) {
        all = QString(-pointPos, u'0') + digits;
        point = 0;
    } else if (pointPos >= digits.size()) {
        all = digits + QString(pointPos - digits.size(), u'0');
        point = int(all.size());
    } else {
        all = digits;
        point = pointPos;
    }
    // The digit at position keep decides the rounding. For 1.005 with 2 decimals: all
    // "100500000000000", point 1, keep 3, all[3] is '5', so "100" becomes "101", giving "1" and
    // "01".
    const qsizetype keep = point + maxDecimals;
    if (all.size() > keep) {
        const bool roundUp = all[keep] >= u'5';
        all.truncate(keep);
        if (roundUp) {
            qsizetype i = keep - 1;
            // A carry through nines: 9.995 with 2 decimals turns "999" into "000", then a '1' is
            // prepended and point moves to 2, giving "10" and "00".
            while (i >= 0 && all[i] == u'9')
                all[i--] = u'0';
            if (i >= 0) {
                all[i] = QChar(all[i].unicode() + 1);
            } else {
                all.prepend(u'1');
                ++point;
            }
        }
    }
    integerDigits = all.left(point);
    fractionDigits = all.mid(point);
    // Leading zeros are removed, so a magnitude below 1, or zero itself, leaves integerDigits
    // empty; applySection restores them through minIntegerDigits.
    while (integerDigits.startsWith(u'0'))
        integerDigits.remove(0, 1);
}

QString grouped(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end:
        // "1234567" gives "1,234,567"; empty input gives empty output.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString quotedLiteral(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString plain = text;
    // Double quotes inside the text are removed so they cannot end the literal early; an empty
    // text adds nothing.
    plain.remove(u'"');
    return u'"' + plain + u'"';
}

} // namespace

DisplayFormat::DisplayFormat(const QString& mask)
    : m_mask(mask)
{
    // A blank mask leaves Kind::None, while m_mask still keeps the text as given.
    if (mask.trimmed().isEmpty())
        return;
    if (isNumberMask(mask))
        parseNumber(mask);
    else
        parseDate(mask);
}

void DisplayFormat::parseNumber(const QString& mask)
{
    m_kind = Kind::Number;
    for (const QString& text : splitSections(mask)) {
        NumberSection section;
        // The empty flag lets applyNumber skip a section written empty and use the first section
        // with a minus sign instead.
        section.empty = text.isEmpty();
        bool seenPlaceholder = false;
        bool seenPoint = false;
        bool seenIntegerZero = false;
        int fractionPlaces = 0;
        QChar quote;
        for (const QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    (seenPlaceholder ? section.suffix : section.prefix) += c;
                continue;
            }
            if (isQuote(c)) {
                quote = c;
            } else if (c == u'#' || c == u'0') {
                seenPlaceholder = true;
                section.suffix.clear(); // literals between placeholders are not kept
                if (seenPoint) {
                    // Each fraction placeholder adds a place, and minDecimals is the place of the
                    // last '0': '0.0##' gives at most 3 and at least 1, '0.#0' gives 2 and 2.
                    ++fractionPlaces;
                    if (c == u'0')
                        section.minDecimals = fractionPlaces;
                } else if (c == u'0' || seenIntegerZero) {
                    seenIntegerZero = true;
                    ++section.minIntegerDigits;
                }
            } else if (c == u',' && !seenPoint) {
                // A comma anywhere in the integer part only turns grouping on; digits are always
                // grouped by three. A comma after the point falls through to the suffix.
                section.grouping = true;
            } else if (c == u'.' && !seenPoint) {
                seenPoint = true;
                seenPlaceholder = true; // '.00' has no integer placeholder
                section.suffix.clear();
            } else {
                (seenPlaceholder ? section.suffix : section.prefix) += c;
            }
        }
        // For kMoneyFormat this gives prefix "￥", grouping on, 1 required integer digit and
        // exactly 2 decimals.
        section.maxDecimals = fractionPlaces;
        m_sections << section;
    }
}

void DisplayFormat::parseDate(const QString& mask)
{
    m_kind = Kind::Date;
    bool lastWasHour = false;
    // Adjacent literal texts are merged into a single part.
    const auto literal = [this](const QString& text) {
        if (!m_dateParts.isEmpty() && m_dateParts.last().field == DatePart::Literal)
            m_dateParts.last().literal += text;
        else
            m_dateParts.append(DatePart { DatePart::Literal, 0, text });
    };
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        if (isQuote(c)) {
            // The quoted text is copied without its quotes; an unclosed quote takes the rest of
            // the mask.
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            literal(mask.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        // A run of the same letter, in either case, forms one part: 'yyyy' is one year field, 'MM'
        // one month field.
        while (i + run < mask.size() && mask[i + run].toLower() == lower)
            ++run;
        DatePart::Field field = DatePart::Literal;
        // Runs of two or more pad to 2 digits and single letters do not pad, so 'd' shows 5 and
        // 'dd' shows 05; a year is 2 digits for 'y' or 'yy' and 4 from 'yyy' on, a millisecond
        // always 3.
        int digits = run >= 2 ? 2 : 0;
        switch (lower.unicode()) {
        case 'y':
            field = DatePart::Year;
            digits = run >= 3 ? 4 : 2;
            break;
        case 'm':
            field = lastWasHour ? DatePart::Minute : DatePart::Month; // 'hh:mm' means minutes
            break;
        case 'd':
            field = DatePart::Day;
            break;
        case 'h':
            field = DatePart::Hour;
            break;
        case 'n':
            field = DatePart::Minute;
            break;
        case 's':
            field = DatePart::Second;
            break;
        case 'z':
            field = DatePart::Millisecond;
            digits = 3;
            break;
        default:
            break;
        }
        // A letter not handled by the switch becomes literal text, its whole run included.
        if (field == DatePart::Literal)
            literal(mask.mid(i, run));
        else
            m_dateParts.append(DatePart { field, digits, {} });
        // lastWasHour survives literals but no other field, so 'hh:mm' is minutes while 'hh:ss:mm'
        // ends with a month.
        lastWasHour = field == DatePart::Hour || (lastWasHour && field == DatePart::Literal);
        i += run;
    }
}

QString DisplayFormat::text(const QVariant& value, FieldType type) const
{
    // NULL, an invalid variant, is empty whatever the mask.
    if (!value.isValid())
        return {};
    switch (m_kind) {
    case Kind::None:
        return fieldValueText(value, type);
    case Kind::Number: {
        double number = 0;
        // A number mask on a text that does not read as a number shows the AsString text instead.
        return valueAsNumber(value, &number) ? applyNumber(number) : fieldValueText(value, type);
    }
    case Kind::Date: {
        // Date masks apply only to text values that parseDateText accepts; other types get the
        // AsString text and unparsable text is shown unchanged.
        if (value.typeId() != QMetaType::QString)
            return fieldValueText(value, type);
        const DateValue date = parseDateText(value.toString());
        if (!date.isValid())
            return value.toString();
        return applyDate(date.value);
    }
    }
    return {};
}

QString DisplayFormat::applyDate(const QDateTime& value) const
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (const DatePart& part : m_dateParts) {
        int number = 0;
        switch (part.field) {
        case DatePart::Literal:
            out += part.literal;
            continue;
        case DatePart::Year:
            // A 2-digit year is year % 100; a 4-digit one pads year 5 to "0005".
            number = part.digits == 2 ? d.year() % 100 : d.year();
            break;
        case DatePart::Month:
            number = d.month();
            break;
        case DatePart::Day:
            number = d.day();
            break;
        case DatePart::Hour:
            number = t.hour();
            break;
        case DatePart::Minute:
            number = t.minute();
            break;
        case DatePart::Second:
            number = t.second();
            break;
        case DatePart::Millisecond:
            number = t.msec();
            break;
        }
        // The field width pads with zeros on the left but never truncates, and a width of 0 adds
        // no padding.
        out += QStringLiteral("%1").arg(number, part.digits, 10, QLatin1Char('0'));
    }
    return out;
}

QString DisplayFormat::numberText(double value) const
{
    return m_kind == Kind::Number ? applyNumber(value) : qxd::numberText(value);
}

QString DisplayFormat::applyNumber(double value) const
{
    const bool negative = value < 0;
    const double magnitude = std::abs(value);
    // Sections as written: positive;negative;zero. An empty one falls back to the first.
    if (magnitude == 0 && m_sections.size() >= 3 && !m_sections[2].empty)
        return applySection(m_sections[2], 0, false);
    // The negative section gets the magnitude without a minus, since it writes its own marks:
    // '0.00;(0.00)' shows -5 as "(5.00)".
    if (negative && m_sections.size() >= 2 && !m_sections[1].empty)
        return applySection(m_sections[1], magnitude, false);
    return applySection(m_sections.value(0), magnitude, negative);
}

QString DisplayFormat::applySection(const NumberSection& section, double magnitude, bool negative)
{
    QString integerDigits;
    QString fractionDigits;
    roundedDigits(magnitude, section.maxDecimals, integerDigits, fractionDigits);
    // Zero is judged after rounding, so -0.001 under '0.00' prints "0.00", not "-0.00".
    const bool isZero = integerDigits.isEmpty()
        && std::all_of(fractionDigits.cbegin(), fractionDigits.cend(), [](QChar c) { return c == u'0'; });
    // Trailing zeros beyond minDecimals are dropped: under '0.0#', 1.50 shows "1.5" and 1.25 shows
    // "1.25".
    while (fractionDigits.size() > section.minDecimals && fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);
    if (integerDigits.size() < section.minIntegerDigits)
        integerDigits.prepend(QString(section.minIntegerDigits - integerDigits.size(), u'0'));
    QString out;
    if (negative && !isZero)
        out += u'-';
    out += section.prefix;
    out += section.grouping ? grouped(integerDigits) : integerDigits;
    if (!fractionDigits.isEmpty())
        out += u'.' + fractionDigits;
    out += section.suffix;
    return out;
}

QString DisplayFormat::spreadsheetNumberFormat() const
{
    if (m_kind != Kind::Number)
        return {};
    QStringList sections;
    for (const NumberSection& s : m_sections) {
        // The integer part is rebuilt from the counts alone, with '#,##' in front for grouping, so
        // kMoneyFormat exports as '"￥"#,##0.00'.
        QString integer = s.minIntegerDigits > 0 ? QString(s.minIntegerDigits, u'0') : QStringLiteral("#");
        if (s.grouping)
            integer.prepend(QStringLiteral("#,##"));
        QString fraction;
        if (s.maxDecimals > 0)
            fraction = u'.' + QString(s.minDecimals, u'0') + QString(s.maxDecimals - s.minDecimals, u'#');
        sections << quotedLiteral(s.prefix) + integer + fraction + quotedLiteral(s.suffix);
    }
    return sections.join(u';');
}

QString fieldValueText(const QVariant& value, FieldType type)
{
    if (!value.isValid())
        return {};
    if (type == FieldType::Boolean) {
        bool yes;
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            // Text reads as true only for "true", "1" or "-1" after trimming, in any case; any
            // other text is false.
            yes = t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1");
        } else {
            // A non-text value is true when it converts to a nonzero number.
            yes = value.toDouble() != 0.0;
        }
        return yes ? QStringLiteral("True") : QStringLiteral("False");
    }
    return valueText(value);
}

bool valueAsNumber(const QVariant& value, double* number)
{
    switch (value.typeId()) {
    // Only these three numeric types count; other numeric types fall to the default branch and
    // return false.
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        *number = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace qxd
