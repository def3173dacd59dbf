// The export of libsvcset.so (see common/kit/PluginLibrary.h for the contract).
#include "common/data/LoginState.h"
#include "plugins/common/PluginHost.h"
#include "plugins/svcset/tech_product.h"

#include <QApplication>

namespace {

// Unloading the library empties what it took from the host.
struct ReleaseOnUnload {
    ~ReleaseOnUnload() { qxd::releaseHost(); }
} releaseOnUnload;

} // namespace

extern "C" Q_DECL_EXPORT QDialog* Show_Product(QApplication* application, qxd::TfrmDataModule** dataModule,
    const QString* userName, const QString* userCode, const QString* computerName)
{
    if (!qxd::takeHostDataModule(application, dataModule))
        return nullptr;
    qxd::LoginUserName = userName ? *userName : QString();
    qxd::LoginUserCode = userCode ? *userCode : QString();
    qxd::LocalComputerName = computerName ? *computerName : QString();
    auto* form = new qxd::svcset::TfrmTech_Product(nullptr);
    if (!form->load()) {
        delete form;
        return nullptr;
    }
    return form;
}
