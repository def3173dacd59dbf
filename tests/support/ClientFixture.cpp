/*
 * Builds the client side of a test around a running test server. The constructor gives the client
 * a temporary home folder through QXD_HOME, empties the global login state, puts Dialogs in test
 * mode and writes a ServerIP.ini that names the server. connectClient opens the data module's
 * socket connection and calls GetClient, and logInAsAdmin builds on it to fill the global login
 * variables. read, run and value go through TestServer straight to the databases, not through the
 * client's connection. Every failure leaves its text in m_error for lastError.
 */
#include "tests/support/ClientFixture.h"

#include "server/engine/JetDatabase.h"
#include "server/migrate/InstallationMigration.h"

#include "common/core/SqlQuote.h"
#include "common/data/DataErrors.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
#include "common/ui/Dialogs.h"
#include "server/engine/DataFolder.h"

#include <QFile>
#include <QSysInfo>

namespace qxd {

// m_server is built in the initializer list, so the body's writeServerIni can already ask it for
// host and port.
ClientFixture::ClientFixture()
    : m_server(std::make_unique<TestServer>())
{
    qputenv("QXD_HOME", QFile::encodeName(m_clientFolder.path()));
    // Every global login variable is emptied so that no login state from an earlier test leaks
    // into this one.
    for (QString* value :
        { &LocalComputerName, &ServerComputer, &ServerIP, &LoginUserName, &LoginUserCode, &LoginAccountSet,
            &LoginAccountSetNo, &LoginTicket, &ProviderName, &LogRemark, &NameInputResult })
        value->clear();
    // The host name is what connectClient sends with GetClient.
    LocalComputerName = QSysInfo::machineHostName();
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    // Written last, once the server's address is known.
    writeServerIni();
}

ClientFixture::~ClientFixture()
{
    // Runs before the members are destroyed, so the connection is closed while the server it talks
    // to still exists.
    m_dataModule.SocketConnection1->close();
    qunsetenv("QXD_HOME");
}

void ClientFixture::stopServer()
{
    // Afterwards isReady reports false, and server() must not be used.
    m_server.reset();
}

void ClientFixture::writeIni(const QString& text) const
{
    QFile file(iniPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

QString ClientFixture::iniText() const
{
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void ClientFixture::writeServerIni(const QString& extra) const
{
    writeIni(
        QStringLiteral("[server]\nIP=%1\nport=%2\n").arg(m_server->host()).arg(m_server->port()) + extra);
}

bool ClientFixture::connectClient()
{
    if (!m_dataModule.SocketConnection1->connectToServer(m_server->host(), m_server->port())) {
        m_error = m_dataModule.SocketConnection1->errorString();
        return false;
    }
    try {
        // A DataError from the server becomes m_error; success returns true.
        m_dataModule.callServer(QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("In") });
    } catch (const DataError& error) {
        m_error = error.message();
        return false;
    }
    return true;
}

bool ClientFixture::logInAsAdmin()
{
    if (!connectClient())
        return false;
    const LoginAnswer answer = logIn(*m_dataModule.SocketConnection1, QStringLiteral("1"),
        QStringLiteral("admin"), QStringLiteral("530726"));
    if (answer.status != LoginAnswer::Status::LoggedIn) {
        m_error = QStringLiteral("login as admin refused: %1").arg(answer.message);
        return false;
    }
    // Copies what the answer holds into the globals and fixes set 1 and DataSetProvider1, as after
    // a login.
    LoginUserName = answer.userName;
    LoginUserCode = answer.userCode;
    LoginTicket = answer.ticket;
    LoginAccountSetNo = QStringLiteral("1");
    ProviderName = QStringLiteral("DataSetProvider1");
    return true;
}

RowSet ClientFixture::read(const QString& zt, const QString& sql, const QString& provider)
{
    RowSet rows;
    // A failure is only logged; the caller gets empty rows and can tell this from an empty result
    // only through lastError.
    if (!m_server->queryDatabase(zt, sql, &rows, &m_error, provider))
        qWarning().noquote() << "the test's own read failed:" << m_error;
    return rows;
}

bool ClientFixture::run(const QString& zt, const QString& sql, const QString& provider)
{
    return m_server->runOnDatabase(zt, sql, &m_error, provider);
}

QString ClientFixture::value(const QString& sql, const QString& provider)
{
    const RowSet rows = read(QStringLiteral("1"), sql, provider);
    // Reads account set 1; a missing row or a row with no cells both give an empty string.
    return rows.rows.isEmpty() || rows.rows.first().isEmpty() ? QString()
                                                              : valueText(rows.rows.first().first());
}

bool ClientFixture::addAccountSet(int number, const QString& name)
{
    const QString folder = m_server->folder();
    const QString numberText = QString::number(number);
    // While the server has set 1 open (a plain file copy on SQLite, as before).
    const QString first = accountSetPath(folder, QStringLiteral("1"));
    const QString target = accountSetPath(folder, numberText);
    // Postgres locations are copied through copyAccountDatabase, the others as files.
    if (isPostgresLocation(target) ? !copyAccountDatabase(first, target, &m_error)
                                   : !QFile::copy(first, target)) {
        m_error = QStringLiteral("cannot copy account set 1: ") + m_error;
        return false;
    }
    // Deleting before inserting leaves one 'WHICH' row per database, holding its own number; set 2
    // gets '2'.
    const auto mark = [this](const QString& zt) {
        return run(zt, QStringLiteral("delete from DH where tableName='WHICH'"))
            && run(zt, QStringLiteral("insert into DH(tableName, dh) values('WHICH', %1)").arg(sqlQuote(zt)));
    };
    // ZT is kept in account set "0". The && chain stops at the first failed step, leaving m_error
    // set by that step.
    return run(QStringLiteral("0"),
               QStringLiteral("insert into ZT(ZTBH, ZTMC) values(%1, %2)")
                   .arg(sqlQuote(numberText), sqlQuote(name)))
        && mark(numberText) && mark(QStringLiteral("1"));
}

QString ClientFixture::clientAccountSetMark()
{
    RowSet rows;
    if (!m_dataModule.SocketConnection1->open(QStringLiteral("DataSetProvider1"),
            QStringLiteral("select dh from DH where tableName='WHICH'"), rows)
        || rows.rows.isEmpty())
        return QStringLiteral("<none: %1>").arg(m_dataModule.SocketConnection1->errorString());
    return valueText(rows.rows.first().first());
}

} // namespace qxd
