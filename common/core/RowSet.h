#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A typed result set: what a query returns, on the server and on the wire.
namespace qxd {

// Column types as the data tables declare them.
enum class FieldType { Text, Memo, Integer, Number, Date, Boolean, Unknown };

QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString& name);
// Maps a declared SQL column type (as written in the schema) to a field type.
FieldType fieldTypeFromDeclared(const QString& declaredType);

struct Column {
    QString name;
    FieldType type = FieldType::Unknown;
};

// A value is a null QVariant, a qint64, a double or a QString (dates as text).
using Row = QList<QVariant>;

struct RowSet {
    QList<Column> columns;
    QList<Row> rows;

    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent

    // The wire form: one CBOR array [columns, rows], written and read as a
    // stream so that a large result is never held as a tree of CBOR values.
    QByteArray encode() const;
    static bool decode(const QByteArray& bytes, RowSet& out);
    // The columns' share alone (RowSetEncoder::encodeColumns's bytes).
    static bool decodeColumns(const QByteArray& bytes, QList<Column>& out);
};

// Writes the wire form of a result row by row, as the values arrive (the
// server steps SQLite straight into it), with no RowSet in between. The
// bytes are the same as RowSet::encode() writes for the same rows.
class RowSetEncoder {
public:
    void beginRow(int cells);
    void appendNull();
    void appendInteger(qint64 value);
    void appendDouble(double value);
    void appendText(const char* utf8, qsizetype size);
    void appendText(const QString& text);
    void appendBytes(const char* data, qsizetype size);
    void appendValue(const QVariant& value);

    qint64 rowCount() const { return m_rowCount; }
    qsizetype size() const { return m_used; }
    void clear();
    // The whole result: [columns, rows]. The encoder is empty afterwards.
    QByteArray finish(const QList<Column>& columns);
    // The rows so far, handed over as a part of a result sent ahead of its
    // end; *count gets their number. The encoder is empty afterwards.
    QByteArray takeRows(qint64* count);

    // The columns' share of the wire form, and the wire form made of it and
    // of every row's bytes (the parts of a result put together).
    static QByteArray encodeColumns(const QList<Column>& columns);
    static QByteArray join(const QByteArray& columns, qint64 rowCount, const QByteArray& rows);

private:
    struct Out;
    QByteArray m_rows; // m_used bytes written, the rest room to grow
    qsizetype m_used = 0;
    qint64 m_rowCount = 0;
};

// The display form of a value: numbers in the general form with at most 15
// significant digits (12.5, 100, 0.3), dates as stored, null as empty text.
QString valueText(const QVariant& value);

// Numbers with at most 15 significant digits and no trailing zeros.
QString numberText(double value);

} // namespace qxd
