#include "server/core/ServerState.h"

#include "server/engine/DataFolder.h"

#include <QMutexLocker>

namespace qxd {

ServerState::ServerState(const QString& programFolder, QObject* parent)
    : QObject(parent)
    , m_programFolder(programFolder.endsWith(u'/') ? programFolder : programFolder + u'/')
{
}

ServerState::~ServerState() = default;

bool ServerState::openLogDatabase(QString* error)
{
    QMutexLocker lock(&m_logMutex);
    if (m_logDatabase.open(logDatabasePath(m_programFolder)))
        return true;
    if (error)
        *error = m_logDatabase.errorString();
    return false;
}

bool ServerState::withLogDatabase(const std::function<bool(JetDatabase&)>& statement, QString* error)
{
    QMutexLocker lock(&m_logMutex);
    if (!m_logDatabase.isOpen()) {
        *error = QStringLiteral("操作日志数据库没有打开（%1）").arg(logDatabasePath(m_programFolder));
        return false;
    }
    if (statement(m_logDatabase))
        return true;
    *error = m_logDatabase.errorString();
    return false;
}

bool ServerState::logQuery(const QString& sql, RowSet& rows, QString* error)
{
    return withLogDatabase([&](JetDatabase& db) { return db.query(sql, rows); }, error);
}

bool ServerState::logExecute(const QString& sql, qint64* affected, QString* error)
{
    return withLogDatabase([&](JetDatabase& db) { return db.execute(sql, affected); }, error);
}

QString ServerState::clientCountText(qsizetype count)
{
    return QStringLiteral("连接客户机数：%1 台").arg(count);
}

void ServerState::updateClientList(const QString& name, const QString& inOut)
{
    QMutexLocker lock(&m_clientsMutex);
    if (inOut == QLatin1String("In")) {
        m_clients.append(name);
        // Each name once; the earlier entry stays.
        for (qsizetype i = 0; i < m_clients.size(); ++i)
            for (qsizetype j = m_clients.size() - 1; j > i; --j)
                if (m_clients[j] == m_clients[i])
                    m_clients.removeAt(j);
    } else if (inOut == QLatin1String("Out")) {
        m_clients.removeOne(name);
    }
    Q_EMIT clientListChanged(m_clients, clientCountText(m_clients.size()));
}

QStringList ServerState::clientList() const
{
    QMutexLocker lock(&m_clientsMutex);
    return m_clients;
}

void ServerState::retainDatabase(const QString& path)
{
    QMutexLocker lock(&m_filesMutex);
    ++m_openFiles[path];
}

void ServerState::releaseDatabase(const QString& path)
{
    QMutexLocker lock(&m_filesMutex);
    const auto it = m_openFiles.find(path);
    if (it == m_openFiles.end())
        return;
    if (--it.value() <= 0)
        m_openFiles.erase(it);
}

bool ServerState::changeUnusedDatabase(
    const QString& path, const std::function<bool(QString*)>& change, QString* error)
{
    QMutexLocker lock(&m_filesMutex);
    if (m_openFiles.value(path) > 0) {
        *error = QStringLiteral("数据库文件 %1 正在使用中（%2 个连接），不能改动")
                     .arg(path)
                     .arg(m_openFiles.value(path));
        return false;
    }
    return change(error);
}

} // namespace qxd
