#include "common/core/RowSet.h"

#include <cstring>
#include <limits>
#include <utility>

namespace qxd {

namespace {
struct TypeName {
    FieldType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    { FieldType::Text, "text" },
    { FieldType::Memo, "memo" },
    { FieldType::Integer, "integer" },
    { FieldType::Number, "number" },
    { FieldType::Date, "date" },
    { FieldType::Boolean, "boolean" },
    { FieldType::Unknown, "unknown" },
};
} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto& t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return QStringLiteral("unknown");
}

FieldType fieldTypeFromName(const QString& name)
{
    for (const auto& t : kTypeNames)
        if (name == QLatin1String(t.name))
            return t.type;
    return FieldType::Unknown;
}

FieldType fieldTypeFromDeclared(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldType::Date;
    if (t.contains(QLatin1String("BOOL")))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("LONGTEXT")) || t.contains(QLatin1String("MEMO")))
        return FieldType::Memo;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
        || t.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (t.contains(QLatin1String("INT")))
        return FieldType::Integer;
    return FieldType::Number;
}

int RowSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// CBOR major types (RFC 8949) of the wire form.
enum Major : quint8 { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Simple = 7 };
constexpr quint8 kNull = 0xf6;
constexpr quint8 kFloat32 = 0xfa;
constexpr quint8 kFloat64 = 0xfb;

// The head of an item in its shortest form, as every CBOR writer makes it.
void appendHead(QByteArray& out, quint8 major, quint64 value)
{
    const char m = char(major << 5);
    if (value < 24) {
        out.append(char(m | char(value)));
        return;
    }
    int bytes;
    char code;
    if (value <= 0xff) {
        bytes = 1;
        code = 24;
    } else if (value <= 0xffff) {
        bytes = 2;
        code = 25;
    } else if (value <= 0xffffffffULL) {
        bytes = 4;
        code = 26;
    } else {
        bytes = 8;
        code = 27;
    }
    char head[9];
    head[0] = char(m | code);
    for (int i = 0; i < bytes; ++i)
        head[1 + i] = char(value >> (8 * (bytes - 1 - i)));
    out.append(head, 1 + bytes);
}

void appendString(QByteArray& out, quint8 major, const char* data, qsizetype size)
{
    appendHead(out, major, quint64(size));
    out.append(data, size);
}

} // namespace

void RowSetEncoder::beginRow(int cells)
{
    appendHead(m_rows, Array, quint64(cells));
    ++m_rowCount;
}

void RowSetEncoder::appendNull()
{
    m_rows.append(char(kNull));
}

void RowSetEncoder::appendInteger(qint64 value)
{
    if (value >= 0)
        appendHead(m_rows, Unsigned, quint64(value));
    else
        appendHead(m_rows, Negative, quint64(-1 - value));
}

void RowSetEncoder::appendDouble(double value)
{
    quint64 bits;
    memcpy(&bits, &value, sizeof bits);
    char item[9];
    item[0] = char(kFloat64);
    for (int i = 0; i < 8; ++i)
        item[1 + i] = char(bits >> (8 * (7 - i)));
    m_rows.append(item, 9);
}

void RowSetEncoder::appendText(const char* utf8, qsizetype size)
{
    appendString(m_rows, Text, utf8, size);
}

void RowSetEncoder::appendText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    appendText(utf8.constData(), utf8.size());
}

void RowSetEncoder::appendBytes(const char* data, qsizetype size)
{
    appendString(m_rows, Bytes, data, size);
}

void RowSetEncoder::appendValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        appendInteger(value.toLongLong());
        break;
    case QMetaType::Double:
        appendDouble(value.toDouble());
        break;
    case QMetaType::QString:
        appendText(value.toString());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        appendBytes(bytes.constData(), bytes.size());
        break;
    }
    default:
        appendNull();
    }
}

void RowSetEncoder::clear()
{
    m_rows.clear();
    m_rowCount = 0;
}

QByteArray RowSetEncoder::finish(const QList<Column>& columns)
{
    const QByteArray out = join(encodeColumns(columns), m_rowCount, m_rows);
    clear();
    return out;
}

QByteArray RowSetEncoder::takeRows(qint64* count)
{
    *count = m_rowCount;
    const QByteArray rows = std::exchange(m_rows, {});
    m_rowCount = 0;
    return rows;
}

QByteArray RowSetEncoder::encodeColumns(const QList<Column>& columns)
{
    QByteArray out;
    appendHead(out, Array, quint64(columns.size()));
    for (const Column& c : columns) {
        appendHead(out, Array, 2);
        const QByteArray name = c.name.toUtf8();
        appendString(out, Text, name.constData(), name.size());
        const QByteArray type = fieldTypeName(c.type).toLatin1();
        appendString(out, Text, type.constData(), type.size());
    }
    return out;
}

QByteArray RowSetEncoder::join(const QByteArray& columns, qint64 rowCount, const QByteArray& rows)
{
    QByteArray out;
    out.reserve(rows.size() + columns.size() + 16);
    appendHead(out, Array, 2);
    out.append(columns);
    appendHead(out, Array, quint64(rowCount));
    out.append(rows);
    return out;
}

