#pragma once
#include "common/core/RowSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>
#include <limits>

// Reading the wire form of a result (RowSet.h) straight from its bytes.
namespace qxd::wire {

// CBOR major types (RFC 8949) of the wire form.
enum Major : quint8 { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Simple = 7 };
constexpr quint8 kNull = 0xf6;
constexpr quint8 kFloat32 = 0xfa;
constexpr quint8 kFloat64 = 0xfb;

// Every length is checked against what is left, so damaged or hostile bytes
// are refused, never read past.
class WireReader {
public:
    // Reads bytes[from, to); to = -1: to the end.
    explicit WireReader(const QByteArray& bytes, qsizetype from = 0, qsizetype to = -1)
        : m_begin(reinterpret_cast<const quint8*>(bytes.constData()))
        , m_p(m_begin + from)
        , m_end(m_begin + (to < 0 ? bytes.size() : to))
    {
    }
    bool atEnd() const { return m_p == m_end; }
    qsizetype remaining() const { return m_end - m_p; }
    qsizetype position() const { return m_p - m_begin; }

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
    // Passes over `count` bytes (the contents of a string whose head was read).
    bool skip(quint64 count)
    {
        if (quint64(m_end - m_p) < count)
            return false;
        m_p += count;
        return true;
    }
    // The columns of the wire form: [[name, type], ...].
    bool columns(QList<Column>& out)
    {
        out.clear();
        quint64 count;
        // Each item takes at least one byte: a count beyond the bytes is damage.
        if (!arrayOf(count) || count > quint64(m_end - m_p))
            return false;
        for (quint64 c = 0; c < count; ++c) {
            quint64 pair;
            QString name, type;
            if (!arrayOf(pair) || pair != 2 || !text(name) || !text(type))
                return false;
            out.append({ name, fieldTypeFromName(type) });
        }
        return true;
    }
    // Passes over one cell of a row without building its value.
    bool skipCell()
    {
        const int floatBytes = floatSize();
        if (floatBytes < 0)
            return false;
        if (floatBytes > 0) {
            m_p += 1 + floatBytes;
            return true;
        }
        quint8 major;
        quint64 value;
        if (!head(major, value))
            return false;
        switch (major) {
        case Unsigned:
        case Negative:
            return value <= quint64(std::numeric_limits<qint64>::max());
        case Text:
        case Bytes:
            return skip(value);
        case Simple:
            return true;
        default:
            return false;
        }
    }
    // A cell: null, a qint64, a double, a QString or a QByteArray.
    bool cell(QVariant& out)
    {
        const int bytes = floatSize();
        if (bytes < 0)
            return false;
        if (bytes > 0) {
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
    // The bytes of the float that comes next (4 or 8), 0 for another item, -1
    // at the end or when the float is cut.
    int floatSize() const
    {
        if (m_p >= m_end)
            return -1;
        if (*m_p != kFloat64 && *m_p != kFloat32)
            return 0;
        const int bytes = *m_p == kFloat64 ? 8 : 4;
        return m_end - m_p < 1 + bytes ? -1 : bytes;
    }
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

    const quint8* m_begin;
    const quint8* m_p;
    const quint8* m_end;
};

} // namespace qxd::wire
