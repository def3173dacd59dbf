#include "client/main/PluginCall.h"

#include "common/core/ProgramFolder.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

#include <QApplication>
#include <QDialog>
#include <QLibrary>

#include <memory>

namespace qxd {

namespace {

// The export every plug-in form offers: five pointer-sized arguments, the form returned.
using ShowForm
    = QDialog* (*)(QApplication*, TfrmDataModule**, const QString*, const QString*, const QString*);

QLibrary* servicePlugin()
{
    // Loaded once and kept until the program ends.
    static QLibrary* library = [] {
        auto* lib = new QLibrary(programFolder() + QStringLiteral("libsvcset.so"));
        if (!lib->load()) {
            lib->setFileName(QStringLiteral("svcset"));
            lib->load();
        }
        return lib;
    }();
    return library;
}

} // namespace

void callServicePlugin(QWidget* parent)
{
    QLibrary* library = servicePlugin();
    if (!library->isLoaded())
        return;
    const auto show = reinterpret_cast<ShowForm>(library->resolve("Show_Product"));
    if (!show)
        return;
    std::unique_ptr<QDialog> form(
        show(qApp, &frmDataModule, &LoginUserName, &LoginUserCode, &LocalComputerName));
    if (!form)
        return;
    if (parent)
        form->setParent(parent, form->windowFlags());
    form->exec();
}

} // namespace qxd