QByteArray RowSet::encode() const
{
    RowSetEncoder encoder;
    for (const Row& row : rows) {
        encoder.beginRow(int(row.size()));
        for (const QVariant& v : row)
            encoder.appendValue(v);
    }
    return encoder.finish(columns);
}

namespace {

// Reads the wire form straight from its bytes; every length is checked
// against what is left, so damaged or hostile bytes are refused, never read past.
class WireReader {
public:
    explicit WireReader(const QByteArray& bytes)
        : m_p(reinterpret_cast<const quint8*>(bytes.constData()))
        , m_end(m_p + bytes.size())
    {
    }
    bool atEnd() const { return m_p == m_end; }

    // The head of the next item: its major type and argument.
    bool head(quint8& major, quint64& value)
    {
        if (m_p >= m_end)
            return false;
        const quint8 initial = *m_p++;
        major = initial >> 5;
        const quint8 info = initial & 0x1f;
        if (major == Simple) {
            value = info;
            return skipSimple(info);
        }
        if (info < 24) {
            value = info;
            return true;
        }
        if (info > 27)
            return false; // indefinite lengths are never written
        const int bytes = 1 << (info - 24);
        if (m_end - m_p < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | *m_p++;
        return true;
    }
    bool arrayOf(quint64& length)
    {
        quint8 major;
        return head(major, length) && major == Array;
    }
    bool text(QString& out)
    {
        quint8 major;
        quint64 length;
        if (!head(major, length) || major != Text || quint64(m_end - m_p) < length)
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(m_p), qsizetype(length));
        m_p += length;
        return true;
    }
    bool cell(QVariant& out)
    {
        if (m_p >= m_end)
            return false;
        const quint8 initial = *m_p;
        if (initial == kFloat64 || initial == kFloat32) {
            const int bytes = initial == kFloat64 ? 8 : 4;
            if (m_end - m_p < 1 + bytes)
                return false;
            quint64 bits = 0;
            for (int i = 1; i <= bytes; ++i)
                bits = (bits << 8) | m_p[i];
            m_p += 1 + bytes;
            if (bytes == 8) {
                double d;
                memcpy(&d, &bits, sizeof d);
                out = QVariant(d);
            } else {
                const quint32 bits32 = quint32(bits);
                float f;
                memcpy(&f, &bits32, sizeof f);
                out = QVariant(double(f));
            }
            return true;
        }
        quint8 major;
        quint64 value;
        if (!head(major, value))
            return false;
        switch (major) {
        case Unsigned:
            if (value > quint64(std::numeric_limits<qint64>::max()))
                return false;
            out = QVariant(qint64(value));
            return true;
        case Negative:
            if (value > quint64(std::numeric_limits<qint64>::max()))
                return false;
            out = QVariant(qint64(-1 - qint64(value)));
            return true;
        case Text:
        case Bytes: {
            if (quint64(m_end - m_p) < value)
                return false;
            const char* data = reinterpret_cast<const char*>(m_p);
            m_p += value;
            out = major == Text ? QVariant(QString::fromUtf8(data, qsizetype(value)))
                                : QVariant(QByteArray(data, qsizetype(value)));
            return true;
        }
        case Simple:
            out = QVariant(); // null, undefined, true and false alike
            return true;
        default:
            return false;
        }
    }

private:
    // Simple values carry no bytes, except the ones with an argument byte
    // and the floats (read by cell()).
    bool skipSimple(quint8 info)
    {
        if (info < 24)
            return true;
        if (info == 24 && m_p < m_end) {
            ++m_p;
            return true;
        }
        return false;
    }

    const quint8* m_p;
    const quint8* m_end;
};

} // namespace

bool RowSet::decode(const QByteArray& bytes, RowSet& out)
{
    out = {};
    WireReader reader(bytes);
    quint64 parts, columnCount;
    if (!reader.arrayOf(parts) || parts != 2 || !reader.arrayOf(columnCount))
        return false;
    // Each item takes at least one byte: a count beyond the bytes is damage.
    if (columnCount > quint64(bytes.size()))
        return false;
    for (quint64 c = 0; c < columnCount; ++c) {
        quint64 pair;
        QString name, type;
        if (!reader.arrayOf(pair) || pair != 2 || !reader.text(name) || !reader.text(type))
            return false;
        out.columns.append({ name, fieldTypeFromName(type) });
    }
    quint64 rowCount;
    if (!reader.arrayOf(rowCount) || rowCount > quint64(bytes.size()))
        return false;
    const qsizetype width = out.columns.size();
    out.rows.reserve(qsizetype(rowCount));
    for (quint64 r = 0; r < rowCount; ++r) {
        quint64 cells;
        if (!reader.arrayOf(cells) || cells != quint64(width))
            return false;
        Row row;
        row.resize(width);
        for (qsizetype c = 0; c < width; ++c)
            if (!reader.cell(row[c]))
                return false;
        out.rows.append(std::move(row));
    }
    return reader.atEnd();
}

QString numberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return {};
    }
}

} // namespace qxd
