/*
 * Holds a result's rows either as their wire bytes or as decoded Rows, behind one list of places.
 * m_places gives the visible order. Each place points either at an offset inside one of the byte
 * parts in m_parts, or, when its part is kHeld, at an entry of m_held. Rows that are edited or
 * appended move into m_held, while removing and reordering change only the places, so the bytes
 * and held rows they pointed at are kept. m_wireWidth is the cell count shared by every wire row,
 * or -1 before any is known.
 */
#include "common/core/RowStore.h"

#include "common/core/WireReader.h"

#include <utility>

namespace qxd {

using wire::WireReader;

void RowStore::clear()
{
    m_columns.clear();
    m_parts.clear();
    m_held.clear();
    m_places.clear();
    m_wireWidth = -1;
}

// Walks `count` rows from `from`, records where each starts, and requires the last one to end
// exactly at `to`. kHeld is also the bound, so offsets stay below the held marker. Each row takes
// at least one byte, so count cannot exceed to - from. On failure, places already pushed stay, and
// the callers remove them.
bool RowStore::indexRows(qsizetype part, qsizetype from, qsizetype to, quint64 count)
{
    const QByteArray& bytes = m_parts[size_t(part)];
    // Offsets are kept in 32 bits: parts are a few megabytes at most.
    if (bytes.size() > qsizetype(kHeld) || from < 0 || to < from || to > bytes.size()
        || count > quint64(to - from))
        return false;
    WireReader reader(bytes, from, to);
    m_places.reserve(m_places.size() + size_t(count));
    for (quint64 r = 0; r < count; ++r) {
        const qsizetype at = reader.position();
        quint64 cells;
        if (!reader.arrayOf(cells) || (m_wireWidth >= 0 && cells != quint64(m_wireWidth)))
            return false;
        // The first wire row fixes the width when none is known yet.
        m_wireWidth = qint64(cells);
        for (quint64 c = 0; c < cells; ++c)
            if (!reader.skipCell())
                return false;
        m_places.push_back({ quint32(part), quint32(at) });
    }
    return reader.atEnd();
}

bool RowStore::assignWire(const QByteArray& wire)
{
    clear();
    WireReader reader(wire);
    quint64 parts, rowCount;
    QList<Column> columns;
    if (!reader.arrayOf(parts) || parts != 2 || !reader.columns(columns) || !reader.arrayOf(rowCount)) {
        clear();
        return false;
    }
    m_columns = std::move(columns);
    m_wireWidth = m_columns.size();
    // The whole wire form is kept as part 0, and its rows are indexed from just after the row
    // array's head.
    m_parts.push_back(wire);
    if (!indexRows(0, reader.position(), wire.size(), rowCount)) {
        clear();
        return false;
    }
    return true;
}

bool RowStore::appendWireRows(const QByteArray& rows, qint64 count)
{
    return appendWireRows(rows, 0, rows.size(), count);
}

bool RowStore::appendWireRows(const QByteArray& bytes, qsizetype from, qsizetype size, qint64 count)
{
    // Part indexes must stay below kHeld, which marks held rows.
    if (count < 0 || m_parts.size() >= kHeld)
        return false;
    m_parts.push_back(bytes);
    const size_t before = m_places.size();
    if (!indexRows(qsizetype(m_parts.size() - 1), from, from + size, quint64(count))) {
        // Rolls back to the places and parts held before, so a rejected part leaves the rows
        // unchanged.
        m_places.resize(before);
        m_parts.pop_back();
        return false;
    }
    return true;
}

bool RowStore::setColumns(QList<Column> columns)
{
    // The new columns must match the wire width when wire rows are placed, and must match every
    // held row, including held rows that are no longer placed.
    if (m_wireWidth >= 0 && !m_places.empty() && m_wireWidth != columns.size())
        return false;
    for (const Row& held : m_held)
        if (held.size() != columns.size())
            return false;
    m_columns = std::move(columns);
    return true;
}

void RowStore::assign(RowSet rows)
{
    clear();
    m_columns = std::move(rows.columns);
    m_held.reserve(size_t(rows.rows.size()));
    for (Row& row : rows.rows) {
        // Every row becomes held, in its original order.
        m_places.push_back({ kHeld, quint32(m_held.size()) });
        m_held.push_back(std::move(row));
    }
}

RowSet RowStore::toRowSet() const
{
    RowSet out;
    out.columns = m_columns;
    out.rows.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r)
        out.rows.append(row(r));
    return out;
}

int RowStore::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowStore::value(qsizetype row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const Place place = m_places[size_t(row)];
    // QList::value() gives a null QVariant for a column past the end of the held row.
    if (place.part == kHeld)
        return m_held[place.offset].value(column);
    WireReader reader(m_parts[place.part], place.offset);
    quint64 cells;
    if (!reader.arrayOf(cells) || quint64(column) >= cells)
        return {};
    // Reaching a cell means skipping all the cells before it, so reading costs more the further
    // right the column is.
    for (int c = 0; c < column; ++c)
        reader.skipCell();
    QVariant out;
    reader.cell(out);
    return out;
}

Row RowStore::row(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Place place = m_places[size_t(row)];
    if (place.part == kHeld)
        return m_held[place.offset];
    WireReader reader(m_parts[place.part], place.offset);
    quint64 cells = 0;
    // The row array's head gives the cell count, and every cell is then read in order.
    reader.arrayOf(cells);
    Row out(static_cast<qsizetype>(cells));
    for (QVariant& cell : out)
        reader.cell(cell);
    return out;
}

void RowStore::appendRow(Row row)
{
    // The row is not checked against the column count.
    m_places.push_back({ kHeld, quint32(m_held.size()) });
    m_held.push_back(std::move(row));
}

void RowStore::replaceRow(qsizetype row, Row values)
{
    if (row < 0 || row >= rowCount())
        return;
    Place& place = m_places[size_t(row)];
    if (place.part == kHeld) {
        m_held[place.offset] = std::move(values);
        return;
    }
    // A wire row turns into a held one. Its old bytes stay in their part, unused.
    place = { kHeld, quint32(m_held.size()) };
    m_held.push_back(std::move(values));
}

void RowStore::removeRow(qsizetype row)
{
    if (row >= 0 && row < rowCount())
        m_places.erase(m_places.begin() + row);
}

void RowStore::reorder(const std::vector<qsizetype>& order)
{
    std::vector<Place> places;
    places.reserve(order.size());
    // order[i] is the old index of the row that goes to position i. With three rows, {2, 0} keeps
    // old row 2 then old row 0, and drops row 1.
    for (qsizetype from : order)
        places.push_back(m_places[size_t(from)]);
    m_places = std::move(places);
}

} // namespace qxd
