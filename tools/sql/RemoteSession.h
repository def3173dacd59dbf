#pragma once
#include "tools/sql/SqlSession.h"

#include "common/net/RemoteConnection.h"

// Talks to a running server through the wire protocol.
class RemoteSession final : public SqlSession {
public:
    bool connectTo(const QString& host, quint16 port);
    bool selectAccountSet(const QString& number) override;
    bool open(const QString& provider, const QString& sql, qxd::RowSet& rows) override;
    bool exec(const QString& provider, const QString& sql, qint64& affected) override;
    bool call(const QString& method, const QStringList& args, QCborValue& result) override;
    QString errorString() const override { return m_connection.errorString(); }

private:
    qxd::RemoteConnection m_connection;
};
