#pragma once
#include "common/data/ClientDataSet.h"

#include "common/net/RemoteConnection.h"

#include <QCborArray>
#include <QObject>

namespace qxd {

// The client's one data module: the connection to this client's server object
// and the shared data sets, created at program start and kept to the end.
// The data sets are declared in this order; the plug-ins rely on it.
class TfrmDataModule : public QObject {
    Q_OBJECT
public:
    explicit TfrmDataModule(QObject* parent = nullptr);
    ~TfrmDataModule() override;

    ClientDataSet* ADODataSetComm; // not bound to the server
    RemoteConnection* SocketConnection1; // the connection to the server object
    ClientDataSet* ADOQryScan; // browse set of the record cards
    ClientDataSet* ADOQryComm2; // second scratch set
    ClientDataSet* ADOQryComm; // lookups and every insert/update/delete
    ClientDataSet* ClientDataSetLogFile; // the operation log

    // Calls a method of the server object by name; throws DataError with the
    // server's message, ConnectionLostError when the connection broke.
    QCborValue callServer(const QString& method, const QCborArray& args = {});
    QString callServerText(const QString& method, const QCborArray& args = {});
    bool callServerBool(const QString& method, const QCborArray& args = {});

    // A data set of a form, bound to this connection and a provider.
    void attach(ClientDataSet* dataSet, const QString& provider);

    // Where the data sets and server calls run: SocketConnection1 unless a host
    // with a database of its own hands over another connection (the module's
    // data sets follow; the module does not own it).
    void useConnection(DataConnection* connection);
    DataConnection* connection() const { return m_connection; }

private:
    DataConnection* m_connection;
};

// The process-wide instance, set while it exists.
extern TfrmDataModule* frmDataModule;

} // namespace qxd
