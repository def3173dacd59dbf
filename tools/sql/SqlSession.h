#pragma once
#include "common/core/RowSet.h"

#include <QCborValue>
#include <QStringList>

// What qxd-sql needs from a database session, local or through a server.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual bool selectAccountSet(const QString& number) = 0;
    virtual bool open(const QString& provider, const QString& sql, qxd::RowSet& rows) = 0;
    virtual bool exec(const QString& provider, const QString& sql, qint64& affected) = 0;
    virtual bool call(const QString& method, const QStringList& args, QCborValue& result) = 0;
    virtual QString errorString() const = 0;
};
