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
    if (frmDataModule == this)
        frmDataModule = nullptr;
}

void TfrmDataModule::attach(ClientDataSet* dataSet, const QString& provider)
{
    dataSet->setRemoteServer(SocketConnection1);
    dataSet->setProviderName(provider);
}

QCborValue TfrmDataModule::callServer(const QString& method, const QCborArray& args)
{
    QCborValue result;
    if (!SocketConnection1->call(method, args, &result)) {
        if (SocketConnection1->connectionLost())
            throw ConnectionLostError(SocketConnection1->errorString());
        throw DataError(SocketConnection1->errorString());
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
