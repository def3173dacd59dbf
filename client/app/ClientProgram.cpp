/*
 * Runs client start-up in a fixed order: refuse a second copy, copy the delivered report
 * templates, create the data module, run the login, then create the main window and enter the
 * event loop. The data module lives on this function's stack, so it outlives the event loop
 * started at the end. Every early exit returns 0.
 */
#include "client/app/ClientProgram.h"

#include "client/app/ClientEntries.h"
#include "client/app/IpSet.h"
#include "client/app/login.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SingleInstance.h"

#include "client/main/ApplicationEvents.h"
#include "client/main/CustomerManagement.h"
#include "client/sales/KeHuYuYueTiXing.h"
#include "common/data/DataModule.h"
#include "common/report/ReportFiles.h"
#include "common/ui/Dialogs.h"

#include <QApplication>

namespace qxd {

int runClientProgram()
{
    // A second copy only shows a message and exits with 0.
    SingleInstance instance(QStringLiteral("Qxd_ZIDE"));
    if (!instance.acquire()) {
        Dialogs::information(nullptr, QStringLiteral("程序已经打开在系统状态栏中!"));
        return 0;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Varnok客户关系管理软件"));
    // An installed client keeps its own copies of the delivered templates.
    if (const QString delivered = deliveredFolder(); !delivered.isEmpty()) {
        QString error;
        if (!copyDeliveredTemplates(delivered + QStringLiteral("report"), error))
            Dialogs::warning(nullptr, error);
    }
    TfrmDataModule dataModule;

    {
        TfrmLogin login;
        switch (login.connectToServer()) {
        // Whatever the settings dialog returns, the program ends here, so new settings take effect
        // only at the next start.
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

    // From here on a lost server connection ends the program after one message.
    QObject::connect(
        dataModule.SocketConnection1, &RemoteConnection::lost, [] { ApplicationEvents::connectionLost(); });
    // The window has no parent and is not deleted here; it lives until the event loop returns.
    auto* mainWindow = new TfrmCustomerManagement(clientEntries());
    mainWindow->setDueAppointmentsHandler(showDueAppointments);
    mainWindow->showLoginState(true);
    mainWindow->startServices();
    mainWindow->show();
    return QApplication::exec();
}

} // namespace qxd
