/*
 * Implements the client side of a request/answer protocol over one blocking QTcpSocket. Each
 * request gets an id and is written as one frame; waitForFrame reads the answer by feeding socket
 * bytes into m_reader until a whole frame is there, and the answer must carry the same id. While
 * m_holding is set, exec and call requests that need no answer are queued in m_held and sent as
 * one "batch" before the next request that needs one. A failed batch is kept in m_heldFailure so
 * later requests fail too. Large query results arrive as parts read by openStore, and no other
 * request may go out meanwhile.
 */
#include "common/net/RemoteConnection.h"

#include "common/core/WireReader.h"

#include <QScopeGuard>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace qxd {

RemoteConnection::RemoteConnection(QObject* parent)
    : DataConnection(parent)
{
}

RemoteConnection::~RemoteConnection()
{
    close();
}

bool RemoteConnection::isConnected() const
{
    // A connection marked lost counts as disconnected even while the socket still reports
    // ConnectedState.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_lost;
}

void RemoteConnection::close()
{
    if (m_socket) {
        // abort drops the link at once without flushing pending writes.
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    // A fresh reader discards any partly buffered frame, so a reconnect starts on a frame
    // boundary.
    m_reader = protocol::FrameReader(protocol::kMaxResponseFrame);
    m_lost = false;
}

bool RemoteConnection::failLost(const QString& reason)
{
    m_error = QStringLiteral("与服务器的连接已断开：%1").arg(reason);
    // Only the first failure aborts the socket and emits lost; later ones just update m_error.
    if (!m_lost) {
        m_lost = true;
        if (m_socket)
            m_socket->abort();
        Q_EMIT lost(m_error);
    }
    return false;
}

bool RemoteConnection::failNoAnswer()
{
    // Whole seconds by integer division: a timeout of 30000 ms reads as 30.
    return failLost(QStringLiteral("服务器在 %1 秒内没有应答").arg(m_replyTimeoutMs / 1000));
}

bool RemoteConnection::connectToServer(
    const QString& host, quint16 port, int timeoutMs, const QString& program)
{
    close();
    m_error.clear();
    m_host = host;
    m_port = port;
    m_socket = new QTcpSocket(this);
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(timeoutMs)) {
        m_error = QStringLiteral("无法连接服务器 %1:%2：%3").arg(host).arg(port).arg(m_socket->errorString());
        close();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QCborMap hello = protocol::helloMessage();
    hello.insert(QStringLiteral("program"), program);
    m_socket->write(protocol::encodeFrame(hello));
    QCborMap answer;
    // failLost has already set m_error and emitted lost; close then resets the socket and m_lost,
    // and the reason is returned to the caller.
    if (!readMessage(&answer)) {
        const QString reason = m_error;
        close();
        m_error = reason;
        return false;
    }
    // The server refuses the hello with ok false and an error text.
    if (!answer.value(QStringLiteral("ok")).toBool()) {
        m_error = answer.value(QStringLiteral("error")).toString();
        close();
        return false;
    }
    return true;
}

bool RemoteConnection::readMessage(QCborMap* message)
{
    return waitForFrame([&] { return m_reader.next(message); });
}

bool RemoteConnection::readBytes(QByteArray* payload)
{
    // The length first; a frame that is all here already is cut out of the reader.
    qint64 size = -1;
    // The frame's size is known once its 4-byte length prefix is buffered; size counts only the
    // payload.
    if (!waitForFrame([&] { return (size = m_reader.announcedFrameSize()) >= 0; }))
        return false;
    // When the whole payload is already buffered, the reader cuts it out with no extra copy.
    if (m_reader.bufferedBytes() - 4 >= size)
        return m_reader.nextBytes(payload);
    // The rest goes from the socket straight into the frame's own bytes: a
    // large result's part is copied once, not through Qt's buffer and the
    // reader's.
    QByteArray bytes(size, Qt::Uninitialized);
    // The part of the payload already in the reader is copied to the front of the buffer, and its
    // length becomes the fill point.
    qint64 filled = m_reader.takeIncompleteFrame(bytes.data());
    // Bytes Qt has already buffered come next; a read error (−1) counts as nothing read.
    filled += qMax<qint64>(0, m_socket->read(bytes.data() + filled, size - filled));
    const int descriptor = int(m_socket->socketDescriptor());
    while (filled < size) {
        // Non-blocking recv on the descriptor reads straight into the frame, bypassing Qt's
        // buffer.
        const ssize_t got = ::recv(descriptor, bytes.data() + filled, size_t(size - filled), MSG_DONTWAIT);
        if (got > 0) {
            filled += got;
            continue;
        }
        // recv returns 0 when the server has shut the connection down.
        if (got == 0)
            return failLost(QStringLiteral("服务器关闭了连接"));
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failLost(QString::fromLocal8Bit(strerror(errno)));
        // When no data is ready yet, this waits up to the reply timeout; an interrupted poll just
        // retries the loop.
        pollfd waitFor { descriptor, POLLIN, 0 };
        const int ready = ::poll(&waitFor, 1, m_replyTimeoutMs);
        if (ready == 0)
            return failNoAnswer();
        if (ready < 0 && errno != EINTR)
            return failLost(QString::fromLocal8Bit(strerror(errno)));
    }
    *payload = std::move(bytes);
    return true;
}

bool RemoteConnection::waitForFrame(const std::function<bool()>& take)
{
    while (true) {
        // Trying the buffer first means frames already received are returned without waiting on
        // the socket.
        if (take())
            return true;
        if (m_reader.hasError())
            return failLost(m_reader.errorString());
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return failLost(m_socket ? m_socket->errorString() : QStringLiteral("未连接"));
        // Bytes Qt already holds are taken without waiting; only an empty buffer waits for more.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(m_replyTimeoutMs)) {
            // A plain timeout on a live socket is reported as no answer; any other wait failure
            // means the link is gone.
            if (m_socket->state() == QAbstractSocket::ConnectedState
                && m_socket->error() == QAbstractSocket::SocketTimeoutError)
                return failNoAnswer();
            return failLost(m_socket->errorString());
        }
        m_reader.append(m_socket->readAll());
    }
}

