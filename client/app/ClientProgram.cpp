#include "client/app/ClientProgram.h"

#include "client/app/IpSet.h"
#include "common/core/SingleInstance.h"
#include "client/app/login.h"
#include "client/app/login_c.h"

#include "client/main/ApplicationEvents.h"
#include "client/main/CustomerManagement.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "client/settings/Set_Person.h"
#include "client/settings/set_depart.h"
#include "common/logviewer/JXC_LogFile.h"
#include "client/settings/Set_User.h"
#include "client/settings/set_zt.h"

#include <QApplication>

namespace qxd {

namespace {
// Shows a form modally once it has read its data; a form that could not (and
// said why) is not shown. The form deletes itself when closed.
template <class Form> void showLoadedForm(QWidget* parent, bool (Form::*load)())
{
    auto* form = new Form(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if ((form->*load)())
        form->exec();
    else
        delete form;
}
} // namespace

void registerClientForms(TfrmCustomerManagement* window)
{
    window->setOpener(QStringLiteral("N24"),
        [](QWidget* parent) { showLoadedForm(parent, &TfrmJXC_LogFile::openLog); });
    window->setOpener(QStringLiteral("N17"), [](QWidget* parent) {
        auto* form = new TfrmSet_User(parent);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->exec();
    });
    window->setOpener(QStringLiteral("N26"),
        [](QWidget* parent) { showLoadedForm(parent, &TfrmSet_zt::openAccountSets); });
    window->setOpener(QStringLiteral("N14"), [window](QWidget* parent) {
        auto* dialog = new TfrmLogin_c(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (!dialog->openAccountSets()) {
            delete dialog;
            window->close();  // the base database is out of reach: the program ends
            return;
        }
        if (dialog->exec() == QDialog::Accepted)
            window->showLoginState(false);  // after a switch: this computer's date
    });
    window->setOpener(QStringLiteral("N13"), [](QWidget* parent) {
        TFrmIpSet settings(parent);
        if (settings.exec() == QDialog::Accepted)
            ApplicationEvents::endProgram(0);  // new settings take effect at the next start
    });
    window->setOpener(QStringLiteral("N18"), [](QWidget* parent) { TfrmSet_Depart(parent).exec(); });
    window->setOpener(QStringLiteral("N21"), [](QWidget* parent) { TfrmSet_Person(parent).exec(); });
}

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

    // From here on a lost server connection ends the program after one message.
    QObject::connect(dataModule.SocketConnection1, &RemoteConnection::lost, [] { ApplicationEvents::connectionLost(); });
    auto* mainWindow = new TfrmCustomerManagement;
    registerClientForms(mainWindow);
    mainWindow->showLoginState(true);
    mainWindow->startServices();
    mainWindow->show();
    return QApplication::exec();
}

} // namespace qxd
