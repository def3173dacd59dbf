#include "plugins/common/PluginHost.h"

#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

#include <QApplication>

namespace qxd {

bool takeHostDataModule(QApplication* application, TfrmDataModule** hostDataModule)
{
    // One application object per process: the library shares the host's.
    if (!application || !hostDataModule || !*hostDataModule)
        return false;
    frmDataModule = *hostDataModule;
    return true;
}

void releaseHost()
{
    frmDataModule = nullptr;
    for (QString* value : { &LoginUserName, &LoginUserCode, &LocalComputerName, &NameInputResult })
        value->clear();
    DialogConfirmed = false;
}

} // namespace qxd
