/*
 * Implements a client-side data set over a RowStore. Open asks the connection to fill the store,
 * and the data set then browses it with a current row and Bof and Eof flags. Local edits go
 * through a one-row buffer that Post writes into the store. Field reads one column of the current
 * row, sees the buffer while editing, and converts the value on request. Changes are reported by
 * signals so that views can follow them. Errors are thrown as DataError, or as ConnectionLostError
 * when the connection reports it was lost.
 */
#include "common/data/ClientDataSet.h"

#include "common/data/DataErrors.h"

#include "common/core/DateText.h"
#include "common/net/RemoteConnection.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace qxd {

// ---- Field ----

QString Field::FieldName() const
{
    // QList::value gives a default Column for an index out of range, so a bad column number yields
    // an empty name instead of failing.
    return m_dataSet->m_rows.columns().value(m_column).name;
}

FieldType Field::DataType() const
{
    return m_dataSet->m_rows.columns().value(m_column).type;
}

QVariant Field::Value() const
{
    // Goes through current(), so while editing or inserting the field shows the unposted buffer
    // rather than the stored row.
    return m_dataSet->current(m_column);
}

bool Field::IsNull() const
{
    return !Value().isValid();
}

QString Field::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    // Checked before valueText, so a boolean column reads True or False whatever it holds: a cell
    // holding 1 gives True.
    if (DataType() == FieldType::Boolean)
        return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return valueText(v);
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    // Doubles are rounded, not truncated: 2.5 gives 3. A text such as " 7.6 " gives 8, and "abc"
    // gives 0.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? qRound64(d) : 0;
    }
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        // Only these three texts count as true, so "yes" or "2" give false; non-text values are
        // true when non-zero.
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1");
    }
    return v.toDouble() != 0.0;
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    // Only text cells are parsed; a number or NULL gives an invalid date time.
    if (v.typeId() != QMetaType::QString)
        return {};
    QDateTime dt = parseDateText(v.toString()).value;
    if (dt.isValid())
        dt.setTimeSpec(Qt::LocalTime);
    return dt;
}

void Field::setValue(const QVariant& value)
{
    m_dataSet->setBuffered(m_column, value);
}

// ---- ClientDataSet ----

ClientDataSet::ClientDataSet(const QString& name, QObject* parent)
    : QObject(parent)
{
    setObjectName(name);
}

DataConnection* ClientDataSet::connection() const
{
    // raise never returns, so callers never receive a null connection.
    if (!m_connection)
        raise(QStringLiteral("%1：没有连接到服务器").arg(objectName()));
    return m_connection;
}

void ClientDataSet::raise(const QString& message) const
{
    // ConnectionLostError is chosen whenever the connection says it is lost, whatever the message,
    // so callers can tell a broken connection from a refused command.
    if (m_connection && m_connection->connectionLost())
        throw ConnectionLostError(message);
    throw DataError(message);
}

void ClientDataSet::Open()
{
    Close();
    DataConnection* server = connection();
    bool shown = false;
    m_stopWanted = false;
    // Runs after each part arrives. shown records that views have seen partial rows, and returning
    // false after stopArriving asks openStore for no more rows.
    const auto arrived = [this, &shown] {
        shown = true;
        Q_EMIT rowsArriving();
        return !m_stopWanted;
    };
    bool stopped = false;
    const bool opened = server->openStore(m_provider, m_commandText, m_rows, arrived, &stopped);
    // Cleared again, so a stop request cannot carry over into the next Open.
    m_stopWanted = false;
    // Incomplete only when the open succeeded yet was stopped; a failed open clears the rows
    // instead.
    m_incomplete = opened && stopped;
    if (!opened) {
        m_rows.clear();
        // Partial rows were already shown through rowsArriving, so views get a reset before the
        // error is thrown.
        if (shown) // the rows shown so far go
            Q_EMIT dataReset();
        raise(server->errorString());
    }
    browseLoaded();
}

void ClientDataSet::Execute()
{
    DataConnection* server = connection();
    if (!server->exec(m_provider, m_commandText))
        raise(server->errorString());
}

void ClientDataSet::Close()
{
    const bool wasActive = Active();
    m_rows.clear();
    m_buffer.clear();
    m_incomplete = false;
    m_state = State::Inactive;
    m_row = -1;
    m_eof = m_bof = true;
    if (wasActive)
        Q_EMIT dataReset();
}

