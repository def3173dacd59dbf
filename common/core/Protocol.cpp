/*
 * Turns CBOR maps into length-prefixed frames and cuts an incoming byte stream back into them.
 * FrameReader keeps one buffer whose bytes before m_read are already taken. next() and nextBytes()
 * only advance m_read, and append() removes the taken bytes when more arrive. A frame whose
 * announced length is over the limit puts the reader into a lasting error state, so every later
 * read returns nothing. takeIncompleteFrame() lets a caller take over a frame that has only partly
 * arrived and read the rest itself.
 */
#include "common/core/Protocol.h"

#include <QBuffer>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QtEndian>

#include <cstring>

namespace qxd::protocol {

// For example, a map that encodes to 10 bytes gives a 14-byte frame whose header reads 00 00 00
// 0A.
QByteArray encodeFrame(const QCborMap& message)
{
    // Written after the room for its length: a large frame is not copied again.
    QByteArray frame(4, Qt::Uninitialized);
    {
        // The block ends the writer and the buffer before frame.size() is read for the length.
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        message.toCborValue().toCbor(writer);
    }
    // The length counts only the CBOR bytes, not the 4 bytes of the header.
    qToBigEndian<quint32>(quint32(frame.size() - 4), frame.data());
    return frame;
}

qint64 FrameReader::pendingFrameSize() const
{
    if (bufferedBytes() < 4)
        return 0;
    // Peeks at the header at m_read without taking it, so the same frame can be asked about again.
    return qFromBigEndian<quint32>(m_buffer.constData() + m_read);
}

void FrameReader::append(const QByteArray& bytes)
{
    // Taken bytes are dropped only here, so bytes parsed in place by next() stay valid until more
    // arrive.
    if (m_read > 0) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    if (m_buffer.isEmpty())
        m_buffer = bytes; // shared, not copied
    else
        m_buffer.append(bytes);
}

qint64 FrameReader::announcedFrameSize()
{
    if (hasError() || bufferedBytes() < 4)
        return -1;
    const qint64 size = pendingFrameSize();
    // Setting m_error makes hasError() true, and then the check above refuses every later frame as
    // well.
    if (size > m_maxFrame) {
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(size).arg(m_maxFrame);
        return -1;
    }
    return size;
}

qint64 FrameReader::frontFrameSize()
{
    const qint64 size = announcedFrameSize();
    // A frame is whole only once its header and all its bytes are buffered. For example, size 100
    // with 50 bytes buffered after the header gives -1.
    return size < 0 || bufferedBytes() < 4 + size ? -1 : size;
}

qint64 FrameReader::takeIncompleteFrame(char* dst)
{
    // Here the reader holds only the front frame's bytes, and only part of them. The header is not
    // copied, and the reader is left empty.
    const qint64 held = bufferedBytes() - 4;
    Q_ASSERT(held >= 0 && held < pendingFrameSize());
    memcpy(dst, m_buffer.constData() + m_read + 4, size_t(held));
    m_buffer.clear();
    m_read = 0;
    return held;
}

bool FrameReader::nextBytes(QByteArray* payload)
{
    const qint64 size = frontFrameSize();
    if (size < 0)
        return false;
    *payload = QByteArray(m_buffer.constData() + m_read + 4, size);
    m_read += 4 + size;
    return true;
}

bool FrameReader::next(QCborMap* message)
{
    const qint64 size = frontFrameSize();
    if (size < 0)
        return false;
    QCborParserError parseError;
    // Parsed where it lies; the taken bytes go when the next bytes arrive.
    const QCborValue value = QCborValue::fromCbor(m_buffer.constData() + m_read + 4, size, &parseError);
    // The frame is taken even when it is malformed, and the error set below stops further reading.
    m_read += 4 + size;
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
