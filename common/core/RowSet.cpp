#include "RowSet.h"

#include <QCborArray>
#include <QCborMap>

namespace qxd {

namespace {
struct TypeName {
    FieldType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {FieldType::Text, "text"},       {FieldType::Memo, "memo"},
    {FieldType::Integer, "integer"}, {FieldType::Number, "number"},
    {FieldType::Date, "date"},       {FieldType::Boolean, "boolean"},
    {FieldType::Unknown, "unknown"},
};
}  // namespace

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

QCborValue RowSet::toCbor() const
{
    QCborArray cols;
    for (const Column& c : columns)
        cols.append(QCborArray{c.name, fieldTypeName(c.type)});
    QCborArray data;
    for (const Row& row : rows) {
        QCborArray r;
        for (const QVariant& v : row) {
            switch (v.typeId()) {
            case QMetaType::LongLong:
                r.append(v.toLongLong());
                break;
            case QMetaType::Double:
                r.append(v.toDouble());
                break;
            case QMetaType::QString:
                r.append(v.toString());
                break;
            case QMetaType::QByteArray:
                r.append(v.toByteArray());
                break;
            default:
                r.append(QCborValue(nullptr));
            }
        }
        data.append(r);
    }
    QCborMap map;
    map.insert(QStringLiteral("columns"), cols);
    map.insert(QStringLiteral("rows"), data);
    return map;
}

bool RowSet::fromCbor(const QCborValue& value, RowSet& out)
{
    out = {};
    if (!value.isMap())
        return false;
    const QCborMap map = value.toMap();
    const QCborValue cols = map.value(QStringLiteral("columns"));
    const QCborValue data = map.value(QStringLiteral("rows"));
    if (!cols.isArray() || !data.isArray())
        return false;
    for (const QCborValue& c : cols.toArray()) {
        const QCborArray pair = c.toArray();
        if (pair.size() != 2 || !pair[0].isString())
            return false;
        out.columns.append({pair[0].toString(), fieldTypeFromName(pair[1].toString())});
    }
    const qsizetype width = out.columns.size();
    const QCborArray rows = data.toArray();
    out.rows.reserve(rows.size());
    for (const QCborValue& r : rows) {
        const QCborArray cells = r.toArray();
        if (cells.size() != width)
            return false;
        Row row;
        row.reserve(width);
        for (const QCborValue& cell : cells) {
            if (cell.isInteger())
                row.append(QVariant(qint64(cell.toInteger())));
            else if (cell.isDouble())
                row.append(QVariant(cell.toDouble()));
            else if (cell.isString())
                row.append(QVariant(cell.toString()));
            else if (cell.isByteArray())
                row.append(QVariant(cell.toByteArray()));
            else
                row.append(QVariant());
        }
        out.rows.append(std::move(row));
    }
    return true;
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

}  // namespace qxd
