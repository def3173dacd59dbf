/*
 * Builds the list of entries the client hands to its main window. Each entry pairs an identifier,
 * a menu path, a caption, a panel kind and an icon name with a callable that receives the main
 * window and acts on it. Most callables come from the two opens templates, which wrap openForm
 * with the window as parent, either plainly or with a member function that loads the form's data
 * first. The rest are short lambdas or the two local functions for switching user and changing the
 * connection. The list is rebuilt on each call.
 */
#include "client/app/ClientEntries.h"

#include "client/app/IpSet.h"
#include "client/app/login_c.h"
#include "client/customers/Custome_set.h"
#include "client/customers/CustomerXinXi.h"
#include "client/documents/customer_nbwd_Main.h"
#include "client/main/ApplicationEvents.h"
#include "client/main/CustomerManagement.h"
#include "client/main/PluginCall.h"
#include "client/queries/CustomerRelationQry.h"
#include "client/queries/CustomerXinXiQry.h"
#include "client/queries/khgl_lskh.h"
#include "client/sales/CustomerMessageGuanLi.h"
#include "client/sales/KeHuYuYue.h"
#include "client/sales/KeHuYuYueQry.h"
#include "client/sales/TuiHuoQK.h"
#include "client/settings/Set_Person.h"
#include "client/settings/Set_User.h"
#include "client/settings/set_depart.h"
#include "client/settings/set_zt.h"
#include "client/statistics/CustomerSaleStat.h"
#include "client/statistics/CustomerTongJi.h"
#include "client/statistics/CustomerYingShou.h"
#include "client/statistics/SalesFunnel.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/kit/OpenForm.h"
#include "common/logviewer/JXC_LogFile.h"

