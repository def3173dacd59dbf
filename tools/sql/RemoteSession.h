#pragma once
#include "tools/sql/SqlSession.h"

#include "common/net/RemoteConnection.h"

// Talks to a running server through the wire protocol.
class RemoteSession final : public SqlSession {
public:
    bool connectTo(const QString& host, quint16 port);
    bool selectAccountSet(const QString& number) override;
    // Logs in to account set `number`; false with errorString() when refused.
    bool logIn(const QString& number, const QString& user, const QString& password);
    bool open(const QString& provider, const QString& sql, qxd::RowSet& rows) override;
    bool exec(const QString& provider, const QString& sql, qint64& affected) override;
    bool call(const QString& method, const QStringList& args, QCborValue& result) override;
    QString errorString() const override { return m_error.isEmpty() ? m_connection.errorString() : m_error; }

private:
    QString m_error;
    qxd::RemoteConnection m_connection;
};
