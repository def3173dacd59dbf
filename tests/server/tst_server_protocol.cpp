// Bad traffic on one connection: that connection is closed and the reason
// logged, while the server goes on serving everybody else.
#include "tests/server/ServerTestHelpers.h"

#include "common/core/SqlQuote.h"
#include "server/core/ServerState.h"

#include <QtEndian>

using qxd::RemoteConnection;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::RawClient;

namespace {
// Builds the 4-byte big-endian length prefix that comes before a frame body, so a row can announce
// any size whatever bytes follow; header(100) gives 00 00 00 64.
QByteArray header(quint32 size)
{
    // Leaving the bytes uninitialized is harmless because qToBigEndian writes all four.
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(size, bytes.data());
    return bytes;
}

// Starts from the regular hello, so only the version and program fields differ from a hello the
// server accepts.
QByteArray helloFrame(int version, const QString& program)
{
    QCborMap hello = qxd::protocol::helloMessage();
    hello.insert(QStringLiteral("version"), version);
    hello.insert(QStringLiteral("program"), program);
    return qxd::protocol::encodeFrame(hello);
}
} // namespace

class TestServerProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void badTrafficClosesThatConnectionOnly_data();
    void badTrafficClosesThatConnectionOnly();

private:
    // One server serves every data row, so each row also shows that the rows before it left the
    // server running.
    qxd::TestServer m_server;
};

void TestServerProtocol::initTestCase()
{
    // Stops every test function if the server could not start, and shows its error text.
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

void TestServerProtocol::badTrafficClosesThatConnectionOnly_data()
{
    const QByteArray hello = qxd::protocol::encodeFrame(qxd::protocol::helloMessage());
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("clientCloses"); // the client hangs up after sending
    QTest::addColumn<bool>("refusalAnswer"); // the server answers with an error first
    QTest::addColumn<QString>("logged"); // part of the reason the server logs
    // A plain HTTP request with no hello: its first four bytes, read as a length, are expected to
    // exceed the frame size limit.
    QTest::newRow("garbage bytes") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false << false
                                   << "limit";
    // A valid hello, then a 5-byte frame whose body is not expected to decode; the log must say
    // "malformed".
    QTest::newRow("garbage frame after hello")
        << hello + header(5) + QByteArray("\xff\x00\xfe\x01\x02", 5) << false << false << "malformed";
    // Keeps the length prefix that encodeFrame wrote for an empty map and replaces the body with
    // the single byte 0x80, which CBOR reads as an empty array, not a map.
    QTest::newRow("frame not a map") << hello + qxd::protocol::encodeFrame(QCborMap()).left(4)
            + QByteArray("\x80", 1) << false
                                     << false << "map";
    // The header announces 100 bytes but only 10 follow before the client hangs up, so the log is
    // expected to name the announced 100.
    QTest::newRow("truncated frame then close")
        << hello + header(100) + QByteArray(10, 'x') << true << false << "100";
    // 0x7fffffff announces nearly 2 GiB; the server must refuse on the header alone, with no body
    // sent.
    QTest::newRow("oversized frame header") << hello + header(0x7fffffff) << false << false << "limit";
    // A well-formed request sent before any hello: the server answers with an error before it
    // closes, and both that answer and the log must contain the handshake text.
    QTest::newRow("request before hello")
        << qxd::protocol::encodeFrame(QCborMap { { QStringLiteral("op"), QStringLiteral("call") } }) << false
        << true << "握手";
    QTest::newRow("other protocol version")
        << helloFrame(99, qxd::protocol::programId()) << false << true << "99";
}

void TestServerProtocol::badTrafficClosesThatConnectionOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, clientCloses);
    QFETCH(bool, refusalAnswer);
    QFETCH(QString, logged);

    // Collects each error the server state emits; the connection is tied to the local context, so
    // it goes away when this row ends and rows do not pile up handlers.
    QStringList errors;
    QObject context;
    connect(m_server.state(), &qxd::ServerState::error, &context,
        [&](const QString& text) { errors.append(text); });
    // A client that is in the middle of its own work when the bad one arrives.
    RemoteConnection bystander;
    QXD_VERIFY_OK(connectClient(m_server, bystander), bystander);
    // The bystander holds an open transaction with a row named after the data tag while the bad
    // client arrives, so each row checks its own row.
    QXD_VERIFY_OK(bystander.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), bystander);
    QXD_VERIFY_OK(bystander.exec(QStringLiteral("DataSetProvider1"),
                      QStringLiteral("insert into DH(tableName, dh) values(%1, '1')")
                          .arg(qxd::sqlQuote(QString::fromUtf8(QTest::currentDataTag())))),
        bystander);

    RawClient bad;
    QVERIFY(bad.connectTo(m_server));
    bad.send(bytes);
    // In refusal rows the error answer must arrive before the close, and its text must carry the
    // same fragment expected in the log.
    if (refusalAnswer) {
        QCborMap answer;
        QVERIFY(bad.read(&answer));
        QCOMPARE(answer.value(QStringLiteral("ok")), QCborValue(false));
        QVERIFY2(answer.value(QStringLiteral("error")).toString().contains(logged),
            qPrintable(answer.value(QStringLiteral("error")).toString()));
    }
    // When the client hangs up itself there is no server close to wait for.
    if (clientCloses)
        bad.socket.disconnectFromHost();
    else
        QVERIFY(bad.closedByServer());
    // The error signal can come after the close, so this polls until the newest error holds the
    // expected fragment.
    QTRY_VERIFY2(!errors.isEmpty() && errors.last().contains(logged), qPrintable(errors.join(u'\n')));

    // Committing after the bad connection is gone shows the bystander's session and transaction
    // survived; a new client must then find exactly one row for this tag.
    QXD_VERIFY_OK(bystander.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }), bystander);
    RemoteConnection newcomer;
    QXD_VERIFY_OK(connectClient(m_server, newcomer), newcomer);
    QCOMPARE(countOf(newcomer, QStringLiteral("DataSetProvider1"),
                 QStringLiteral("select count(*) from DH where tableName = %1")
                     .arg(qxd::sqlQuote(QString::fromUtf8(QTest::currentDataTag())))),
        1);
}

QTEST_GUILESS_MAIN(TestServerProtocol)
#include "tst_server_protocol.moc"
