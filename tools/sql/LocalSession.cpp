/*
 * Runs qxd-sql's SQL straight on the engine databases of a program folder, without a server.
 * database() maps a provider name to one of three JetDatabase members and its path, and opens that
 * member on first use; it stays open for later open() and exec() calls. selectAccountSet opens the
 * account-set member itself, so later DataSetProvider1 queries use the chosen account set.
 */
#include "tools/sql/LocalSession.h"

#include "common/core/ProgramFolder.h"
#include "server/engine/DataFolder.h"

LocalSession::LocalSession(const QString& programFolder, bool mfg)
    : m_folder(programFolder)
    , m_mfg(mfg)
{
}

bool LocalSession::selectAccountSet(const QString& number)
{
    const QString n = qxd::normalizedAccountSetNumber(number);
    if (n.isEmpty()) {
        m_error = QStringLiteral("帐套号 '%1' 无效").arg(number);
        return false;
    }
    if (!m_accountSet.open(qxd::accountSetPath(m_folder, n))) {
        m_error = m_accountSet.errorString();
        return false;
    }
    return true;
}

qxd::JetDatabase* LocalSession::database(const QString& provider)
{
    qxd::JetDatabase* db = nullptr;
    QString path;
    // With mfg the provider name is never looked at: every name, even an unknown one, runs on
    // m_base opened at the mfg database path.
    if (m_mfg) {
        db = &m_base;
        path = qxd::mfgDatabasePath(m_folder);
    } else if (provider == QLatin1String("DataSetProvider1")) {
        db = &m_accountSet;
        path = qxd::accountSetPath(m_folder, QStringLiteral("0"));
    } else if (provider == QLatin1String("DataSetProviderLogFile")) {
        db = &m_log;
        path = qxd::logDatabasePath(m_folder);
    } else if (provider == QLatin1String("DataSetProviderBase")) {
        db = &m_base;
        path = qxd::accountSetPath(m_folder, QStringLiteral("0"));
    } else {
        m_error = QStringLiteral("没有名为 %1 的数据提供者").arg(provider);
        return nullptr;
    }
    // The path is only used while the member is closed, so a database opened earlier keeps being
    // used whatever path this call computed.
    if (!db->isOpen() && !db->open(path)) {
        m_error = db->errorString();
        return nullptr;
    }
    return db;
}

bool LocalSession::open(const QString& provider, const QString& sql, qxd::RowSet& rows)
{
    qxd::JetDatabase* db = database(provider);
    if (!db)
        return false;
    if (!db->query(sql, rows)) {
        m_error = db->errorString();
        return false;
    }
    return true;
}

bool LocalSession::exec(const QString& provider, const QString& sql, qint64& affected)
{
    qxd::JetDatabase* db = database(provider);
    if (!db)
        return false;
    if (!db->execute(sql, &affected)) {
        m_error = db->errorString();
        return false;
    }
    return true;
}

// Local sessions have no server object, so every call fails with a message pointing to --host.
bool LocalSession::call(const QString& method, const QStringList&, QCborValue&)
{
    m_error = QStringLiteral("本地方式不能调用服务器方法 %1，请用 --host").arg(method);
    return false;
}
