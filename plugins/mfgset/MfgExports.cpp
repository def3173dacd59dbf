// The eight exports of libmfgset.so (see common/kit/PluginLibrary.h for the
// contract): each takes the host's data module and login values, creates its
// form, reads its data and returns it; the host shows and deletes it.
#include "plugins/common/PluginHost.h"
#include "plugins/mfgset/CommFunc.h"
#include "plugins/mfgset/manu_TypeTable.h"
#include "plugins/mfgset/manu_gongyiluicheng.h"
#include "plugins/mfgset/tech_BOM.h"
#include "plugins/mfgset/tech_product.h"

#include <QApplication>

using namespace qxd;
using namespace qxd::mfgset;

namespace {

// Unloading the library empties what it took from the host.
struct ReleaseOnUnload {
    ~ReleaseOnUnload()
    {
        releaseMfgLogin();
        releaseHost();
    }
};

bool takeHost(QApplication* application, TfrmDataModule** dataModule, const char* userName,
    const char* employeeCode, const QStringList* list)
{
    // Made on the first call, so it goes before the values it empties, which
    // the library made when it was loaded (a library still loaded when the
    // host ends would otherwise empty values already gone).
    static ReleaseOnUnload releaseOnUnload;
    if (!takeHostDataModule(application, dataModule))
        return false;
    MfgUserName = QString::fromUtf8(userName ? userName : "");
    MfgEmployeeCode = QString::fromUtf8(employeeCode ? employeeCode : "");
    MfgListItem0 = list ? list->value(0) : QString();
    MfgListItem1 = list ? list->value(1) : QString();
    return true;
}

template <class Form> QDialog* created(Form* form)
{
    if (form->load())
        return form;
    delete form;
    return nullptr;
}

TfrmManuTypeTable* frmmanu_jhlxwh = nullptr;
TfrmManuTypeTable* frmmanu_jtsbwh = nullptr;
TfrmManuTypeTable* frmmanu_xqlxwh = nullptr;
TfrmManuTypeTable* frmmanu_yclxwh = nullptr;

QDialog* typeTable(TfrmManuTypeTable*& global, const TypeTableConfig& config)
{
    global = new TfrmManuTypeTable(nullptr, config);
    QObject::connect(global, &QObject::destroyed, [&global] { global = nullptr; });
    return created(global);
}

} // namespace

#define QXD_MFG_EXPORT(name)                                                                                 \
    extern "C" Q_DECL_EXPORT QDialog* name(QApplication* application, TfrmDataModule** dataModule,           \
        const char* userName, const char* employeeCode, const QStringList* list)

QXD_MFG_EXPORT(Show_Product)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return created(new TfrmTech_Product(nullptr));
}

QXD_MFG_EXPORT(Show_Material)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return created(new TfrmTech_Material(nullptr));
}

QXD_MFG_EXPORT(Show_BOM)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return created(new TfrmTech_BOM(nullptr));
}

QXD_MFG_EXPORT(Show_gongyiluicheng)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return created(new TFrmmanu_gongyiluicheng(nullptr));
}

QXD_MFG_EXPORT(Show_jhlxwh)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return typeTable(frmmanu_jhlxwh, TypeTableConfig::jhlxwh());
}

QXD_MFG_EXPORT(Show_jtsbwh)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return typeTable(frmmanu_jtsbwh, TypeTableConfig::jtsbwh());
}

QXD_MFG_EXPORT(Show_xqlxwh)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return typeTable(frmmanu_xqlxwh, TypeTableConfig::xqlxwh());
}

QXD_MFG_EXPORT(Show_yclxwh)
{
    if (!takeHost(application, dataModule, userName, employeeCode, list))
        return nullptr;
    return typeTable(frmmanu_yclxwh, TypeTableConfig::yclxwh());
}
