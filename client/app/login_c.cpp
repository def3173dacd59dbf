#include "client/app/login_c.h"

#include "common/commfunc/CommFunc.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/Dialogs.h"

#include <QPushButton>

namespace qxd {

TfrmLogin_c::TfrmLogin_c(QWidget* parent)
    : LoginFormBase(QStringLiteral("切换用户"), parent)
    , ClientDataSet1(new ClientDataSet(QStringLiteral("ClientDataSet1"), this))
{
    setObjectName(QStringLiteral("frmLogin_c"));
    frmDataModule->attach(ClientDataSet1, QStringLiteral("DataSetProviderBase"));
    connect(BtnOK, &QPushButton::clicked, this, &TfrmLogin_c::okClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmLogin_c::reject);
}

bool TfrmLogin_c::openAccountSets()
{
    try {
        frmDataModule->callServer(QStringLiteral("ConnectBaseZT"));
        OpenSQLText(*ClientDataSet1, QStringLiteral("select * FROM ZT"));
        fillAccountSets(*ClientDataSet1);
    } catch (const DataError&) {
        Dialogs::information(this, QStringLiteral("数据库连接失败!"), QStringLiteral("提示!"));
        return false;
    }
    showRememberedLogin();
    return true;
}

void TfrmLogin_c::okClicked()
{
    if (!checkInputs(QStringLiteral("请选择帐套名！")))
        return;

    const QString newAccountSetNo = chosenAccountSetNumber();
    if (!selectAccountSet(newAccountSetNo)) {
        // A failed open leaves the connection on no database at all.
        Dialogs::information(this, QStringLiteral("该帐套无效，缺少数据文件！"));
        returnToCurrentAccountSet();
        return;
    }
    int users = 0;
    if (lookUpUser(&users) == UserLookup::Unreadable) {
        Dialogs::information(this, QStringLiteral("数据库文件损坏，请登录其它帐套进行恢复！"));
        returnToCurrentAccountSet();
        return;
    }
    if (users != 1) {
        reportWrongPassword();
        returnToCurrentAccountSet();
        return;
    }

    takeLoginState();
    rememberLogin();
    LogRemark = QStringLiteral("帐套名：") + LoginAccountSet;
    WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("切换用户"));
    LoginAccountSetNo = newAccountSetNo;
    releaseBaseDatabase();
    QDialog::accept();
}

void TfrmLogin_c::returnToCurrentAccountSet()
{
    selectAccountSet(LoginAccountSetNo);
}

void TfrmLogin_c::reject()
{
    releaseBaseDatabase();
    QDialog::reject();
}

void TfrmLogin_c::releaseBaseDatabase()
{
    try {
        frmDataModule->callServer(QStringLiteral("FreeBaseZT"));
    } catch (const DataError&) {
        // Nothing holds it any more once the connection is gone.
    }
}

} // namespace qxd
