#include "client/main/PluginCall.h"

#include "common/core/ProgramFolder.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/PluginLibrary.h"

#include <QApplication>
#include <QDir>

namespace qxd {

void callServicePlugin(QWidget* parent)
{
    // Loaded once and kept until the program ends: beside the executable, in the
    // program folder, then on the library path.
    static PluginLibrary library({
        QCoreApplication::applicationDirPath() + QStringLiteral("/libsvcset.so"),
        QDir(programFolder()).filePath(QStringLiteral("libsvcset.so")),
        QStringLiteral("svcset"),
    });
    library.showForm<ServiceFormExport>(parent, "Show_Product", [](ServiceFormExport show) {
        return show(qApp, &frmDataModule, &LoginUserName, &LoginUserCode, &LocalComputerName);
    });
}

} // namespace qxd
