#pragma once
#include "common/core/DateText.h"
#include "common/core/RowSet.h"

namespace qxd {

// Type of an expression column (no declared type), from its values as they
// come: a text column whose every value is a date text is a date.
class ValueTypeTracker {
public:
    void integer()
    {
        if (m_type == FieldType::Unknown)
            m_type = FieldType::Integer;
    }
    void number()
    {
        if (!m_settled)
            m_type = FieldType::Number;
    }
    void text(const char* utf8, int size)
    {
        if (m_settled)
            return;
        if (!parseDateText(QString::fromUtf8(utf8, size)).isValid()) {
            m_type = FieldType::Text;
            m_settled = true;
        } else if (m_type == FieldType::Unknown) {
            m_type = FieldType::Date;
        }
    }
    FieldType type() const { return m_type == FieldType::Unknown ? FieldType::Text : m_type; }

private:
    FieldType m_type = FieldType::Unknown;
    bool m_settled = false; // a text that is no date: text, whatever follows
};

} // namespace qxd