void ClientDataSet::loadRows(RowSet rows)
{
    m_rows.assign(std::move(rows));
    m_incomplete = false;
    browseLoaded();
}

void ClientDataSet::browseLoaded()
{
    m_buffer.clear();
    m_state = State::Browse;
    // The current row is 0 for a filled store and -1 for an empty one. Bof is set either way, and
    // Eof only when the store is empty.
    m_row = IsEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = IsEmpty();
    Q_EMIT dataReset();
    Q_EMIT currentRowChanged(m_row);
}

void ClientDataSet::moveTo(int row)
{
    // An unchanged row emits nothing, so repeated moves to the same row never signal twice.
    if (row == m_row)
        return;
    m_row = row;
    Q_EMIT currentRowChanged(m_row);
}

void ClientDataSet::First()
{
    m_bof = true;
    m_eof = IsEmpty();
    moveTo(IsEmpty() ? -1 : 0);
}

void ClientDataSet::Last()
{
    m_eof = true;
    m_bof = IsEmpty();
    // On an empty store this moves to -1.
    moveTo(RecordCount() - 1);
}

void ClientDataSet::Next()
{
    // At the last row Next does not move and only sets Eof. A loop of "read; Next" until Eof
    // therefore visits each row once.
    if (m_row + 1 < RecordCount()) {
        m_bof = false;
        moveTo(m_row + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::Prior()
{
    if (m_row > 0) {
        m_eof = false;
        moveTo(m_row - 1);
    } else {
        m_bof = true;
    }
}

void ClientDataSet::setCurrentRow(int row)
{
    // A row out of range is ignored, leaving the current row and both flags untouched.
    if (row < 0 || row >= RecordCount())
        return;
    m_bof = m_eof = false;
    moveTo(row);
}

bool ClientDataSet::Locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const int column = m_rows.columnIndex(field);
    if (column < 0)
        raise(QStringLiteral("%1：没有字段 %2").arg(objectName(), field));
    const Qt::CaseSensitivity cs
        = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Matching compares texts from valueText. An int is widened to qint64 first, so it is written
    // the same way as a qint64 cell.
    const QString wanted = value.isValid()
        ? valueText(value.typeId() == QMetaType::Int ? QVariant(value.toLongLong()) : value)
        : QString();
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant v = m_rows.value(r, column);
        const QString text = valueText(v);
        // An invalid value finds the first NULL cell. PartialKey matches a prefix, so "Li" matches
        // "Lin".
        const bool match = !value.isValid() ? !v.isValid()
            : options.testFlag(PartialKey)  ? text.startsWith(wanted, cs)
                                            : text.compare(wanted, cs) == 0;
        if (match) {
            // A found row moves the cursor and clears Bof and Eof; on no match the current row
            // stays where it was.
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

Field ClientDataSet::FieldByName(const QString& name)
{
    const int column = m_rows.columnIndex(name);
    if (column < 0)
        raise(QStringLiteral("%1：没有字段 %2").arg(objectName(), name));
    return Field(this, column);
}

QVariant ClientDataSet::value(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return {};
    return m_rows.value(row, column);
}

QVariant ClientDataSet::current(int column) const
{
    if ((m_state == State::Edit || m_state == State::Insert) && column >= 0 && column < m_buffer.size())
        return m_buffer[column];
    return value(m_row, column);
}

void ClientDataSet::setBuffered(int column, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        raise(QStringLiteral("%1：不在编辑状态，不能修改字段").arg(objectName()));
    if (column < 0 || column >= m_buffer.size())
        raise(QStringLiteral("%1：字段序号 %2 无效").arg(objectName()).arg(column));
    m_buffer[column] = value;
}

void ClientDataSet::Append()
{
    if (m_state == State::Inactive)
        raise(QStringLiteral("%1：数据集没有打开").arg(objectName()));
    // Appending while already editing or inserting posts that change first, so it is not lost.
    if (m_state != State::Browse)
        Post();
    // A fresh row of NULLs, one per column; it joins the store only on Post.
    m_buffer = Row(FieldCount());
    m_state = State::Insert;
}

void ClientDataSet::Edit()
{
    if (m_state == State::Inactive)
        raise(QStringLiteral("%1：数据集没有打开").arg(objectName()));
    // Calling Edit while already editing or inserting keeps the current buffer.
    if (m_state != State::Browse)
        return;
    // Editing an empty data set starts an insert instead.
    if (IsEmpty()) {
        Append();
        return;
    }
    m_buffer = m_rows.row(m_row);
    m_state = State::Edit;
}

void ClientDataSet::Post()
{
    if (m_state == State::Insert) {
        // The inserted row always goes to the end, whatever the current row or sort order.
        m_rows.appendRow(m_buffer);
        m_state = State::Browse;
        const int row = RecordCount() - 1;
        Q_EMIT rowInserted(row);
        m_eof = m_bof = false;
        moveTo(row);
    } else if (m_state == State::Edit) {
        m_rows.replaceRow(m_row, m_buffer);
        m_state = State::Browse;
        Q_EMIT rowUpdated(m_row);
    }
    m_buffer.clear();
}

void ClientDataSet::Cancel()
{
    if (m_state == State::Insert || m_state == State::Edit)
        m_state = State::Browse;
    m_buffer.clear();
}

void ClientDataSet::Delete()
{
    // Deleting an unposted insert just drops the buffer; no stored row goes.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (m_state == State::Inactive || IsEmpty())
        raise(QStringLiteral("%1：没有可删除的记录").arg(objectName()));
    // A pending edit is dropped, not posted, before the row is removed.
    Cancel();
    const int row = m_row;
    m_rows.removeRow(row);
    Q_EMIT rowRemoved(row);
    // Set to -1 first, so moveTo still signals when the new row number equals the deleted one.
    // Deleting row 3 of 5 moves to the new row 3; deleting row 4 of 5 moves to row 3.
    m_row = -1;
    if (IsEmpty()) {
        m_eof = m_bof = true;
        Q_EMIT currentRowChanged(-1);
    } else {
        moveTo(qMin(row, RecordCount() - 1));
    }
}

void ClientDataSet::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= FieldCount())
        return;
    // One key per row, computed once: NULLs first, then numbers, then texts in
    // the locale's collation order (collation keys compare much faster than
    // collating the two texts at every comparison).
    enum Rank { Null, Number, Text };
    const qsizetype count = m_rows.rowCount();
    std::vector<Rank> ranks(count);
    std::vector<double> numbers(count);
    std::vector<std::optional<QCollatorSortKey>> texts(count);
    const QCollator collator;
    for (qsizetype r = 0; r < count; ++r) {
        const QVariant v = m_rows.value(r, column);
        if (!v.isValid()) {
            ranks[r] = Null;
        } else if (v.typeId() == QMetaType::QString) {
            ranks[r] = Text;
            texts[r] = collator.sortKey(v.toString());
        } else {
            ranks[r] = Number;
            numbers[r] = v.toDouble();
        }
    }
    // The rank decides between groups. Within one group, numbers or collation keys decide, and two
    // NULLs compare equal.
    const auto less = [&](qsizetype a, qsizetype b) {
        if (ranks[a] != ranks[b])
            return ranks[a] < ranks[b];
        if (ranks[a] == Number)
            return numbers[a] < numbers[b];
        if (ranks[a] == Text)
            return texts[a]->compare(*texts[b]) < 0;
        return false;
    };
    std::vector<qsizetype> sorted(count);
    std::iota(sorted.begin(), sorted.end(), 0);
    if (order == Qt::AscendingOrder)
        std::stable_sort(sorted.begin(), sorted.end(), less);
    else
        std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) { return less(b, a); });

    // Finds where the current record lands, so the cursor follows the same record after the sort.
    qsizetype current = -1;
    for (qsizetype i = 0; i < count && m_row >= 0; ++i)
        if (sorted[i] == m_row)
            current = i;
    m_rows.reorder(sorted);
    if (m_row >= 0)
        m_row = int(qMax<qsizetype>(current, 0));
    Q_EMIT dataReset();
    if (m_row >= 0)
        Q_EMIT currentRowChanged(m_row);
}

void SetSQLText(ClientDataSet& dataSet, const QString& sql)
{
    // Closing first drops the old rows and resets views before the command text changes.
    dataSet.Close();
    dataSet.setCommandText(sql);
}

void OpenSQLText(ClientDataSet& dataSet, const QString& sql)
{
    SetSQLText(dataSet, sql);
    dataSet.Open();
    dataSet.First();
}

void ExecSQLText(ClientDataSet& dataSet, const QString& sql)
{
    SetSQLText(dataSet, sql);
    dataSet.Execute();
}

} // namespace qxd
