// mfghost: the manufacturing host on data/mfg.db of its program folder (QXD_HOME).
#include "common/core/ProgramFolder.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "common/ui/InterfaceFont.h"
#include "plugins/mfgset/host/MfgHostWindow.h"
#include "server/engine/DataFolder.h"
#include "server/engine/EngineConnection.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qxd::useChineseInterface();
    const QString path = qxd::mfgDatabasePath(qxd::programFolder());
    qxd::EngineConnection database;
    if (!QFileInfo::exists(path) || !database.openDatabase(path)) {
        qxd::Dialogs::warning(nullptr,
            QStringLiteral("无法打开生产数据库 %1。\n请先运行 qxd-initdb --mfg %2")
                .arg(path, qxd::programFolder()),
            QStringLiteral("提示"));
        return 1;
    }
    qxd::TfrmDataModule dataModule;
    dataModule.useConnection(&database);
    QString userName, employeeCode;
    if (!qxd::askMfgLogin(&userName, &employeeCode))
        return 0;
    qxd::TfrmMfgHost window(userName, employeeCode);
    window.show();
    return app.exec();
}
