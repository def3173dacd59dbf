#pragma once
#include "server/engine/DatabaseEngine.h"
#include "server/engine/ValueTypeTracker.h"

#include <optional>
#include <vector>

namespace qxd {

// Where a backend puts the rows of a result as it reads them: straight into
// their wire form (an encoder, sent ahead in parts when they are given) or as
// values of a RowSet, under the statement's limits. Columns without a declared
// type take theirs from their values. One per statement.
class ResultSink {
public:
    ResultSink(const StatementLimits& limits, RowSet* result, RowSetEncoder* encoder, ResultParts* parts)
        : m_limits(limits)
        , m_result(result)
        , m_encoder(encoder)
        , m_parts(parts)
    {
    }

    // FieldType::Unknown: the type comes from the values.
    void addColumn(const QString& name, FieldType type)
    {
        Column column;
        column.name = name;
        column.type = type;
        m_result->columns.append(column);
        m_undeclared.emplace_back();
        if (type == FieldType::Unknown)
            m_undeclared.back().emplace();
    }
    int columnCount() const { return int(m_undeclared.size()); }

    // Before each row: empty, or why the result may not grow (its limits).
    QString beginRow()
    {
        if (m_limits.maxRows > 0 && m_rowCount >= m_limits.maxRows)
            return QStringLiteral("查询结果超过 %1 行的限制，请缩小查询条件").arg(m_limits.maxRows);
        if (m_limits.maxBytes > 0 && m_bytes > m_limits.maxBytes)
            return QStringLiteral("查询结果超过 %1 MB 的限制，请缩小查询条件")
                .arg(m_limits.maxBytes / (1024 * 1024));
        ++m_rowCount;
        m_cell = 0;
        m_row.clear();
        if (m_encoder)
            m_encoder->beginRow(columnCount());
        else
            m_row.reserve(columnCount());
        return {};
    }

    void appendNull()
    {
        if (m_encoder)
            m_encoder->appendNull();
        else
            m_row.append(QVariant());
        ++m_cell;
    }
    void appendInteger(qint64 value)
    {
        if (tracker())
            tracker()->integer();
        if (m_encoder)
            m_encoder->appendInteger(value);
        else
            m_row.append(QVariant(value));
        ++m_cell;
    }
    void appendDouble(double value)
    {
        if (tracker())
            tracker()->number();
        if (m_encoder)
            m_encoder->appendDouble(value);
        else
            m_row.append(QVariant(value));
        ++m_cell;
    }
    void appendText(const char* utf8, int size)
    {
        if (tracker())
            tracker()->text(utf8, size);
        if (m_encoder)
            m_encoder->appendText(utf8, size);
        else
            m_row.append(QVariant(QString::fromUtf8(utf8, size)));
        m_bytes += 2 * qint64(size);
        ++m_cell;
    }
    void appendBytes(const char* data, int size)
    {
        if (m_encoder)
            m_encoder->appendBytes(data, size);
        else
            m_row.append(QVariant(QByteArray(data, size)));
        m_bytes += size;
        ++m_cell;
    }

    // After each row: false when a part of the result could not be delivered.
    bool endRow()
    {
        m_bytes += 32 * qint64(columnCount()); // each cell's own bookkeeping
        if (!m_encoder) {
            m_result->rows.append(std::move(m_row));
            return true;
        }
        if (!m_parts || m_encoder->size() < m_parts->partBytes)
            return true;
        qint64 count = 0;
        const QByteArray part = m_encoder->takeRows(&count);
        if (!m_parts->sent) // the first part says the columns as far as they are known yet
            m_parts->columns = RowSetEncoder::encodeColumns(m_result->columns);
        m_parts->sent = true;
        return m_parts->send(part, count);
    }

    // After endRow() returned false: the workstation asked for no more rows
    // (not a failure).
    bool stopAsked() const { return m_parts && m_parts->stopAsked; }
    // A statement that writes runs to its end whatever was asked.
    void ignoreStop()
    {
        if (m_parts)
            m_parts->stopAsked = false;
    }

    // A statement that failed leaves no rows behind.
    void dropRows()
    {
        m_result->rows.clear();
        if (m_encoder)
            m_encoder->clear();
    }
    // At the end: the types the values settled.
    void settleTypes()
    {
        for (int c = 0; c < columnCount(); ++c)
            if (m_undeclared[size_t(c)])
                m_result->columns[c].type = m_undeclared[size_t(c)]->type();
    }

private:
    std::optional<ValueTypeTracker>& tracker() { return m_undeclared[size_t(m_cell)]; }

    StatementLimits m_limits;
    RowSet* m_result;
    RowSetEncoder* m_encoder;
    ResultParts* m_parts;
    std::vector<std::optional<ValueTypeTracker>> m_undeclared;
    Row m_row;
    int m_cell = 0;
    qint64 m_rowCount = 0;
    qint64 m_bytes = 0;
};

} // namespace qxd
