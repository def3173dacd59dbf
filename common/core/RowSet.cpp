/*
 * Maps column types to their names and to declared SQL types, and writes and reads the CBOR wire
 * form of a result set. The heads are written by hand in shortest form, so RowSetEncoder can
 * append rows straight into one growing buffer, and RowSet::encode() goes through the same encoder
 * to make the same bytes. The form is [columns, rows]. Each column is a [name, type name] pair and
 * each row is an array of cells. decode() reads this form back with WireReader and checks every
 * row's width against the columns. valueText() and numberText() give the display text of a value.
 */
#include "common/core/RowSet.h"

#include "common/core/WireReader.h"

#include <cstring>
#include <limits>
#include <utility>

namespace qxd {

namespace {
struct TypeName {
    FieldType type;
    const char* name;
};
// One table serves both lookups, so a type's name and its parsing always agree.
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

// The match is exact and case-sensitive, and any other text gives Unknown.
FieldType fieldTypeFromName(const QString& name)
{
    for (const auto& t : kTypeNames)
        if (name == QLatin1String(t.name))
            return t.type;
    return FieldType::Unknown;
}

// The order of the tests decides overlapping names, because each test matches a substring.
// "DATETIME" is a Date before TEXT can be tested, and "LONGTEXT" is a Memo, not Text. "TINYINT" is
// an Integer, while "REAL" or "DECIMAL" reach the final Number. An empty declaration is Unknown
// rather than Number.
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

// With duplicate names, the first column that matches wins.
int RowSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

using namespace wire;

// The head of an item in its shortest form, as every CBOR writer makes it.
template <typename Out> void appendHead(Out& out, quint8 major, quint64 value)
{
    // The major type goes in the top 3 bits. A value under 24 fits in the head byte itself, so
    // major 4 with value 3 gives the single byte 0x83.
    const char m = char(major << 5);
    if (value < 24) {
        out.append(char(m | char(value)));
        return;
    }
    int bytes;
    char code;
    // The smallest width that holds the value is chosen. For example, 300 takes code 25 and the
    // two bytes 01 2C.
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
    // The value bytes are written most significant first.
    for (int i = 0; i < bytes; ++i)
        head[1 + i] = char(value >> (8 * (bytes - 1 - i)));
    out.append(head, 1 + bytes);
}

// The head carries the byte length, followed by the bytes unchanged.
template <typename Out> void appendString(Out& out, quint8 major, const char* data, qsizetype size)
{
    appendHead(out, major, quint64(size));
    out.append(data, size);
}

} // namespace

// The rows' bytes grow in large steps and each item is a plain copy into
// them: a result writes millions of small items.
struct RowSetEncoder::Out {
    RowSetEncoder& encoder;
    void append(char c) { append(&c, 1); }
    // The buffer's size is its capacity and m_used is what has been written. Growth doubles with a
    // floor of 4096: the first 10 bytes make it 4096, and going past that makes it 8192.
    void append(const char* data, qsizetype size)
    {
        QByteArray& bytes = encoder.m_rows;
        if (encoder.m_used + size > bytes.size())
            bytes.resize(qMax(encoder.m_used + size, qMax<qsizetype>(4096, bytes.size() * 2)));
        memcpy(bytes.data() + encoder.m_used, data, size_t(size));
        encoder.m_used += size;
    }
};

void RowSetEncoder::beginRow(int cells)
{
    Out out { *this };
    // The row is counted here, so the caller must then append exactly `cells` values. decode()
    // rejects a row whose count differs from the number of columns.
    appendHead(out, Array, quint64(cells));
    ++m_rowCount;
}

void RowSetEncoder::appendNull()
{
    Out { *this }.append(char(kNull));
}

void RowSetEncoder::appendInteger(qint64 value)
{
    Out out { *this };
    // A negative value is written as -1 - value under the negative major type, so -5 is stored as
    // 4.
    if (value >= 0)
        appendHead(out, Unsigned, quint64(value));
    else
        appendHead(out, Negative, quint64(-1 - value));
}

void RowSetEncoder::appendDouble(double value)
{
    // The double's bits are copied and always written as a full 9-byte item, most significant byte
    // first, never in a shorter float form.
    quint64 bits;
    memcpy(&bits, &value, sizeof bits);
    char item[9];
    item[0] = char(kFloat64);
    for (int i = 0; i < 8; ++i)
        item[1 + i] = char(bits >> (8 * (7 - i)));
    Out { *this }.append(item, 9);
}

void RowSetEncoder::appendText(const char* utf8, qsizetype size)
{
    Out out { *this };
    appendString(out, Text, utf8, size);
}

void RowSetEncoder::appendText(const QString& text)
{
    // The length written is the UTF-8 byte count, not the number of QChars.
    const QByteArray utf8 = text.toUtf8();
    appendText(utf8.constData(), utf8.size());
}

void RowSetEncoder::appendBytes(const char* data, qsizetype size)
{
    Out out { *this };
    appendString(out, Bytes, data, size);
}

void RowSetEncoder::appendValue(const QVariant& value)
{
    // Only these exact type ids are encoded. A QVariant holding an int, a bool or a QDate falls to
    // default and is written as null.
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
    m_used = 0;
    m_rowCount = 0;
}

QByteArray RowSetEncoder::finish(const QList<Column>& columns)
{
    // Cuts off the unused growth room before the bytes are joined.
    m_rows.truncate(m_used);
    const QByteArray out = join(encodeColumns(columns), m_rowCount, m_rows);
    clear();
    return out;
}

QByteArray RowSetEncoder::takeRows(qint64* count)
{
    *count = m_rowCount;
    m_rows.truncate(m_used);
    // std::exchange leaves m_rows empty, so the next rows start in a new buffer.
    const QByteArray rows = std::exchange(m_rows, {});
    m_used = 0;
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

// The output is the outer 2-array head, then the columns' bytes, then the row array's head with
// rowCount, then the rows. The extra 16 bytes reserved cover both heads.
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

bool RowSet::decode(const QByteArray& bytes, RowSet& out)
{
    // On a false return, out may still hold the columns and rows read so far.
    out = {};
    WireReader reader(bytes);
    quint64 parts;
    if (!reader.arrayOf(parts) || parts != 2 || !reader.columns(out.columns))
        return false;
    quint64 rowCount;
    // Every row takes at least one byte, so a count above the byte size cannot be genuine. The
    // check also keeps reserve() below from asking for a huge block.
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
    // Bytes left after the last row make the whole decode fail.
    return reader.atEnd();
}

bool RowSet::decodeColumns(const QByteArray& bytes, QList<Column>& out)
{
    WireReader reader(bytes);
    return reader.columns(out) && reader.atEnd();
}

QString numberText(double value)
{
    // With 15 significant digits in 'g' form, 0.1 + 0.2 prints as 0.3 and 1e20 as 1e+20. Negative
    // zero is shown as 0.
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
        // The bytes are read as UTF-8. Any other type, null included, gives empty text.
        return QString::fromUtf8(value.toByteArray());
    default:
        return {};
    }
}

} // namespace qxd
