#include "client/app/login.h"

#include "common/commfunc/CommFunc.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

namespace qxd {

TfrmLogin::TfrmLogin(QWidget* parent)
    : LoginFormBase(QStringLiteral("登陆"), parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    LocalComputerName = QSysInfo::machineHostName();
    const ServerIni ini;
    ServerComputer = ini.value(QStringLiteral("server"), QStringLiteral("computer"));
    ServerIP = ini.value(QStringLiteral("server"), QStringLiteral("IP"));
    showRememberedLogin();
    connect(BtnOK, &QPushButton::clicked, this, &TfrmLogin::okClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmLogin::cancelClicked);
}

TfrmLogin::StartResult TfrmLogin::connectToServer()
{
    RemoteConnection& connection = *frmDataModule->SocketConnection1;
    connection.close();
    const QString host = serverHostFor(ServerComputer, ServerIP, LocalComputerName);
    if (!connection.connectToServer(host, serverPort(ServerIni())))
        return StartResult::ServerUnreachable;
    try {
        frmDataModule->callServer(QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("In") });
        frmDataModule->callServer(QStringLiteral("SetZT"), { QStringLiteral("0") });
    } catch (const DataError&) {
        connection.close();
        return StartResult::ServerUnreachable;
    }

    ClientDataSet& accountSets = *frmDataModule->ADOQryComm;
    try {
        OpenSQLText(accountSets, QStringLiteral("select * FROM ZT"));
        fillAccountSets(accountSets);
    } catch (const DataError&) {
        Dialogs::information(this, QStringLiteral("数据库中帐套表被损坏!"), QStringLiteral("提示!"));
        return StartResult::AccountSetTableBroken;
    }
    return StartResult::Ready;
}

void TfrmLogin::okClicked()
{
    try {
        if (frmDataModule->callServerBool(QStringLiteral("IsTimeOver"))) {
            Dialogs::warning(this, QStringLiteral("服务器即将关闭,请勿进入系统!"));
            reject();
            return;
        }
    } catch (const DataError& error) {
        reportError(error);
        return;
    }
    if (!checkInputs(QStringLiteral("请选择帐套！")))
        return;

    LoginAccountSetNo = chosenAccountSetNumber();
    ProviderName = QStringLiteral("DataSetProvider1");
    if (!selectAccountSet(LoginAccountSetNo)) {
        Dialogs::information(this, QStringLiteral("该帐套无效，缺少数据文件！"));
        return;
    }
    switch (lookUpUser()) {
    case UserLookup::Unreadable:
        Dialogs::information(this, QStringLiteral("数据库文件损坏，请登录其它帐套进行恢复！"));
        return;
    case UserLookup::NotFound:
        reportWrongPassword();
        return;
    case UserLookup::Found:
        break;
    }

    takeLoginState();
    rememberLogin();
    LogRemark = QStringLiteral("帐套名：") + LoginAccountSet;
    WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("登陆系统"));
    accept();
}

void TfrmLogin::cancelClicked()
{
    try {
        frmDataModule->callServer(QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("Out") });
    } catch (const DataError&) {
        // The program ends either way.
    }
    reject();
}

} // namespace qxd
