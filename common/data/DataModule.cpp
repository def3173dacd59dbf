/*
 * Holds the program's shared data sets and a socket connection, built together in the constructor
 * and published through the global frmDataModule. Four of the data sets are bound to a provider
 * name and to the current connection, and useConnection moves all four to another connection,
 * falling back to the socket connection on null. callServer and its text and boolean forms run a
 * named server method and throw when the call fails.
 */
#include "common/data/DataModule.h"

#include "common/data/DataErrors.h"

namespace qxd {

TfrmDataModule* frmDataModule = nullptr;

TfrmDataModule::TfrmDataModule(QObject* parent)
    : QObject(parent)
    , ADODataSetComm(new ClientDataSet(QStringLiteral("ADODataSetComm"), this))
    , SocketConnection1(new RemoteConnection(this))
    , ADOQryScan(new ClientDataSet(QStringLiteral("ADOQryScan"), this))
    , ADOQryComm2(new ClientDataSet(QStringLiteral("ADOQryComm2"), this))
    , ADOQryComm(new ClientDataSet(QStringLiteral("ADOQryComm"), this))
    , ClientDataSetLogFile(new ClientDataSet(QStringLiteral("ClientDataSetLogFile"), this))
    , m_connection(SocketConnection1)
{
    setObjectName(QStringLiteral("frmDataModule"));
    SocketConnection1->setObjectName(QStringLiteral("SocketConnection1"));
    attach(ADOQryScan, QStringLiteral("DataSetProvider1"));
    attach(ADOQryComm2, QStringLiteral("DataSetProvider1"));
    attach(ADOQryComm, QStringLiteral("DataSetProvider1"));
    attach(ClientDataSetLogFile, QStringLiteral("DataSetProviderLogFile"));
    frmDataModule = this;
}

TfrmDataModule::~TfrmDataModule()
{
    // The global is cleared only while it still points here, so destroying an older module does
    // not unpublish a newer one.
    if (frmDataModule == this)
        frmDataModule = nullptr;
}

void TfrmDataModule::attach(ClientDataSet* dataSet, const QString& provider)
{
    dataSet->setRemoteServer(m_connection);
    dataSet->setProviderName(provider);
}

void TfrmDataModule::useConnection(DataConnection* connection)
{
    m_connection = connection ? connection : SocketConnection1;
    for (ClientDataSet* dataSet : { ADOQryScan, ADOQryComm2, ADOQryComm, ClientDataSetLogFile })
        dataSet->setRemoteServer(m_connection);
}

QCborValue TfrmDataModule::callServer(const QString& method, const QCborArray& args)
{
    QCborValue result;
    if (!m_connection->call(method, args, &result)) {
        // Checked first, so a lost connection surfaces as ConnectionLostError instead of a plain
        // DataError.
        if (m_connection->connectionLost())
            throw ConnectionLostError(m_connection->errorString());
        throw DataError(m_connection->errorString());
    }
    return result;
}

QString TfrmDataModule::callServerText(const QString& method, const QCborArray& args)
{
    return callServer(method, args).toString();
}

bool TfrmDataModule::callServerBool(const QString& method, const QCborArray& args)
{
    return callServer(method, args).toBool();
}

} // namespace qxd
