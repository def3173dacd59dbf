#include "common/core/Protocol.h"

#include <QCborValue>
#include <QtEndian>

namespace qxd::protocol {

QByteArray encodeFrame(const QCborMap& message)
{
    const QByteArray payload = message.toCborValue().toCbor();
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

qint64 FrameReader::pendingFrameSize() const
{
    if (m_buffer.size() < 4)
        return 0;
    return qFromBigEndian<quint32>(m_buffer.constData());
}

bool FrameReader::next(QCborMap* message)
{
    if (hasError() || m_buffer.size() < 4)
        return false;
    const qint64 size = pendingFrameSize();
    if (size > m_maxFrame) {
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(size).arg(m_maxFrame);
        return false;
    }
    if (m_buffer.size() < 4 + size)
        return false;
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(m_buffer.mid(4, size), &parseError);
    m_buffer.remove(0, 4 + size);
    if (parseError.error != QCborError::NoError || !value.isMap()) {
        m_error = QStringLiteral("malformed frame: %1")
                      .arg(parseError.error != QCborError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a map"));
        return false;
    }
    *message = value.toMap();
    return true;
}

QCborMap helloMessage()
{
    QCborMap hello;
    hello.insert(QStringLiteral("type"), QStringLiteral("hello"));
    hello.insert(QStringLiteral("version"), kVersion);
    hello.insert(QStringLiteral("program"), programId());
    return hello;
}

QCborMap errorResponse(qint64 id, const QString& message)
{
    QCborMap response;
    response.insert(QStringLiteral("id"), id);
    response.insert(QStringLiteral("ok"), false);
    response.insert(QStringLiteral("error"), message);
    return response;
}

} // namespace qxd::protocol