namespace {
// An "open" or "exec" request: the statement and the provider that runs it.
QCborMap statementMessage(const QString& op, const QString& provider, const QString& sql)
{
    QCborMap message;
    message.insert(QStringLiteral("op"), op);
    message.insert(QStringLiteral("provider"), provider);
    message.insert(QStringLiteral("sql"), sql);
    return message;
}
} // namespace

bool RemoteConnection::request(QCborMap message, QCborMap* response)
{
    m_error.clear();
    // After a held write fails, each request returns that same failure until endHeldWrites clears
    // it.
    if (!m_heldFailure.isEmpty()) {
        m_error = m_heldFailure;
        return false;
    }
    if (m_held.isEmpty())
        return exchange(std::move(message), response);
    // The held writes go first; a request that returns no rows rides along.
    const QString op = message.value(QStringLiteral("op")).toString();
    // A request that needs no rows is added as the batch's last step, and its answer is that
    // step's result.
    if (op == QLatin1String("exec") || op == QLatin1String("call"))
        return sendHeld(&message, response);
    // A query needs its rows, so the batch goes alone first and the query follows only if the
    // batch succeeded.
    return sendHeld(nullptr, nullptr) && exchange(std::move(message), response);
}

void RemoteConnection::hold(QCborMap step)
{
    // A rough size estimate: three bytes per UTF-16 unit plus 64 for the rest of the step, so a
    // 1000-character statement counts 3064; a call step with no sql counts 64.
    m_heldBytes += step.value(QStringLiteral("sql")).toString().size() * 3 + 64;
    m_held.append(std::move(step));
    // A long transaction goes in batches the server accepts.
    if (m_held.size() >= protocol::kMaxBatchSteps || m_heldBytes > protocol::kMaxRequestFrame / 4)
        sendHeld(nullptr, nullptr);
}

bool RemoteConnection::sendHeld(const QCborMap* joined, QCborMap* joinedAnswer)
{
    // The queue is emptied before sending, so a failed batch is never sent again.
    QCborArray steps = std::exchange(m_held, {});
    m_heldBytes = 0;
    const qsizetype heldCount = steps.size();
    if (joined)
        steps.append(*joined);
    QCborMap batch;
    batch.insert(QStringLiteral("op"), QStringLiteral("batch"));
    batch.insert(QStringLiteral("steps"), steps);
    QCborMap answer;
    if (!exchange(std::move(batch), &answer)) {
        // A held write failed (or the batch could not go): every later
        // request of this transaction fails with it, the commit included.
        const QCborValue step = answer.value(QStringLiteral("step"));
        // Step indexes below heldCount are held writes: with 3 held steps and a joined one, a
        // failure at step 3 fails only the joined request, while a failure at 0–2, one with no
        // step index, or a batch with no joined request fails the whole transaction.
        if (!joined || !step.isInteger() || step.toInteger() < heldCount)
            m_heldFailure = m_error;
        return false;
    }
    const QCborArray results = answer.value(QStringLiteral("results")).toArray();
    // One result per step is expected; any other count means the stream is out of step.
    if (results.size() != steps.size())
        return failLost(QStringLiteral("应答与请求不符"));
    if (joined)
        *joinedAnswer = results.last().toMap();
    return true;
}

