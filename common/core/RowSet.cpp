#include "common/core/RowSet.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>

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

QByteArray RowSet::encode() const
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startArray(2);
    writer.startArray(quint64(columns.size()));
    for (const Column& c : columns) {
        writer.startArray(2);
        writer.append(c.name);
        writer.append(fieldTypeName(c.type));
        writer.endArray();
    }
    writer.endArray();
    writer.startArray(quint64(rows.size()));
    for (const Row& row : rows) {
        writer.startArray(quint64(row.size()));
        for (const QVariant& v : row) {
            switch (v.typeId()) {
            case QMetaType::LongLong:
                writer.append(v.toLongLong());
                break;
            case QMetaType::Double:
                writer.append(v.toDouble());
                break;
            case QMetaType::QString:
                writer.append(v.toString());
                break;
            case QMetaType::QByteArray:
                writer.append(v.toByteArray());
                break;
            default:
                writer.appendNull();
            }
        }
        writer.endArray();
    }
    writer.endArray();
    return bytes;
}

namespace {

bool readText(QCborStreamReader& reader, QString& out)
{
    if (!reader.isString())
        return false;
    out.clear();
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        out += chunk.data;
        chunk = reader.readString();
    }
    return chunk.status == QCborStreamReader::EndOfString;
}

bool readBytes(QCborStreamReader& reader, QByteArray& out)
{
    out.clear();
    auto chunk = reader.readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        out += chunk.data;
        chunk = reader.readByteArray();
    }
    return chunk.status == QCborStreamReader::EndOfString;
}

bool readCell(QCborStreamReader& reader, QVariant& out)
{
    switch (reader.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        out = QVariant(qint64(reader.toInteger()));
        return reader.next();
    case QCborStreamReader::Double:
        out = QVariant(reader.toDouble());
        return reader.next();
    case QCborStreamReader::Float:
        out = QVariant(double(reader.toFloat()));
        return reader.next();
    case QCborStreamReader::String: {
        QString text;
        if (!readText(reader, text))
            return false;
        out = QVariant(text);
        return true;
    }
    case QCborStreamReader::ByteArray: {
        QByteArray bytes;
        if (!readBytes(reader, bytes))
            return false;
        out = QVariant(bytes);
        return true;
    }
    case QCborStreamReader::SimpleType:
        out = QVariant();
        return reader.next();
    default:
        return false;
    }
}

} // namespace

bool RowSet::decode(const QByteArray& bytes, RowSet& out)
{
    out = {};
    QCborStreamReader reader(bytes);
    if (!reader.isArray() || !reader.enterContainer() || !reader.isArray() || !reader.enterContainer())
        return false;
    while (reader.hasNext()) {
        if (!reader.isArray() || !reader.enterContainer())
            return false;
        QString name, type;
        if (!readText(reader, name) || !readText(reader, type) || !reader.leaveContainer())
            return false;
        out.columns.append({ name, fieldTypeFromName(type) });
    }
    if (!reader.leaveContainer() || !reader.isArray())
        return false;
    const qsizetype width = out.columns.size();
    if (reader.isLengthKnown())
        out.rows.reserve(qsizetype(reader.length()));
    if (!reader.enterContainer())
        return false;
    while (reader.hasNext()) {
        if (!reader.isArray() || !reader.enterContainer())
            return false;
        Row row;
        row.reserve(width);
        while (reader.hasNext()) {
            QVariant cell;
            if (!readCell(reader, cell))
                return false;
            row.append(std::move(cell));
        }
        if (row.size() != width || !reader.leaveContainer())
            return false;
        out.rows.append(std::move(row));
    }
    return reader.leaveContainer() && reader.lastError() == QCborError::NoError;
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
