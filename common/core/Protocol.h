#pragma once
#include <QByteArray>
#include <QCborMap>
#include <QString>

// The wire protocol between clients and the server object.
//
// A frame is a 4-byte big-endian length followed by that many bytes of one CBOR
// map. The client opens with a hello naming the protocol version and the program
// identifier; then each request gets exactly one response, in order, except
// that a large result sends its rows ahead in parts before its response.
//
//   hello     {type:"hello", version, program}        -> {ok:true, version} | {ok:false, error}
//   open      {id, op:"open", provider, sql}          -> {id, ok:true, rows:<RowSet>}
//             a large result: {id, ok:true, more:true, part:<rows>, partRows} ... then
//             {id, ok:true, columns:<columns>, part:<rows>, partRows} (RowSetEncoder::join)
//   exec      {id, op:"exec", provider, sql}          -> {id, ok:true, affected}
//   call      {id, op:"call", method, args:[...]}     -> {id, ok:true, result}
//   stop      {id, op:"stop"} while the large result `id` arrives: no answer of
//             its own; a reading statement ends early and its last part says
//             stopped:true (a stop for a result that has ended is ignored)
//   batch     {id, op:"batch", steps:[{op:"exec",...} | {op:"call",...}, ...]}
//             runs the steps in order and stops at the first failure (a step
//             with optional:true may fail and the rest still run)
//                                                     -> {id, ok:true, results:[{ok, affected | result},
//                                                     ...]}
//                                                      | {id, ok:false, error, step:<index of the failed
//                                                      step>}
//   any failure                                       -> {id, ok:false, error:"<server's message>"}
namespace qxd::protocol {

constexpr int kVersion
    = 4; // 2: login on the server, results in parts; 3: a result can be stopped; 4: batches
// Most steps one batch may carry.
constexpr int kMaxBatchSteps = 1000;
inline QString programId()
{
    return QStringLiteral("QXD_ZIDE_Ser.ZIDE_FWQ");
}

// Largest frame the server accepts from a client, and a client from the server
// (result sets of whole tables are large).
constexpr qint64 kMaxRequestFrame = 16 * 1024 * 1024;
// Before its login a connection sends only the hello, the list and the login.
constexpr qint64 kMaxFrameBeforeLogin = 64 * 1024;
constexpr qint64 kMaxResponseFrame = 1024LL * 1024 * 1024;

QByteArray encodeFrame(const QCborMap& message);

// Collects bytes from a stream and cuts them into messages.
class FrameReader {
public:
    explicit FrameReader(qint64 maxFrame)
        : m_maxFrame(maxFrame)
    {
    }
    void append(const QByteArray& bytes);
    // The largest frame accepted from now on (a connection allows small ones
    // only until it has logged in).
    void setMaxFrame(qint64 maxFrame) { m_maxFrame = maxFrame; }
    // Takes the next whole message into *message. Returns false when no whole
    // frame is there yet, or on a protocol error (then hasError() is true).
    bool next(QCborMap* message);
    // The same, the message's CBOR bytes as they came (for messages that are
    // read in place, like the parts of a large result).
    bool nextBytes(QByteArray* payload);
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qint64 bufferedBytes() const { return m_buffer.size() - m_read; }
    // For a frame read on elsewhere (straight into its own bytes): moves what
    // has come of the frame in front, after its length, to dst and empties the
    // reader. Only while that frame is incomplete, so all that is held is its.
    qint64 takeIncompleteFrame(char* dst);
    // Length of the frame being received (0 before its header has arrived).
    qint64 pendingFrameSize() const;
    // The same once its length has come and is within the limit; -1 before,
    // or when it is over the limit (then hasError() is true).
    qint64 announcedFrameSize();

private:
    qint64 frontFrameSize(); // of the whole frame in front; -1 while it is incomplete or refused
    QByteArray m_buffer; // bytes before m_read are taken
    qsizetype m_read = 0;
    qint64 m_maxFrame;
    QString m_error;
};

// Messages built in one place.
QCborMap helloMessage();
QCborMap errorResponse(qint64 id, const QString& message);

} // namespace qxd::protocol
