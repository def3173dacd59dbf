#pragma once
// Small helpers for tests that talk to a TestServer through RemoteConnection.
#include "common/net/RemoteConnection.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/TestServer.h"

#include <QTcpSocket>
#include <QTest>

namespace qxd::test {

// Connects and logs in as admin to an account set ("" logs in to none).
inline bool connectClient(
    const TestServer& server, RemoteConnection& client, const QString& accountSet = QStringLiteral("1"))
{
    if (!client.connectToServer(server.host(), server.port(), 5000))
        return false;
    return accountSet.isEmpty() || logInAsAdmin(client, accountSet);
}

// The number in the first cell of a one-row select, -1 when the select fails.
inline qint64 countOf(RemoteConnection& client, const QString& provider, const QString& sql)
{
    RowSet rows;
    if (!client.open(provider, sql, rows) || rows.rows.isEmpty())
        return -1;
    return rows.rows.first().first().toLongLong();
}

// A transaction word ("BeginTrans", "CommitTrans", "RollbackTrans") of the
// account set. Without `wantAnswer` a connection that holds writes keeps it
// back with them.
inline bool sting(RemoteConnection& client, const char* word, bool wantAnswer = true)
{
    QCborValue answer;
    return client.call(QStringLiteral("Sting"), { QLatin1String(word) }, wantAnswer ? &answer : nullptr);
}

// A client that speaks the frames by hand, to send what RemoteConnection never would.
class RawClient {
public:
    bool connectTo(const TestServer& server)
    {
        socket.connectToHost(server.host(), server.port());
        return socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    void send(const QCborMap& message) { send(protocol::encodeFrame(message)); }
    // The next message from the server, false when none came or the frame was bad.
    bool read(QCborMap* message)
    {
        while (!reader.next(message)) {
            if (reader.hasError() || !socket.waitForReadyRead(5000))
                return false;
            reader.append(socket.readAll());
        }
        return true;
    }
    // True once the server has closed the connection.
    bool closedByServer()
    {
        while (socket.state() == QAbstractSocket::ConnectedState) {
            socket.readAll();
            if (!socket.waitForReadyRead(5000) && socket.state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }

    QTcpSocket socket;
    protocol::FrameReader reader { protocol::kMaxResponseFrame };
};

inline QCborMap request(const char* op, std::initializer_list<std::pair<const char*, QCborValue>> fields)
{
    QCborMap message;
    message.insert(QStringLiteral("op"), QString::fromLatin1(op));
    for (const auto& [key, value] : fields)
        message.insert(QString::fromLatin1(key), value);
    return message;
}

// The admin's login to account set 1 as a raw request.
inline QCborMap loginRequest(qint64 id)
{
    return request(
        "call", { { "id", id }, { "method", "Login" }, { "args", QCborArray { "1", "admin", "530726" } } });
}

// The hello and the admin's login (request id 1), both answered ok.
inline bool logIn(RawClient& client)
{
    client.send(protocol::helloMessage());
    client.send(loginRequest(1));
    QCborMap answer;
    return client.read(&answer) && answer.value(QStringLiteral("ok")).toBool() && client.read(&answer)
        && answer.value(QStringLiteral("ok")).toBool();
}

} // namespace qxd::test

// A step that must succeed; on failure the test shows the server's message.
#define QXD_VERIFY_OK(expression, client) QVERIFY2((expression), qPrintable((client).errorString()))
