/*
 * Turns a template, which is HTML with {{name}} placeholders, into a filled report: a body, a page
 * header, a page footer, an orientation and warnings. scanTemplate first walks the markup with a
 * small tag reader. It finds elements marked data-band, data-page="header" or data-page="footer",
 * and a page-orientation meta tag. fillReportTemplate then fills the text between those regions
 * once, repeats each band once per data set row, and sends header and footer regions into their
 * own strings. Filler resolves each placeholder against the band row, the variables, the form's
 * handler, the built-in names and the current record, then formats and escapes it.
 */
#include "common/report/ReportTemplate.h"

#include "common/core/DateText.h"
#include "common/data/ClientDataSet.h"
#include "common/data/LoginState.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QTime>

namespace qxd {

namespace {

// In a header or footer, {{page}} and {{pages}} are written back as these literal tokens.
// escapedValue turns every '{' of a value into an entity, so only these tokens remain for
// fillPageNumbers.
const QString pageToken = QStringLiteral("{{page}}");
const QString pagesToken = QStringLiteral("{{pages}}");

// ---- a small HTML tag scanner: enough to find marked elements and their end ----

struct Tag {
    qsizetype begin = 0;
    qsizetype end = 0; // one past '>'
    QString name; // lower case; empty for comments and declarations
    QString attributes;
    bool closing = false;
    bool selfClosing = false;
};

// Reads the markup starting at html[pos] == '<'. Returns false when it is not
// markup at all (a lone '<' in text).
bool readTag(const QString& html, qsizetype pos, Tag& tag)
{
    // Resetting first clears fields left from the previous tag, since one Tag is reused across
    // calls.
    tag = Tag {};
    tag.begin = pos;
    // A comment runs to the next "-->", and an unclosed one takes the rest of the text. Its name
    // stays empty, so callers skip it.
    if (QStringView(html).mid(pos).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), pos + 4);
        tag.end = close < 0 ? html.size() : close + 3;
        return true;
    }
    qsizetype i = pos + 1;
    // Declarations such as <!DOCTYPE> and processing instructions end at the first '>' and also
    // get an empty name.
    if (i < html.size() && (html[i] == u'!' || html[i] == u'?')) {
        const qsizetype close = html.indexOf(u'>', i);
        tag.end = close < 0 ? html.size() : close + 1;
        return true;
    }
    if (i < html.size() && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && (html[i].isLetterOrNumber() || html[i] == u'-'))
        ++i;
    // A tag with no name, as in "a < b", means the '<' is plain text.
    if (i == nameStart)
        return false;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    const qsizetype attributesStart = i;
    QChar quote;
    // A '>' inside a quoted value does not end the tag; <td title="a>b"> ends only at the '>'
    // after the closing quote.
    for (; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            break;
        }
    }
    tag.attributes = html.mid(attributesStart, i - attributesStart);
    // A trailing '/' marks tags such as <br/> or <div data-band/> as self-closing.
    tag.selfClosing = tag.attributes.trimmed().endsWith(u'/');
    // An unterminated tag ends at the end of the text.
    tag.end = qMin(i + 1, html.size());
    return true;
}

// The value of one attribute (names are case-insensitive); empty when absent.
QString attributeValue(const QString& attributes, QLatin1String wanted, bool* present = nullptr)
{
    if (present)
        *present = false;
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        // Slashes are skipped like spaces, so the self-closing '/' is never read as an attribute
        // name.
        while (i < n && (attributes[i].isSpace() || attributes[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !attributes[i].isSpace() && attributes[i] != u'=' && attributes[i] != u'/')
            ++i;
        const QString name = attributes.mid(nameStart, i - nameStart);
        // The scan stops when nothing is left, or when a character such as a stray '=' stands
        // where a name should begin.
        if (name.isEmpty())
            break;
        while (i < n && attributes[i].isSpace())
            ++i;
        QString value;
        // An attribute without '=' has an empty value but still counts as present; this is how a
        // bare data-band is found.
        if (i < n && attributes[i] == u'=') {
            ++i;
            while (i < n && attributes[i].isSpace())
                ++i;
            if (i < n && (attributes[i] == u'"' || attributes[i] == u'\'')) {
                const QChar quote = attributes[i++];
                // An unclosed quote takes the rest of the attributes as the value. i then moves
                // past the end, which ends the loop.
                const qsizetype close = attributes.indexOf(quote, i);
                const qsizetype stop = close < 0 ? n : close;
                value = attributes.mid(i, stop - i);
                i = stop + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !attributes[i].isSpace())
                    ++i;
                value = attributes.mid(valueStart, i - valueStart);
            }
        }
        // The first matching attribute wins, and later duplicates are ignored.
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return value.trimmed();
        }
    }
    return {};
}

