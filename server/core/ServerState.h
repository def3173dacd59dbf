#pragma once
#include "server/core/LoginRegistry.h"
#include "server/core/ServerSettings.h"
#include "server/engine/JetDatabase.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>

namespace qxd {

// What every server object shares: the program folder, the list of connected
// workstations, the shut-down flag, the one operation-log connection and which
// database files the server objects hold open. Safe to use from any thread; the
// signals reach receivers on other threads queued, so a window can show them.
class ServerState : public QObject {
    Q_OBJECT
public:
    explicit ServerState(const QString& programFolder, QObject* parent = nullptr);
    ~ServerState() override;

    QString programFolder() const { return m_programFolder; } // ends in '/'

    // Opens data/LogFile.db for every server object. Without it, statements on
    // the log provider fail with a message and the server keeps serving.
    bool openLogDatabase(QString* error);
    // Runs a statement on the log database, serialised among all callers.
    bool logQuery(const QString& sql, RowSet& rows, QString* error);
    bool logExecute(const QString& sql, qint64* affected, QString* error);
    // The one way log rows are deleted: every row of the days from..to
    // (yyyy-mm-dd), as the log viewer's "删除" asks.
    bool deleteLogDays(const QString& from, const QString& to, qint64* affected, QString* error);

    LoginRegistry& logins() { return m_logins; }

    // The connections' limits, set before the server listens.
    void setConnectionLimits(const ConnectionLimits& limits);
    ConnectionLimits connectionLimits() const;

    // From now on every running statement ends at once: the server stops.
    void interruptStatements() { m_interruptStatements.store(true); }
    bool statementsInterrupted() const { return m_interruptStatements.load(); }

    // "In": add the name once; "Out": remove it; any other word only refreshes.
    // `owner` is the server object that asked: when it ends, the names only it
    // added go (a workstation that died without "Out" does not stay listed).
    // False (nothing changed) when the owner has listed kMaxNamesPerOwner names already.
    bool updateClientList(const QString& name, const QString& inOut, const void* owner = nullptr);
    static constexpr int kMaxNamesPerOwner = 8;
    void forgetClientsOf(const void* owner);
    QStringList clientList() const;
    static QString clientCountText(qsizetype count); // "连接客户机数：n 台"

    // True once the operator has confirmed shutting the server down.
    bool isTimeOver() const { return m_timeOver.load(); }
    void setTimeOver(bool over) { m_timeOver.store(over); }

    // Bookkeeping of the database files the server objects hold open, so that a
    // file in use is never replaced or removed underneath its users.
    void retainDatabase(const QString& path);
    void releaseDatabase(const QString& path);
    // Runs `change` while no server object holds `path` open and none can open it;
    // refuses with a message when the file is in use.
    bool changeUnusedDatabase(
        const QString& path, const std::function<bool(QString*)>& change, QString* error);

    // Reports for the server's window or log.
    void reportConnected(const QString& peer) { Q_EMIT clientConnected(peer); }
    void reportDisconnected(const QString& peer) { Q_EMIT clientDisconnected(peer); }
    void reportError(const QString& text) { Q_EMIT error(text); }

Q_SIGNALS:
    void clientListChanged(const QStringList& clients, const QString& countText);
    // Only when a name came or went: "工作站加入：PC-1" and the like, for the log.
    void clientListEdited(const QString& change);
    void clientConnected(const QString& peer);
    void clientDisconnected(const QString& peer);
    void error(const QString& text);

private:
    bool withLogDatabase(const std::function<bool(JetDatabase&)>& statement, QString* error);

    const QString m_programFolder;
    std::atomic<bool> m_timeOver { false };

    // Recursive: the list signal is emitted under it (so that queued receivers see
    // the changes in order) and a direct receiver may read the list again.
    mutable QRecursiveMutex m_clientsMutex;
    QStringList m_clients;
    QHash<QString, QSet<const void*>> m_clientOwners;

    QMutex m_logMutex;
    JetDatabase m_logDatabase;

    LoginRegistry m_logins;
    mutable QMutex m_limitsMutex;
    ConnectionLimits m_connectionLimits;
    std::atomic<bool> m_interruptStatements { false };

    QMutex m_filesMutex;
    QHash<QString, int> m_openFiles; // path -> number of server objects holding it
};

} // namespace qxd
