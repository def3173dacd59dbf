#include "ClientProgram.h"

#include "IpSet.h"
#include "PlaceholderMainWindow.h"
#include "SingleInstance.h"
#include "login.h"

#include <DataModule.h>
#include <Dialogs.h>

#include <QApplication>

namespace qxd {

int runClientProgram()
{
    SingleInstance instance(QStringLiteral("Qxd_ZIDE"));
    if (!instance.acquire()) {
        Dialogs::information(nullptr, QStringLiteral("程序已经打开在系统状态栏中!"));
        return 0;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Varnok客户关系管理软件"));
    TfrmDataModule dataModule;

    {
        TfrmLogin login;
        switch (login.connectToServer()) {
        case TfrmLogin::StartResult::ServerUnreachable: {
            TFrmIpSet settings;
            settings.exec();
            return 0;
        }
        case TfrmLogin::StartResult::AccountSetTableBroken:
            return 0;
        case TfrmLogin::StartResult::Ready:
            break;
        }
        if (login.exec() != QDialog::Accepted)
            return 0;
    }

    auto* mainWindow = new PlaceholderMainWindow;
    mainWindow->show();
    return QApplication::exec();
}

} // namespace qxd