namespace qxd {

namespace {

// An entry that opens a form with a constructor (QWidget* parent).
template <class Form> MainEntry::Open opens()
{
    // The lambda captures nothing; the window arrives by reference and its address becomes the
    // form's parent.
    return [](TfrmCustomerManagement& window) { openForm<Form>(&window); };
}

// An entry that opens a form once it has read its data.
template <class Form> MainEntry::Open opens(bool (Form::*load)())
{
    // The member pointer is captured by value, so each entry keeps its own loader. Form is deduced
    // from that pointer, which is why calls such as opens(&TfrmJXC_LogFile::openLog) need no
    // template argument.
    return [load](TfrmCustomerManagement& window) { openForm<Form>(&window, load); };
}

// The dialog is parented to the window and marked WA_DeleteOnClose, so after exec() it is left for
// Qt to dispose of.
void switchUser(TfrmCustomerManagement& window)
{
    auto* dialog = new TfrmLogin_c(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // When the account sets cannot be opened the dialog is never shown, so nothing would close it
    // and trigger WA_DeleteOnClose; it is deleted here by hand.
    if (!dialog->openAccountSets()) {
        delete dialog;
        window.close(); // the base database is out of reach: the program ends
        return;
    }
    // Only an accepted switch refreshes the login state shown; a cancelled dialog leaves the
    // current user in place.
    if (dialog->exec() == QDialog::Accepted)
        window.showLoginState(false); // after a switch: this computer's date
}

// A modal dialog on the stack, destroyed on return. Accepting it ends the whole program with code
// 0, because the new settings are read only at start-up.
void connectionSettings(TfrmCustomerManagement& window)
{
    TFrmIpSet settings(&window);
    if (settings.exec() == QDialog::Accepted)
        ApplicationEvents::endProgram(0); // new settings take effect at the next start
}

} // namespace

// These lists are menu paths. customers and business share the first level 信息登记 with entry and add
// a second level under it.
QList<MainEntry> clientEntries()
{
    const QStringList entry { QStringLiteral("信息登记") };
    const QStringList customers { QStringLiteral("信息登记"), QStringLiteral("客户管理") };
    const QStringList business { QStringLiteral("信息登记"), QStringLiteral("业务管理") };
    const QStringList query { QStringLiteral("信息查询") };
    const QStringList stat { QStringLiteral("统计分析") };
    const QStringList settings { QStringLiteral("维护设置") };
    const QStringList tools { QStringLiteral("辅助功能") };
    using P = EntryPanel;
    // clang-format off
    return {
        { QStringLiteral("N19"), customers, QStringLiteral("集团客户"), P::Add, QStringLiteral("icon_company"), {},
            opens<TFrmCustomerXinXi>() },
        { QStringLiteral("N34"), customers, QStringLiteral("个人客户"), P::Add, QStringLiteral("icon_person"), {},
            opens<TFrmCustomerXinXi_GeRen>() },
        { QStringLiteral("NReserve"), business, QStringLiteral("客户预约"), P::Add, QStringLiteral("icon_calendar"), {},
            opens<TFrmKeHuYuYue>() },
        { QStringLiteral("NReturns"), business, QStringLiteral("退货情况"), P::Add, QStringLiteral("icon_return"), {},
            opens<TFrmTuiHuoQK>() },
        { QStringLiteral("N35"), business, QStringLiteral("客户提醒"), P::Add, QStringLiteral("icon_bell"), {},
            opens<TFrmCustomerMessageGuanLi>() },
        { QStringLiteral("N28"), entry, QStringLiteral("内部文档管理"), P::Add, QStringLiteral("icon_folder"), {},
            opens<Tfrmcustomer_nbwd_Main>() },
        { QStringLiteral("NCustomerQry"), query, QStringLiteral("客户信息查询"), P::Query, QStringLiteral("tab_query"), {},
            opens<TfrmCustomerXinXiQry>() },
        { QStringLiteral("NBusinessQry"), query, QStringLiteral("客户预约查询"), P::Query, QStringLiteral("icon_calendar"), {},
            opens<TfrmKeHuYuYueQry>() },
        { QStringLiteral("N27"), query, QStringLiteral("客户联系查询"), P::Query, QStringLiteral("icon_contact"), {},
            opens<TfrmCustomerRelationQry>() },
        { QStringLiteral("N31"), stat, QStringLiteral("流失客户分析"), P::Stat, QStringLiteral("icon_loss"), {},
            opens<Tfrmkhgl_lskh>() },
        { QStringLiteral("N32"), stat, QStringLiteral("客户统计分析"), P::Stat, QStringLiteral("tab_stat"), {},
            opens<TfrmCustomerTongJi>() },
        { QStringLiteral("N1"), stat, QStringLiteral("律师业务分析"), P::Stat, QStringLiteral("icon_service"), {},
            opens<TFrmCustomerSaleStat>() },
        { QStringLiteral("NReceivables"), stat, QStringLiteral("应收账款"), P::Stat, QStringLiteral("icon_receivable"), {},
            opens<TFrmCustomerYingShou>() },
        { QStringLiteral("NSalesFunnel"), stat, QStringLiteral("销售漏斗"), P::Stat, QStringLiteral("icon_funnel"), {},
            opens<TfrmSalesFunnel>() },
        { QStringLiteral("NCustomerTypeSet"), settings, QStringLiteral("基础设置"), P::Set, QStringLiteral("icon_dictionary"),
            {}, opens<TFrmCustome_set>() },
        { QStringLiteral("N18"), settings, QStringLiteral("部门设置"), P::Set, QStringLiteral("icon_department"), {},
            opens<TfrmSet_Depart>(), true },
        { QStringLiteral("N21"), settings, QStringLiteral("员工设置"), P::Set, QStringLiteral("icon_staff"), {},
            opens<TfrmSet_Person>() },
        { QStringLiteral("NChanPinSet"), settings, QStringLiteral("服务维护"), P::Set, QStringLiteral("icon_service"),
            QStringLiteral("服务项维护"), [](TfrmCustomerManagement& w) { callServicePlugin(&w); } },
        { QStringLiteral("N24"), tools, QStringLiteral("系统操作日志"), P::None, {}, {},
            opens(&TfrmJXC_LogFile::openLog) },
        { QStringLiteral("N4"), tools, QStringLiteral("帮助"), P::None, {}, {},
            [](TfrmCustomerManagement&) { OpenHelpPage(); } },
        { QStringLiteral("N17"), tools, QStringLiteral("用户设置"), P::None, {}, {}, opens<TfrmSet_User>(), true },
        { QStringLiteral("N14"), tools, QStringLiteral("切换用户"), P::None, {}, {}, switchUser },
        { QStringLiteral("N26"), tools, QStringLiteral("设置帐套"), P::None, {}, {},
            opens(&TfrmSet_zt::openAccountSets), true },
        { QStringLiteral("N13"), tools, QStringLiteral("数据库连接设置"), P::None, {}, {}, connectionSettings, false,
            true },
        { QStringLiteral("N25"), {}, QStringLiteral("退出"), P::None, {}, {},
            [](TfrmCustomerManagement& w) { w.close(); } },
    };
    // clang-format on
}

} // namespace qxd