void RemoteConnection::endHeldWrites()
{
    // Queued writes are dropped without being sent.
    m_holding = false;
    m_held = {};
    m_heldBytes = 0;
    m_heldFailure.clear();
}

void RemoteConnection::execOptional(const QString& provider, const QString& sql)
{
    // While holding, the statement is queued with an optional flag; otherwise it runs as a plain
    // exec whose result is ignored.
    if (m_holding && m_heldFailure.isEmpty()) {
        QCborMap step = statementMessage(QStringLiteral("exec"), provider, sql);
        step.insert(QStringLiteral("optional"), true);
        hold(std::move(step));
        return;
    }
    exec(provider, sql);
}

bool RemoteConnection::exchange(QCborMap message, QCborMap* response)
{
    if (m_lost)
        return failLost(QStringLiteral("连接已断开"));
    // While parts of a large result are arriving, another request's answer would mix with them in
    // the stream.
    if (m_receivingParts) {
        m_error = QStringLiteral("上一个查询的结果还在接收，请稍后再试");
        return false;
    }
    if (!m_socket) {
        m_error = QStringLiteral("没有连接到服务器");
        return false;
    }
    // The server closed the socket while this side was idle.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return failLost(m_socket->errorString());
    // Ids only grow, so a stale answer cannot match a later request.
    const qint64 id = m_nextId++;
    message.insert(QStringLiteral("id"), id);
    // The server drops a connection that sends a larger frame: refuse it here
    // with a message and keep the connection.
    const QByteArray frame = protocol::encodeFrame(message);
    // The 4-byte length prefix is not counted; the sizes in the message are whole MB by integer
    // division.
    if (frame.size() - 4 > protocol::kMaxRequestFrame) {
        m_error = QStringLiteral("请求太大（%1 MB），服务器只接受 %2 MB 以内的请求，请缩小数据")
                      .arg((frame.size() - 4) / (1024 * 1024))
                      .arg(protocol::kMaxRequestFrame / (1024 * 1024));
        return false;
    }
    m_socket->write(frame);
    if (!readMessage(response))
        return false;
    // A mismatched id means the stream is out of step, so the connection is treated as lost.
    if (response->value(QStringLiteral("id")).toInteger() != id)
        return failLost(QStringLiteral("应答与请求不符"));
    // A refused request leaves the connection usable and only sets m_error.
    if (!response->value(QStringLiteral("ok")).toBool()) {
        m_error = response->value(QStringLiteral("error")).toString();
        return false;
    }
    return true;
}

namespace {
// A part of a large result read where it lies in its message's bytes:
// {id, ok, more, part, partRows[, columns]} or {id, ok: false, error}.
struct PartMessage {
    // −1 never matches a real request id, so a part without an id fails the check in openStore.
    qint64 id = -1;
    bool ok = false;
    bool more = false;
    qsizetype partAt = 0;
    qsizetype partSize = 0;
    qint64 partRows = 0;
    QByteArray columns;
    QString error;
    bool stopped = false;
};

bool readPart(const QByteArray& bytes, PartMessage& part)
{
    using namespace wire;
    WireReader reader(bytes);
    quint8 major;
    quint64 pairs;
    // Major type 5 is a CBOR map; capping the pair count by the message's length keeps a bad
    // header from driving a huge loop.
    if (!reader.head(major, pairs) || major != 5 /* map */ || pairs > quint64(bytes.size()))
        return false;
    for (quint64 i = 0; i < pairs; ++i) {
        QString key;
        quint64 value;
        if (!reader.text(key) || !reader.head(major, value))
            return false;
        // Offset of the value's payload just after its head, used for the part, columns and error.
        const qsizetype at = reader.position();
        // Byte and text payloads are stepped over here; unsigned and simple values are carried
        // whole in the head.
        if ((major == Bytes || major == Text) && !reader.skip(value))
            return false;
        if (major == Unsigned && key == QLatin1String("id"))
            part.id = qint64(value);
        else if (major == Unsigned && key == QLatin1String("partRows"))
            part.partRows = qint64(value);
        else if (major == Simple && key == QLatin1String("ok"))
            part.ok = value == 21; // true
        else if (major == Simple && key == QLatin1String("more"))
            part.more = value == 21;
        else if (major == Simple && key == QLatin1String("stopped"))
            part.stopped = value == 21;
        else if (major == Bytes && key == QLatin1String("part")) {
            // Only the offset and length are kept, so the rows stay inside bytes and are never
            // copied out.
            part.partAt = at;
            part.partSize = qsizetype(value);
        } else if (major == Bytes && key == QLatin1String("columns"))
            part.columns = bytes.mid(at, qsizetype(value));
        else if (major == Text && key == QLatin1String("error"))
            part.error = QString::fromUtf8(bytes.constData() + at, qsizetype(value));
        else if (major != Unsigned && major != Negative && major != Simple && major != Bytes && major != Text)
            return false; // nothing nested in a part
    }
    // Bytes left after the last pair make the part malformed.
    return reader.atEnd();
}

} // namespace