// Where the element opened by `open` ends (one past its closing tag), or -1.
qsizetype elementEnd(const QString& html, const Tag& open)
{
    // Only tags with the same name are counted, so same-kind nesting is matched. In
    // <div><div></div></div>, the outer element ends after the second closing tag.
    int depth = 1;
    Tag tag;
    for (qsizetype pos = html.indexOf(u'<', open.end); pos >= 0; pos = html.indexOf(u'<', pos)) {
        // A '<' that is not markup is skipped by one character.
        if (!readTag(html, pos, tag)) {
            ++pos;
            continue;
        }
        pos = tag.end;
        if (tag.name != open.name)
            continue;
        if (tag.closing && --depth == 0)
            return tag.end;
        // A self-closing tag with the same name does not open a new level.
        if (!tag.closing && !tag.selfClosing)
            ++depth;
    }
    return -1;
}

enum class RegionKind { Band, PageHeader, PageFooter };

struct Region {
    qsizetype begin;
    qsizetype end;
    RegionKind kind;
};

struct ScannedTemplate {
    QList<Region> regions; // in order, not overlapping
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// Collects the marked regions in document order and looks only at opening tags. Style and script
// contents are skipped, so text inside them never becomes a region. An element with data-band is a
// band even if it also has data-page. An unclosed marked element gets a warning and stays in the
// body as ordinary content.
ScannedTemplate scanTemplate(const QString& html, QStringList& warnings)
{
    ScannedTemplate scanned;
    Tag tag;
    for (qsizetype pos = html.indexOf(u'<'); pos >= 0; pos = html.indexOf(u'<', pos)) {
        if (!readTag(html, pos, tag)) {
            ++pos;
            continue;
        }
        pos = tag.end;
        if (tag.name.isEmpty() || tag.closing)
            continue;
        if (tag.name == QLatin1String("style") || tag.name == QLatin1String("script")) {
            // The closing tag is searched without regard to case; if there is none, scanning ends.
            const qsizetype close = html.indexOf(QLatin1String("</") + tag.name, pos, Qt::CaseInsensitive);
            pos = close < 0 ? html.size() : close;
            continue;
        }
        if (tag.name == QLatin1String("meta")
            && attributeValue(tag.attributes, QLatin1String("name"))
                    .compare(QLatin1String("page-orientation"), Qt::CaseInsensitive)
                == 0) {
            // Any content other than landscape leaves the portrait default. With several meta
            // tags, one landscape tag is enough, and a later portrait tag does not undo it.
            if (attributeValue(tag.attributes, QLatin1String("content"))
                    .compare(QLatin1String("landscape"), Qt::CaseInsensitive)
                == 0)
                scanned.orientation = QPageLayout::Landscape;
            continue;
        }
        bool isBand = false;
        attributeValue(tag.attributes, QLatin1String("data-band"), &isBand);
        const QString page = attributeValue(tag.attributes, QLatin1String("data-page")).toLower();
        const bool isHeader = page == QLatin1String("header");
        const bool isFooter = page == QLatin1String("footer");
        if (!isBand && !isHeader && !isFooter)
            continue;
        // A self-closing marked element is a region of just that one tag.
        const qsizetype end = tag.selfClosing ? tag.end : elementEnd(html, tag);
        if (end < 0) {
            warnings << QStringLiteral("<%1> 缺少结束标记 </%1>，该区域按普通内容打印").arg(tag.name);
            continue;
        }
        const RegionKind kind = isBand ? RegionKind::Band
            : isHeader                 ? RegionKind::PageHeader
                                       : RegionKind::PageFooter;
        scanned.regions.append({ tag.begin, end, kind });
        pos = end; // a marked element inside another one is part of it
    }
    return scanned;
}

// ---- values ----

enum class Where { Body, PageFrame };

QString displayText(const QVariant& value, FieldType type)
{
    // An invalid variant prints as empty text.
    if (!value.isValid())
        return {};
    // "true" is yes, and so is any other text except "false" that parses to a nonzero number. So
    // "1" and "2.5" are yes, while "0", "false" and "abc" are no.
    if (type == FieldType::Boolean) {
        const QString t = valueText(value).trimmed().toLower();
        const bool yes = t == QLatin1String("true") || (t != QLatin1String("false") && t.toDouble() != 0.0);
        return yes ? QStringLiteral("是") : QStringLiteral("否");
    }
    return valueText(value);
}

bool numberOf(const QVariant& value, double& number)
{
    // Only 64-bit integers, doubles and numeric text give a number; every other variant type is
    // left out of sums.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        number = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// Text inserted into the page: escaped so that '<' or '&' in a value cannot
// change the layout, line breaks kept, '{' escaped so a value is never read
// as a placeholder when page numbers are filled in.
QString escapedValue(const QString& text)
{
    // Escaping comes first so the <br> tags added next are not escaped; "a<b\r\nc{" becomes
    // "a&lt;b<br>c&#123;".
    QString html = text.toHtmlEscaped();
    html.remove(u'\r');
    html.replace(u'\n', QLatin1String("<br>"));
    html.replace(u'{', QLatin1String("&#123;"));
    return html;
}

class Filler {
public:
    Filler(const ReportValues& values, QStringList& warnings)
        : m_values(values)
        , m_warnings(warnings)
    {
    }

    // Replaces the placeholders of `text`; `row` is the band row, -1 outside the band.
    void fill(QStringView text, int row, Where where, QString& out)
    {
        qsizetype pos = 0;
        while (pos < text.size()) {
            // A "{{" with no "}}" after it ends the scan, and the rest of the text is copied
            // unchanged.
            const qsizetype open = text.indexOf(u"{{", pos);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u"}}", open + 2);
            if (close < 0) {
                out += text.mid(pos);
                return;
            }
            out += text.mid(pos, open - pos);
            // The inner text is everything between the braces; {{ total | 0.00 }} is split and
            // trimmed into name and format below.
            out += placeholder(text.mid(open + 2, close - open - 2), row, where);
            pos = close + 2;
        }
    }

private:
    QString placeholder(QStringView inner, int row, Where where)
    {
        QString name = inner.toString();
        QString format;
        // Only the first '|' splits; everything after it is the format.
        if (const qsizetype bar = name.indexOf(u'|'); bar >= 0) {
            format = name.mid(bar + 1).trimmed();
            name.truncate(bar);
        }
        name = name.trimmed();
        const QString lower = name.toLower();
        // page and pages have values only in a header or footer; in the body they print nothing
        // and give a warning.
        if (lower == QLatin1String("page") || lower == QLatin1String("pages")) {
            if (where == Where::PageFrame)
                return lower == QLatin1String("page") ? pageToken : pagesToken;
            warnOnce(QStringLiteral("{{%1}} 只能用在页眉或页脚中").arg(name));
            return {};
        }
        bool known = true;
        const QString text = formatted(resolve(name, lower, row, known), format);
        // An unknown name prints the empty text after going through the format, with one warning
        // per distinct name.
        if (!known)
            warnOnce(QStringLiteral("未知的名称 {{%1}}").arg(name));
        return escapedValue(text);
    }

    QString resolve(const QString& name, const QString& lower, int row, bool& known)
    {
        ClientDataSet* dataSet = m_values.dataSet;
        if (lower.startsWith(QLatin1String("sum:")))
            return sum(name.mid(4).trimmed(), known);
        if (row >= 0) {
            // row is non-negative only when a data set exists, because fillReportTemplate repeats
            // bands over zero rows without one.
            if (const int column = columnIndex(name); column >= 0)
                return displayText(dataSet->value(row, column), dataSet->columns()[column].type);
        }
        const QString upper = name.toUpper();
        if (auto it = m_values.variables.constFind(upper); it != m_values.variables.cend())
            return *it;
        // handledNames is searched without regard to case, but the handler receives the name as it
        // is written in the template.
        if (m_values.handler && m_values.handledNames.contains(name, Qt::CaseInsensitive)) {
            auto cached = m_handled.constFind(upper);
            // The answer is cached under the upper-cased name for this fill, so the handler runs
            // at most once per name, however many band rows use it.
            if (cached == m_handled.cend())
                cached = m_handled.insert(upper, m_values.handler(name));
            return *cached;
        }
        if (lower == QLatin1String("count"))
            return QString::number(dataSet ? dataSet->RecordCount() : 0);
        // Outside a band, {{row}} is empty; inside one, it counts from 1.
        if (lower == QLatin1String("row"))
            return row >= 0 ? QString::number(row + 1) : QString();
        if (lower == QLatin1String("date"))
            return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (lower == QLatin1String("time"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        if (lower == QLatin1String("user"))
            return LoginUserName;
        // With a dot, the first dot-separated part is dropped and the rest is kept, so "A.B.C"
        // gives "B.C"; without a dot, the whole text is used.
        if (lower == QLatin1String("accountset"))
            return LoginAccountSet.section(u'.', LoginAccountSet.contains(u'.') ? 1 : 0);
        if (const int column = columnIndex(name); column >= 0) {
            // Outside a band, a column placeholder reads the current record and prints empty when
            // the data set has no current row.
            if (dataSet->currentRow() < 0)
                return {};
            Field field = dataSet->Fields(column);
            return displayText(field.Value(), field.DataType());
        }
        known = false;
        return {};
    }

    QString sum(const QString& fieldName, bool& known)
    {
        // The total covers every record, not only the rows a band limit lets through; values that
        // are not numbers are skipped.
        const int column = columnIndex(fieldName);
        if (column < 0) {
            known = false;
            return {};
        }
        double total = 0;
        double number = 0;
        const ClientDataSet* rows = m_values.dataSet;
        // rows is non-null here, because columnIndex finds a column only when a data set exists.
        for (int r = 0; r < rows->RecordCount(); ++r)
            if (numberOf(rows->value(r, column), number))
                total += number;
        return numberText(total);
    }

    int columnIndex(const QString& name) const
    {
        return m_values.dataSet ? m_values.dataSet->columnIndex(name) : -1;
    }

    // Formats: "0", "0.00" (fixed decimals), "#,##0.00" (grouped), "date".
    QString formatted(const QString& text, const QString& format)
    {
        if (format.isEmpty())
            return text;
        if (format.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0) {
            const DateValue date = parseDateText(text);
            return date.isValid() ? date.value.toString(QStringLiteral("yyyy-MM-dd")) : text;
        }
        // A grouped format drops its four-character "#,##" prefix before the check. "#,##0.00"
        // leaves "0.00", so 1234.5 prints as "1,234.50".
        const bool grouped = format.startsWith(QLatin1String("#,##0"));
        const QString plain = grouped ? format.mid(4) : format;
        const qsizetype point = plain.indexOf(u'.');
        const QString decimals = point < 0 ? QString() : plain.mid(point + 1);
        // Only an integer part of exactly "0" with zeros-only decimals is accepted. "0.", "00" and
        // "0.#" are unknown formats, and the text is shown unformatted.
        if ((point < 0 ? plain : plain.left(point)) != QLatin1String("0")
            || decimals.count(u'0') != decimals.size() || (point >= 0 && decimals.isEmpty())) {
            warnOnce(QStringLiteral("未知的格式 |%1").arg(format));
            return text;
        }
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok)
            return text; // empty or not a number: shown as it is
        // The C locale fixes '.' and ',' whatever the system language. Its default omits group
        // separators, so DefaultNumberOptions switches grouping back on for grouped formats.
        QLocale locale = QLocale::c();
        locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
        return locale.toString(number, 'f', int(decimals.size()));
    }

    void warnOnce(const QString& warning)
    {
        // Each distinct warning text is added once per fill, however many placeholders or rows
        // raise it.
        if (!m_warned.contains(warning)) {
            m_warned.insert(warning);
            m_warnings << warning;
        }
    }

    const ReportValues& m_values;
    QStringList& m_warnings;
    QSet<QString> m_warned;
    QHash<QString, QString> m_handled; // the handler is asked once per name
};

} // namespace

// bandRowLimit caps only how many band rows are repeated: a negative value means all rows, and 0
// prints no band rows. The regions come in order without overlap, so pos only moves forward and
// the text outside them is filled exactly once.
FilledReport fillReportTemplate(const QString& templateText, const ReportValues& values, int bandRowLimit)
{
    FilledReport report;
    // Scan warnings come before any fill warnings in the list.
    const ScannedTemplate scanned = scanTemplate(templateText, report.warnings);
    report.orientation = scanned.orientation;
    Filler filler(values, report.warnings);
    const QStringView text(templateText);
    int rows = values.dataSet ? values.dataSet->RecordCount() : 0;
    if (bandRowLimit >= 0)
        rows = qMin(rows, bandRowLimit);

    qsizetype pos = 0;
    for (const Region& region : scanned.regions) {
        filler.fill(text.mid(pos, region.begin - pos), -1, Where::Body, report.body);
        const QStringView element = text.mid(region.begin, region.end - region.begin);
        switch (region.kind) {
        case RegionKind::Band:
            // Reserves about the unfilled band size per row, to avoid repeated reallocation for
            // long lists.
            report.body.reserve(report.body.size() + element.size() * rows);
            for (int row = 0; row < rows; ++row)
                filler.fill(element, row, Where::Body, report.body);
            break;
        case RegionKind::PageHeader:
            // A second header or footer region is appended to the first one rather than replacing
            // it.
            filler.fill(element, -1, Where::PageFrame, report.pageHeader);
            break;
        case RegionKind::PageFooter:
            filler.fill(element, -1, Where::PageFrame, report.pageFooter);
            break;
        }
        pos = region.end;
    }
    // This is the tail after the last region, or the whole text when there are no regions.
    filler.fill(text.mid(pos), -1, Where::Body, report.body);
    return report;
}

QString fillPageNumbers(QString html, int page, int pages)
{
    // Replaces the tokens left by Where::PageFrame; for page 2 of 5, "{{page}}/{{pages}}" becomes
    // "2/5".
    return html.replace(pageToken, QString::number(page)).replace(pagesToken, QString::number(pages));
}

QString starterTemplate(const QString& title, const QStringList& columns)
{
    QString heads;
    QString cells;
    // Each column becomes an escaped heading and a {{column}} cell in the single band row. The
    // page header shows the account set, and the footer shows the page numbers.
    for (const QString& column : columns) {
        heads += QStringLiteral("<th>%1</th>").arg(column.toHtmlEscaped());
        cells += QStringLiteral("<td>{{%1}}</td>").arg(column);
    }
    return QStringLiteral(
        "<html>\n<head>\n<style>\n"
        "  h1 { font-size: 16pt; text-align: center; }\n"
        "  th { background-color: #e8edf3; }\n"
        "  th, td { padding: 3px; }\n"
        "</style>\n</head>\n<body>\n"
        "<div data-page=\"header\" align=\"right\" style=\"font-size: 8pt;\">{{accountset}}</div>\n"
        "<h1>%1</h1>\n"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" style=\"border-color: #888888;\">\n"
        "<thead><tr>%2</tr></thead>\n"
        "<tr data-band=\"detail\">%3</tr>\n"
        "</table>\n"
        "<p>共 {{count}} 条</p>\n"
        "<div data-page=\"footer\" align=\"center\" style=\"font-size: 8pt;\">第 {{page}} 页 / 共 {{pages}} "
        "页</div>\n"
        "</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), heads, cells);
}

QList<QPair<QString, QString>> builtInPlaceholders()
{
    // Name and description pairs for the names that resolve() and placeholder() answer without a
    // data set column or variable.
    return {
        { QStringLiteral("count"), QStringLiteral("记录数") },
        { QStringLiteral("row"), QStringLiteral("序号（数据区内）") },
        { QStringLiteral("date"), QStringLiteral("打印日期") },
        { QStringLiteral("time"), QStringLiteral("打印时间") },
        { QStringLiteral("user"), QStringLiteral("操作员") },
        { QStringLiteral("accountset"), QStringLiteral("帐套名称") },
        { QStringLiteral("page"), QStringLiteral("页码（页眉页脚）") },
        { QStringLiteral("pages"), QStringLiteral("总页数（页眉页脚）") },
    };
}

} // namespace qxd
