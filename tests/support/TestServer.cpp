/*
 * Builds a fresh installation in a temporary folder, then opens its server state on a worker
 * thread and starts an FwqServer there on a free loopback port. The destructor undoes these steps
 * in reverse order. runOnDatabase() and queryDatabase() bypass the server: they open the
 * installation's database files directly and choose the file by provider name.
 */
#include "tests/support/TestServer.h"

#include "server/core/FwqServer.h"
#include "server/core/ServerState.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "tests/support/TestBackend.h"

#include <QHostAddress>

namespace qxd {

TestServer::TestServer()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    InstallationOptions options;
    options.accountSetName = QStringLiteral("测试帐套");
    options.userName = QStringLiteral("admin");
    options.password = QStringLiteral("530726");
    QString prefix;
    // On PostgreSQL the folder first gets a backend entry with a unique prefix, so that
    // createInstallation() makes its databases on the cluster. On SQLite this step does nothing.
    // Any failure returns with m_port still 0, which isRunning() reports.
    if (!test::prepareInstallationFolder(folder(), &prefix, &m_error)
        || !createInstallation(folder(), options, &m_error))
        return;
    m_thread.setObjectName(QStringLiteral("TestServer"));
    // The thread must already be running before the blocking invocation below. Otherwise
    // BlockingQueuedConnection would wait for an event loop that never runs.
    m_thread.start();
    m_state = new ServerState(folder());
    m_state->moveToThread(&m_thread);
    if (!m_state->openLogDatabase(&m_error))
        return;
    // The listening socket must belong to the server's thread: create it there.
    QMetaObject::invokeMethod(
        m_state,
        [this] {
            m_server = new FwqServer(m_state);
            // Port 0 lets the system choose a free port, and serverPort() reads back the one
            // chosen. A nonzero m_port is all that isRunning() checks.
            if (m_server->listen(QHostAddress::LocalHost, 0))
                m_port = m_server->serverPort();
            else
                m_error = m_server->errorString();
        },
        Qt::BlockingQueuedConnection);
}

TestServer::~TestServer()
{
    if (m_thread.isRunning()) {
        // The server is deleted on its own thread, where its socket lives. Only after that does
        // the thread stop, and the state is deleted here once that thread's event loop has ended.
        QMetaObject::invokeMethod(
            m_state, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_state;
    // This runs even when construction failed. On SQLite the folder has no PostgreSQL backend, so
    // nothing is dropped.
    test::dropInstallation(folder());
}

QString TestServer::folder() const
{
    return m_dir.path() + u'/';
}

namespace {
// The log provider maps to the log database and the base provider to account set "0". Any other
// provider maps to account set `zt`.
QString databasePath(const QString& folder, const QString& zt, const QString& provider)
{
    return provider == QLatin1String("DataSetProviderLogFile") ? logDatabasePath(folder)
        : provider == QLatin1String("DataSetProviderBase")     ? accountSetPath(folder, QStringLiteral("0"))
                                                               : accountSetPath(folder, zt);
}
} // namespace

bool TestServer::runOnDatabase(
    const QString& zt, const QString& sql, QString* error, const QString& provider) const
{
    // A test plants triggers as SQLite writes them: as a schema script, which
    // the PostgreSQL backend rewrites like the delivered ones.
    const QString firstWord = sql.trimmed().section(u' ', 0, 0).toLower();
    // Only the first word decides the path. "CREATE TRIGGER …" and "drop table …" go through
    // executeScript, while insert, update or anything else goes through execute.
    const bool schemaChange = firstWord == QLatin1String("create") || firstWord == QLatin1String("drop");
    JetDatabase database;
    if (database.open(databasePath(folder(), zt, provider))
        && (schemaChange ? database.executeScript(sql) : database.execute(sql)))
        return true;
    *error = database.errorString() + QStringLiteral("（") + sql + QStringLiteral("）");
    return false;
}

bool TestServer::queryDatabase(
    const QString& zt, const QString& sql, RowSet* rows, QString* error, const QString& provider) const
{
    JetDatabase database;
    if (database.open(databasePath(folder(), zt, provider)) && database.query(sql, *rows))
        return true;
    *error = database.errorString() + QStringLiteral("（") + sql + QStringLiteral("）");
    return false;
}

} // namespace qxd