bool RemoteConnection::open(const QString& provider, const QString& sql, RowSet& rows)
{
    RowStore store;
    if (!openStore(provider, sql, store))
        return false;
    rows = store.toRowSet();
    return true;
}

bool RemoteConnection::openStore(const QString& provider, const QString& sql, RowStore& rows,
    const std::function<bool()>& arrived, bool* stopped)
{
    // Rows are cleared first, so each failure path leaves them empty.
    rows.clear();
    if (stopped)
        *stopped = false;
    QCborMap response;
    if (!request(statementMessage(QStringLiteral("open"), provider, sql), &response))
        return false;
    const auto damaged = [&] {
        rows.clear();
        return failLost(QStringLiteral("结果集格式错误"));
    };
    // A small result comes whole in its one answer.
    if (!response.value(QStringLiteral("more")).toBool()) {
        if (!rows.assignWire(response.value(QStringLiteral("rows")).toByteArray()))
            return damaged();
        return true;
    }
    // A large result: its rows come in parts, kept as they arrive (the later
    // parts inside their messages' bytes, not copied out). The columns come
    // with the first part as far as they are known before the rows, and
    // settled with the last.
    const qint64 id = response.value(QStringLiteral("id")).toInteger();
    PartMessage part;
    part.more = true;
    part.columns = response.value(QStringLiteral("columns")).toByteArray();
    bool stopSent = false;
    m_receivingParts = true;
    // The guard clears the flag on every return, including each failure.
    const auto received = qScopeGuard([this] { m_receivingParts = false; });
    if (!rows.appendWireRows(response.value(QStringLiteral("part")).toByteArray(),
            response.value(QStringLiteral("partRows")).toInteger()))
        return damaged();
    while (true) {
        // Columns are applied whenever a part carries them, so those of the last part settle the
        // result.
        if (!part.columns.isEmpty()) {
            QList<Column> decoded;
            if (!RowSet::decodeColumns(part.columns, decoded) || !rows.setColumns(std::move(decoded)))
                return damaged();
        }
        if (!part.more)
            break;
        // The arrived callback returning false sends at most one stop; the loop still reads until
        // a part says no more.
        if (arrived && !stopSent && !arrived()) {
            // No answer of its own: the parts already on their way still come,
            // then the last one.
            QCborMap stop;
            stop.insert(QStringLiteral("id"), id);
            stop.insert(QStringLiteral("op"), QStringLiteral("stop"));
            // Written directly, not through exchange, because exchange refuses while parts are
            // arriving and the stop gets no answer of its own.
            m_socket->write(protocol::encodeFrame(stop));
            m_socket->flush();
            stopSent = true;
        }
        QByteArray bytes;
        if (!readBytes(&bytes)) {
            rows.clear();
            return false;
        }
        // Resetting clears fields of the previous part; more defaults to false, so a part without
        // it ends the loop.
        part = {};
        if (!readPart(bytes, part))
            return damaged();
        if (part.id != id) {
            rows.clear();
            return failLost(QStringLiteral("应答与请求不符"));
        }
        if (!part.ok) {
            rows.clear();
            m_error = part.error;
            return false;
        }
        if (!rows.appendWireRows(bytes, part.partAt, part.partSize, part.partRows))
            return damaged();
    }
    // Only the last part says whether the server stopped early.
    if (stopped)
        *stopped = part.stopped;
    return true;
}

bool RemoteConnection::exec(const QString& provider, const QString& sql, qint64* affected)
{
    // Held only when no affected count is wanted, since a held step returns no answer.
    if (m_holding && !affected && m_heldFailure.isEmpty()) {
        hold(statementMessage(QStringLiteral("exec"), provider, sql));
        return true;
    }
    QCborMap response;
    if (!request(statementMessage(QStringLiteral("exec"), provider, sql), &response))
        return false;
    if (affected)
        *affected = response.value(QStringLiteral("affected")).toInteger();
    return true;
}

bool RemoteConnection::call(const QString& method, const QCborArray& args, QCborValue* result)
{
    QCborMap message;
    message.insert(QStringLiteral("op"), QStringLiteral("call"));
    message.insert(QStringLiteral("method"), method);
    message.insert(QStringLiteral("args"), args);
    // A call is held only when no result is wanted, like exec.
    if (m_holding && !result && m_heldFailure.isEmpty()) {
        hold(std::move(message));
        return true;
    }
    QCborMap response;
    if (!request(message, &response))
        return false;
    if (result)
        *result = response.value(QStringLiteral("result"));
    return true;
}

} // namespace qxd
