#pragma once
#include "common/core/RowSet.h"
#include "common/data/DataModule.h"
#include "common/net/RemoteConnection.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>

#include <memory>

namespace qxd {

// A real server and a client program folder (QXD_HOME) whose ServerIP.ini
// names it; the client's data module; an empty login state. A connection of
// its own reads and writes the databases behind the client's back.
class ClientFixture {
public:
    ClientFixture();
    ~ClientFixture();

    bool isReady() const { return m_server && m_server->isRunning() && m_clientFolder.isValid(); }
    TestServer& server() { return *m_server; }
    void stopServer();

    QString clientFolder() const { return m_clientFolder.path() + u'/'; }
    QString iniPath() const { return clientFolder() + QStringLiteral("ServerIP.ini"); }
    void writeIni(const QString& text) const;
    QString iniText() const;
    // ServerIP.ini naming this server by address and port, plus `extra` lines.
    void writeServerIni(const QString& extra = {}) const;

    // Connects the data module as the login form does before its login: GetClient "In".
    bool connectClient();

    // connectClient, then the server's login as user admin (password 530726)
    // on account set 1 and the login state it gives, as after a login.
    bool logInAsAdmin();

    // Both straight on the database file of account set `zt` (or of the
    // provider's database), behind the server's back: a test's setup and checks.
    RowSet read(
        const QString& zt, const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"));
    bool run(
        const QString& zt, const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"));
    // The first cell of `sql` on account set 1 as text; empty when there is no row.
    QString value(const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"));
    // Account set `number` named `name`: a copy of account set 1, listed in ZT,
    // whose DH row 'WHICH' holds its number, so a query tells the databases apart.
    bool addAccountSet(int number, const QString& name);
    // The DH row 'WHICH' as the client's own connection sees it.
    QString clientAccountSetMark();

    QString lastError() const { return m_error; }

private:
    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_clientFolder;
    TfrmDataModule m_dataModule;
    QString m_error;
};

} // namespace qxd
