#include "client/main/PluginCall.h"

#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/PluginLibrary.h"

#include <QApplication>

namespace qxd {

void callServicePlugin(QWidget* parent)
{
    // Loaded once and kept until the program ends: beside the executable, in the
    // program folder, in the installed plug-in folder, then on the library path.
    static PluginLibrary library(pluginCandidates(QStringLiteral("svcset")));
    library.showForm<ServiceFormExport>(parent, "Show_Product", [](ServiceFormExport show) {
        return show(qApp, &frmDataModule, &LoginUserName, &LoginUserCode, &LocalComputerName);
    });
}

} // namespace qxd
