#pragma once
#include "common/core/RowSet.h"

#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace qxd {

class FwqServer;
class ServerState;

// A real application server for tests: a temporary program folder made like a
// fresh installation (user "admin", password "530726", account set 1), the
// server state and the listening server on a thread of their own, so that a
// blocking RemoteConnection in the test's thread can talk to it on 127.0.0.1.
// The destructor ends every connection and removes the folder.
//
//     qxd::TestServer server;
//     QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
//     qxd::RemoteConnection c;
//     QVERIFY(c.connectToServer(server.host(), server.port()));
class TestServer {
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    QString errorString() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString folder() const; // the program folder, ending in '/'
    // Thread-safe; its signals reach receivers in other threads queued.
    ServerState* state() const { return m_state; }
    // Lives on the server's thread: call only its thread-safe members
    // (setMaxConnections) from a test.
    FwqServer* server() const { return m_server; }

    // A test's setup straight on a database file of the installation (account
    // set `zt`, or the log or base database for those providers): workstations
    // may not change the books' structure, but tests plant triggers to make a
    // save fail. The server sees the change at once. False with *error.
    bool runOnDatabase(const QString& zt, const QString& sql, QString* error,
        const QString& provider = QStringLiteral("DataSetProvider1")) const;
    // A query the same way, for checks that the server would not answer a
    // workstation (the stored password hashes).
    bool queryDatabase(const QString& zt, const QString& sql, RowSet* rows, QString* error,
        const QString& provider = QStringLiteral("DataSetProvider1")) const;

private:
    QTemporaryDir m_dir;
    QThread m_thread;
    ServerState* m_state = nullptr;
    FwqServer* m_server = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace qxd
