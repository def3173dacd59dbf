/*
 * Holds what all connections share, each part behind its own mutex: the program folder, the log
 * database, the connection limits, the workstation list and a count of opens per database file.
 * Every log statement runs through withLogDatabase, which runs them one at a time on one
 * connection and undoes any transaction a statement leaves open. The workstation list records, per
 * name, the owners that added it. retainDatabase and releaseDatabase keep the count that lets
 * changeUnusedDatabase refuse a file still in use.
 */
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
    // Held under the log mutex, so opening cannot overlap a statement running in withLogDatabase.
    QMutexLocker lock(&m_logMutex);
    m_logDatabase.setGuarded(true); // it runs the workstations' log statements
    if (m_logDatabase.open(logDatabasePath(m_programFolder)))
        return true;
    if (error)
        *error = m_logDatabase.errorString();
    return false;
}

bool ServerState::withLogDatabase(const std::function<bool(JetDatabase&)>& statement, QString* error)
{
    QMutexLocker lock(&m_logMutex);
    // error must not be null: it is cleared and may be written on every path.
    error->clear();
    if (!m_logDatabase.isOpen()) {
        *error = QStringLiteral("操作日志数据库没有打开（%1）").arg(logDatabasePath(m_programFolder));
        return false;
    }
    const bool done = statement(m_logDatabase);
    // The log connection serves every workstation: a transaction one of them
    // begins would hold or undo the others' log rows, so none is left open.
    if (m_logDatabase.rollBackStrayTransaction()) {
        *error = QStringLiteral("操作日志的每条语句各自提交，不能在其中开始事务");
        return false;
    }
    // A failed statement that already wrote its own error keeps that text; otherwise the
    // database's error text is used.
    if (done)
        return true;
    if (error->isEmpty())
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

bool ServerState::deleteLogDays(const QString& from, const QString& to, qint64* affected, QString* error)
{
    return withLogDatabase(
        [&](JetDatabase& db) {
            // The server's own statement: the guard refuses deletes to workstations.
            db.setGuarded(false);
            // The guard is off only for this call and back on before withLogDatabase releases the
            // log mutex, so no workstation statement runs unguarded.
            const bool done = deleteLogRows(db, from, to, affected, error);
            db.setGuarded(true);
            return done;
        },
        error);
}

void ServerState::setConnectionLimits(const ConnectionLimits& limits)
{
    // The limits are copied whole under their own mutex, so a reader never sees half of a new set.
    QMutexLocker lock(&m_limitsMutex);
    m_connectionLimits = limits;
}

ConnectionLimits ServerState::connectionLimits() const
{
    QMutexLocker lock(&m_limitsMutex);
    return m_connectionLimits;
}

QString ServerState::clientCountText(qsizetype count)
{
    return QStringLiteral("连接客户机数：%1 台").arg(count);
}

bool ServerState::updateClientList(const QString& name, const QString& inOut, const void* owner)
{
    QMutexLocker lock(&m_clientsMutex);
    if (inOut == QLatin1String("In")) {
        // A non-null owner adding a name it does not yet hold is refused once it holds
        // kMaxNamesPerOwner names. Re-adding a name it already holds, or adding with a null owner,
        // is not limited.
        if (owner && !m_clientOwners.value(name).contains(owner)) {
            int listed = 0;
            for (const auto& owners : std::as_const(m_clientOwners))
                listed += owners.contains(owner) ? 1 : 0;
            if (listed >= kMaxNamesPerOwner)
                return false;
        }
        // The owner is recorded even when the name is already listed, so the name stays until
        // every owner that added it is forgotten.
        m_clientOwners[name].insert(owner);
        // Each name once; the earlier entry stays.
        if (!m_clients.contains(name)) {
            m_clients.append(name);
            Q_EMIT clientListEdited(QStringLiteral("工作站加入：%1").arg(name));
        }
    } else if (inOut == QLatin1String("Out")) {
        // "Out" removes the name together with all its owners, whoever they are.
        m_clientOwners.remove(name);
        if (m_clients.removeOne(name))
            Q_EMIT clientListEdited(QStringLiteral("工作站退出：%1").arg(name));
    }
    // Sent on every call, even when nothing changed or inOut was neither "In" nor "Out".
    Q_EMIT clientListChanged(m_clients, clientCountText(m_clients.size()));
    return true;
}

void ServerState::forgetClientsOf(const void* owner)
{
    QMutexLocker lock(&m_clientsMutex);
    bool changed = false;
    for (auto it = m_clientOwners.begin(); it != m_clientOwners.end();) {
        // remove returns false when the owner was not in this name's set; a name is dropped only
        // when this owner was its last.
        if (!it->remove(owner) || !it->isEmpty()) {
            ++it;
            continue;
        }
        // The key is used before erase, because erase moves the iterator on.
        m_clients.removeOne(it.key());
        Q_EMIT clientListEdited(QStringLiteral("工作站连接已断开，移出列表：%1").arg(it.key()));
        it = m_clientOwners.erase(it);
        changed = true;
    }
    if (changed)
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
    // operator[] starts a new path at zero, so the first retain gives 1.
    ++m_openFiles[path];
}

void ServerState::releaseDatabase(const QString& path)
{
    QMutexLocker lock(&m_filesMutex);
    const auto it = m_openFiles.find(path);
    if (it == m_openFiles.end())
        return;
    // A release without a matching retain is ignored, and an entry leaves at zero, so m_openFiles
    // holds only files that are open.
    if (--it.value() <= 0)
        m_openFiles.erase(it);
}

bool ServerState::changeUnusedDatabase(
    const QString& path, const std::function<bool(QString*)>& change, QString* error)
{
    QMutexLocker lock(&m_filesMutex);
    // The check and the change run under the same mutex, so no retain can come in between them.
    if (m_openFiles.value(path) > 0) {
        *error = QStringLiteral("数据库文件 %1 正在使用中（%2 个连接），不能改动")
                     .arg(path)
                     .arg(m_openFiles.value(path));
        return false;
    }
    return change(error);
}

} // namespace qxd
