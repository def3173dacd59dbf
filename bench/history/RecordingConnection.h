/*
 * Wraps another DataConnection and forwards every call unchanged to it. Along the way it appends
 * the SQL of each open and openStore made through the provider DataSetProvider1 to a list.
 * takeStatements hands that list back and leaves it empty, so each call yields only what was
 * recorded since the previous one. The wrapped connection is not owned and must outlive the
 * wrapper.
 */
#pragma once
#include "common/core/DataConnection.h"

#include <QStringList>

// Passes a form's requests on to the server and keeps the statements that
// returned rows, so that the benchmark can run the same statements in-process
// as the reference.
class RecordingConnection : public qxd::DataConnection {
public:
    explicit RecordingConnection(qxd::DataConnection* server)
        : m_server(server)
    {
    }

    // Swaps in an empty list, so the caller gets everything recorded since the last take.
    QStringList takeStatements() { return std::exchange(m_statements, {}); }

    bool open(const QString& provider, const QString& sql, qxd::RowSet& rows) override
    {
        // Requests through other providers are passed on but not kept.
        if (provider == QLatin1String("DataSetProvider1"))
            m_statements << sql;
        return m_server->open(provider, sql, rows);
    }
    bool openStore(const QString& provider, const QString& sql, qxd::RowStore& rows,
        const std::function<bool()>& arrived = {}, bool* stopped = nullptr) override
    {
        if (provider == QLatin1String("DataSetProvider1"))
            m_statements << sql;
        return m_server->openStore(provider, sql, rows, arrived, stopped);
    }
    // Writes and remote calls are forwarded without being recorded, so only row-returning
    // statements are replayed.
    bool exec(const QString& provider, const QString& sql, qint64* affected = nullptr) override
    {
        return m_server->exec(provider, sql, affected);
    }
    bool call(const QString& method, const QCborArray& args = {}, QCborValue* result = nullptr) override
    {
        return m_server->call(method, args, result);
    }
    QString errorString() const override { return m_server->errorString(); }
    bool connectionLost() const override { return m_server->connectionLost(); }

private:
    qxd::DataConnection* m_server;
    QStringList m_statements;
};
