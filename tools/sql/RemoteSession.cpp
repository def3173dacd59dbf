#include "tools/sql/RemoteSession.h"

bool RemoteSession::connectTo(const QString& host, quint16 port)
{
    return m_connection.connectToServer(host, port);
}

bool RemoteSession::selectAccountSet(const QString& number)
{
    return m_connection.call(QStringLiteral("SetZT"), { number });
}

bool RemoteSession::open(const QString& provider, const QString& sql, qxd::RowSet& rows)
{
    return m_connection.open(provider, sql, rows);
}

bool RemoteSession::exec(const QString& provider, const QString& sql, qint64& affected)
{
    return m_connection.exec(provider, sql, &affected);
}

bool RemoteSession::call(const QString& method, const QStringList& args, QCborValue& result)
{
    QCborArray cborArgs;
    for (const QString& a : args)
        cborArgs.append(a);
    return m_connection.call(method, cborArgs, &result);
}
