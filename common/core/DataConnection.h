#pragma once
#include "common/core/RowSet.h"
#include "common/core/RowStore.h"

#include <QCborArray>
#include <QCborValue>
#include <QObject>
#include <QString>

#include <functional>

namespace qxd {

// Where a data set's statements run: the application server over the network
// (RemoteConnection), or a database opened in this process (EngineConnection,
// for a host program with a database of its own). Errors come back as false
// with errorString() set.
class DataConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool open(const QString& provider, const QString& sql, RowSet& rows) = 0;
    // The same rows kept the way RowStore keeps them. A connection that gets a
    // large result in parts calls `arrived` after each part that came ahead
    // of the end (the rows so far are in `rows` then). When it returns false,
    // the server is asked for no more rows: a reading statement ends early, the
    // open succeeds with the rows that came, and *stopped says whether it ended early.
    virtual bool openStore(const QString& provider, const QString& sql, RowStore& rows,
        const std::function<bool()>& arrived = {}, bool* stopped = nullptr)
    {
        Q_UNUSED(arrived)
        if (stopped)
            *stopped = false;
        RowSet set;
        if (!open(provider, sql, set))
            return false;
        rows.assign(std::move(set));
        return true;
    }
    virtual bool exec(const QString& provider, const QString& sql, qint64* affected = nullptr) = 0;
    // A method of the server object ("Sting", "GetTime", "NextBillNo", ...).
    virtual bool call(const QString& method, const QCborArray& args = {}, QCborValue* result = nullptr) = 0;
    virtual QString errorString() const = 0;

    // Inside a transaction: from holdWrites() on, a statement without rows
    // (exec without `affected`) and a call without `result` may wait and go
    // to the server together with the next request that needs an answer, in
    // one batch that stops at its first failure, so that a transaction's
    // writes cost one round trip. A held write that fails fails that request
    // and every later one until endHeldWrites(), which also forgets what was
    // not sent (the transaction is then rolled back). A connection that runs
    // everything at once ignores both.
    virtual void holdWrites() { }
    virtual void endHeldWrites() { }
    // A statement whose failure is not worth failing the work around it (a
    // log row): held like the others, and its failure is dropped.
    virtual void execOptional(const QString& provider, const QString& sql) { exec(provider, sql); }
    // True once the connection is broken for good (never for a local database).
    virtual bool connectionLost() const { return false; }
};

} // namespace qxd
