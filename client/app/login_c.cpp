/*
 * Switches the user on the connection that is already open. openAccountSets must succeed before
 * the dialog is shown: it lists the account sets and puts the remembered login into the boxes.
 * okClicked checks the input and logs in to the chosen set; on success it takes the new login
 * state, remembers it, writes a "切换用户" log row and accepts. Cancel only rejects, and sends nothing
 * to the server.
 */
#include "client/app/login_c.h"

#include "common/commfunc/CommFunc.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
#include "common/net/RemoteConnection.h"
#include "common/ui/Dialogs.h"

#include <QPushButton>

namespace qxd {

TfrmLogin_c::TfrmLogin_c(QWidget* parent)
    : LoginFormBase(QStringLiteral("切换用户"), parent)
{
    setObjectName(QStringLiteral("frmLogin_c"));
    connect(BtnOK, &QPushButton::clicked, this, &TfrmLogin_c::okClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmLogin_c::reject);
}

bool TfrmLogin_c::openAccountSets()
{
    QList<AccountSetEntry> accountSets;
    QString error;
    if (!listAccountSets(*frmDataModule->SocketConnection1, &accountSets, &error)) {
        Dialogs::information(this, QStringLiteral("数据库连接失败!"), QStringLiteral("提示!"));
        return false;
    }
    fillAccountSets(accountSets);
    showRememberedLogin();
    return true;
}

void TfrmLogin_c::okClicked()
{
    if (!checkInputs(QStringLiteral("请选择帐套名！")))
        return;

    // The server keeps the current login unless the new one succeeds.
    const QString newAccountSetNo = chosenAccountSetNumber();
    const LoginAnswer answer = logInTo(newAccountSetNo);
    if (answer.status == LoginAnswer::Status::WrongPassword)
        reportWrongPassword();
    // Any other failure has already been shown by logInTo; the dialog stays open.
    if (answer.status != LoginAnswer::Status::LoggedIn)
        return;

    takeLoginState(answer);
    rememberLogin();
    LogRemark = QStringLiteral("帐套名：") + LoginAccountSet;
    WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("切换用户"));
    // The number is stored only after success, so a failed switch keeps the previous account set's
    // number.
    LoginAccountSetNo = newAccountSetNo;
    QDialog::accept();
}

} // namespace qxd
