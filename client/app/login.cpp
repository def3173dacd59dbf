/*
 * Runs the login at program start. The constructor writes this machine's host name and the
 * server's computer name and IP from ServerIP.ini into the global login settings, then fills in
 * the remembered login. connectToServer reopens the data module's socket, registers the
 * workstation with GetClient "In" and fills the account-set box. okClicked connects again when the
 * connection has dropped, turns the user away when IsTimeOver is true, and then logs in; on
 * success it takes the login state, remembers it, writes a log row and accepts. Cancel signs the
 * workstation off and rejects.
 */
#include "client/app/login.h"

#include "common/commfunc/CommFunc.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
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
    // connectToServer and both sign-off calls pass this name to the server.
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
    // Closing first makes every call start from a fresh connection, including a retry from
    // okClicked.
    connection.close();
    const QString host = serverHostFor(ServerComputer, ServerIP, LocalComputerName);
    if (!connection.connectToServer(host, serverPort(ServerIni())))
        return StartResult::ServerUnreachable;
    try {
        frmDataModule->callServer(QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("In") });
    } catch (const DataError&) {
        // Closing on a failed registration leaves the connection closed, so the next OK click
        // connects again.
        connection.close();
        return StartResult::ServerUnreachable;
    }

    QList<AccountSetEntry> accountSets;
    QString error;
    if (!listAccountSets(connection, &accountSets, &error)) {
        // A lost connection counts as unreachable; any other failure of the list is blamed on the
        // account-set table.
        if (connection.connectionLost())
            return StartResult::ServerUnreachable;
        Dialogs::information(this, QStringLiteral("数据库中帐套表被损坏!"), QStringLiteral("提示!"));
        return StartResult::AccountSetTableBroken;
    }
    fillAccountSets(accountSets);
    return StartResult::Ready;
}

void TfrmLogin::okClicked()
{
    // The server closes a connection that has not logged in for a long while:
    // connect again, keeping the chosen account set.
    if (!frmDataModule->SocketConnection1->isConnected()) {
        const int chosen = ComboBox2->currentIndex();
        if (connectToServer() != StartResult::Ready) {
            Dialogs::warning(this, QStringLiteral("无法连接服务器，请检查网络后再试"));
            return;
        }
        // The choice is kept only while it is still in the refilled list: with entry 3 chosen and
        // two entries returned, nothing is chosen, and checkInputs then asks for an account set.
        ComboBox2->setCurrentIndex(chosen < ComboBox2->count() ? chosen : -1);
    }
    try {
        // This is checked before the typed values; a true answer rejects the dialog, which ends
        // the program.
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

    // This is set before the attempt, so a failed login still leaves it holding the chosen number.
    LoginAccountSetNo = chosenAccountSetNumber();
    ProviderName = QStringLiteral("DataSetProvider1");
    const LoginAnswer answer = logInTo(LoginAccountSetNo);
    if (answer.status == LoginAnswer::Status::WrongPassword)
        reportWrongPassword();
    // logInTo has already shown every other failure, so the dialog simply stays open for another
    // try.
    if (answer.status != LoginAnswer::Status::LoggedIn)
        return;

    // The state is taken first so that rememberLogin and the log remark see the new account set.
    takeLoginState(answer);
    rememberLogin();
    LogRemark = QStringLiteral("帐套名：") + LoginAccountSet;
    WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("登陆系统"));
    accept();
}

void TfrmLogin::cancelClicked()
{
    try {
        // A sign-off error is ignored.
        frmDataModule->callServer(QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("Out") });
    } catch (const DataError&) {
        // The program ends either way.
    }
    reject();
}

} // namespace qxd
