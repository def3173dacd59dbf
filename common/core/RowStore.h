#pragma once
#include "common/core/RowSet.h"

#include <vector>

namespace qxd {

// The rows of a result as a client holds them: the received wire bytes and
// where each row starts in them; a cell's value is built only when it is read.
// Rows added or changed in the client are kept as values beside them. Row
// order is a list of places, so sorting and deleting move no cell.
class RowStore {
public:
    // The whole wire form of a result ([columns, rows]). False when damaged;
    // the store is then empty.
    bool assignWire(const QByteArray& wire);
    // Rows sent ahead of the result's end (RowSetEncoder::takeRows's bytes):
    // `count` rows, every one with the same number of cells. False when damaged.
    bool appendWireRows(const QByteArray& rows, qint64 count);
    // The same for rows that lie in bytes[from, from + size) (a received
    // message kept whole, so that its rows are not copied out of it).
    bool appendWireRows(const QByteArray& bytes, qsizetype from, qsizetype size, qint64 count);
    // The columns; with rows already held, false unless the widths agree.
    bool setColumns(QList<Column> columns);
    // Rows held as values (no wire form).
    void assign(RowSet rows);
    RowSet toRowSet() const;
    void clear();

    const QList<Column>& columns() const { return m_columns; }
    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent
    qsizetype rowCount() const { return qsizetype(m_places.size()); }
    QVariant value(qsizetype row, int column) const; // null for a place outside
    Row row(qsizetype row) const;

    void appendRow(Row row);
    void replaceRow(qsizetype row, Row values);
    void removeRow(qsizetype row);
    // Puts the rows in a new order: the row at i becomes the one at order[i].
    void reorder(const std::vector<qsizetype>& order);

private:
    static constexpr quint32 kHeld = 0xffffffffu; // the place is in m_held
    struct Place {
        quint32 part;
        quint32 offset; // of the row's head in its part, or the index in m_held
    };
    bool indexRows(qsizetype part, qsizetype from, qsizetype to, quint64 count);

    QList<Column> m_columns;
    std::vector<QByteArray> m_parts;
    std::vector<Row> m_held;
    std::vector<Place> m_places;
    qint64 m_wireWidth = -1; // cells of every wire row; -1 before the first
};

} // namespace qxd
