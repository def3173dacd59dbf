/*
 * Builds the customer detail tabs and runs their list operations. Six pages each hold a toolbar
 * and a grid bound to their own data set: people, contact records, feedback, service sales, sales
 * opportunities and contract documents. loadFor opens every list for one customer and keeps its
 * key and short name, which the list queries, the report variables and the 新增 buttons rely on;
 * clearLists closes them all and forgets the customer. On the first three pages, new, modify and
 * delete each run a dialog or a statement, then reload the list and reselect a row, with
 * updateRowButtons keeping the buttons in step.
 */
#include "client/customers/CustomerPages.h"

#include "client/customers/CustomerDealPages.h"
#include "client/customers/CustomerFanKui.h"
#include "client/customers/CustomerLaiWang.h"
#include "client/customers/CustomerSalePage.h"
#include "client/customers/PersonXinXi.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/PrintMenu.h"
#include "common/pattern/FormToolBar.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qxd {

namespace {

const QString kArrearsCaption = QStringLiteral("     欠款总额：");

// Each list takes the given name, is attached to the data module with ProviderName and is parented
// to the pages.
ClientDataSet* listSet(const char* name, QObject* parent)
{
    auto* list = new ClientDataSet(QLatin1String(name), parent);
    frmDataModule->attach(list, ProviderName);
    return list;
}

// One grid column; an omitted format is an empty QString, as for the 性别 column.
struct Column {
    const char* field;
    const char* title;
    int width;
    QString format;
};

void addColumns(DataGrid* grid, std::initializer_list<Column> columns)
{
    // Titles are UTF-8 literals and are decoded as such; field names are ASCII and go through
    // QLatin1String.
    for (const Column& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.format);
}

} // namespace

CustomerPages::CustomerPages(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("PageControl1"));
    ADOQueryPerson = listSet("ADOQueryPerson", this);
    ADOQueryLaiWang = listSet("ADOQueryLaiWang", this);
    ADOQueryFanKui = listSet("ADOQueryFanKui", this);
    ClientDataSetSale = listSet("ClientDataSetSale", this);
    CDSXSJH = listSet("CDSXSJH", this);
    CDSWD = listSet("CDSWD", this);

    // addPage creates the tool bar and grid through its reference arguments, so DBGridEhPerson
    // exists only from here on.
    TabSheet2 = addPage(QStringLiteral("TabSheet2"), QStringLiteral("相关人员信息"), ToolBarPerson,
        DBGridEhPerson, ADOQueryPerson);
    DBGridEhPerson->setObjectName(QStringLiteral("DBGridEhPerson"));
    addColumns(DBGridEhPerson,
        { { "N_KH_NAME", "姓名", 70 }, { "N_SEX", "性别", 40 }, { "D_BIRTHDAY", "生日", 86, kDateFormat },
            { "N_MINGZ", "民族", 60 }, { "N_MARRY", "婚姻状况", 64 }, { "N_POLI", "政治面貌", 64 },
            { "N_CULTURE", "文化水平", 64 }, { "N_SCHOOL", "毕业院校", 100 }, { "N_QQ", "QQ", 80 },
            { "N_TEL", "联系电话", 100 }, { "N_MOBILE", "手机电话", 100 },
            { "N_POSITION", "部门职位/关系", 100 }, { "N_POSITION_POST", "职称", 70 },
            { "N_ZHIWU", "职务", 70 }, { "N_YB", "邮编", 60 }, { "N_ADD", "地址", 160 },
            { "N_LIKE", "特长/爱好", 100 }, { "N_EMAIL", "电子邮箱", 120 }, { "N_REMARK", "备注", 120 } });

    TabSheet3 = addPage(QStringLiteral("TabSheet3"), QStringLiteral("来往信息"), ToolBarLaiWang,
        DBGridEhLaiWang, ADOQueryLaiWang);
    DBGridEhLaiWang->setObjectName(QStringLiteral("DBGridEhLaiWang"));
    addColumns(DBGridEhLaiWang,
        { { "D_T_DATE", "交往日期", 86, kDateFormat }, { "N_TYPE", "信息类型", 70 },
            { "N_PER_ID_FK", "我方代表", 70 }, { "N_KH_ID_FK", "客户代表", 70 },
            { "N_TITLE", "交往主题", 140 }, { "N_QK", "交往情况", 180 }, { "N_ZHONGJIE", "交往总结", 160 },
            { "N_JIEGOU", "交往结果", 64 } });

    TabSheet4 = addPage(QStringLiteral("TabSheet4"), QStringLiteral("反馈信息"), ToolBarFanKui,
        DBGridEhFanKui, ADOQueryFanKui);
    DBGridEhFanKui->setObjectName(QStringLiteral("DBGridEhFanKui"));
    addColumns(DBGridEhFanKui,
        { { "D_FK_DATE", "反馈日期", 86, kDateFormat }, { "N_FK_NAME", "反馈主题", 130 },
            { "N_TYPE", "反馈方式", 70 }, { "N_EMPL_ID_FK", "接收人员", 70 },
            { "N_KH_DB_ID_FK", "客户代表", 70 }, { "N_PRO_ID", "服务名称", 110 },
            { "N_PRO_DW", "计量单位", 64 }, { "N_PRO_DJ", "服务价格", 70 }, { "N_CONTECT", "反馈内容", 160 },
            { "N_REASON", "具体原因", 130 }, { "N_RESULT", "处理结果", 130 } });

    TabSheet5 = addPage(QStringLiteral("TabSheet5"), QStringLiteral("服务销售"), ToolBarSale, DBGridEhSale,
        ClientDataSetSale);
    DBGridEhSale->setObjectName(QStringLiteral("DBGridEhSale"));
    addColumns(DBGridEhSale,
        { { "N_ID", "销售单号", 110 }, { "D_DATE_S", "销售日期", 86, kDateFormat },
            { "N_S_MONEY", "应收金额", 90, kAmountFormat }, { "N_F_MONEY", "实收金额", 90, kAmountFormat },
            { "N_YH_MONEY", "优惠金额", 90, kAmountFormat }, { "N_YWYG_ID", "业务员", 70 },
            { "N_REMARK", "备注", 160 }, { "D_R_DATE", "制单日期", 86, kDateFormat },
            { "N_REG_NAME", "制单人", 70 } });

    TabSheet6
        = addPage(QStringLiteral("TabSheet6"), QStringLiteral("销售机会"), ToolBarXSJH, DBGridEh1, CDSXSJH);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    addColumns(DBGridEh1,
        { { "N_JD", "机会阶段", 90 }, { "N_QX", "服务信息", 180 }, { "F_JE", "预期金额 ", 90, kAmountFormat },
            { "F_JL", "预期机率", 70 }, { "N_YWYG_ID", "业务员", 70 },
            { "D_WC_DATE", "现阶段完成日期", 110, kDateFormat }, { "N_REAMRK", "备注", 180 } });

    TabSheet7 = addPage(QStringLiteral("TabSheet7"), QStringLiteral("合同文档"), ToolBarWD, DBGridEh3, CDSWD);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    // Contract amounts use their own two-decimal grouping pattern instead of kAmountFormat.
    const QString contractAmount = QStringLiteral("#,###,###,###,###,###,##0.00");
    addColumns(DBGridEh3,
        { { "N_ID", "合同编号", 100 }, { "N_NAME", "合同名称", 140 }, { "N_PATH", "合同路径", 160 },
            { "D_DATE", "日期", 86, kDateFormat }, { "N_YWYG_ID", "业务员", 70 },
            { "F_HT_MONEY", "合同金额", 100, contractAmount },
            { "F_YJ_MONEY", "已结金额", 100, contractAmount }, { "N_REAMRK", "完成情况", 70 },
            { "N_SHUOMING", "合同说明", 160 } });

    // The suffix completes the button names, here ToolButtonNewPerson, ToolButtonModPerson and
    // ToolButtonDelPerson.
    addRowButtons(ToolBarPerson, QStringLiteral("Person"), ToolButtonNewPerson, ToolButtonModPerson,
        ToolButtonDelPerson, &CustomerPages::newPerson, &CustomerPages::modifyPerson,
        &CustomerPages::deletePerson);
    addRowButtons(ToolBarLaiWang, QStringLiteral("LaiWang"), ToolButtonNewLaiWang, ToolButtonModLaiWang,
        ToolButtonDelLaiWang, &CustomerPages::newLaiWang, &CustomerPages::modifyLaiWang,
        &CustomerPages::deleteLaiWang);
    addRowButtons(ToolBarFanKui, QStringLiteral("FanKui"), ToolButtonNewFanKui, ToolButtonModFanKui,
        ToolButtonDelFanKui, &CustomerPages::newFanKui, &CustomerPages::modifyFanKui,
        &CustomerPages::deleteFanKui);
    // Every reset of these three lists reruns updateRowButtons, so modify and delete follow
    // whether the list has a current row.
    for (ClientDataSet* list : { ADOQueryPerson, ADOQueryLaiWang, ADOQueryFanKui })
        connect(list, &ClientDataSet::dataReset, this, &CustomerPages::updateRowButtons);

    const auto printButton = [](FormToolBar* bar, const char* name) {
        return bar->addButton(QLatin1String(name), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    };
    ToolButtonPrintPerson = printButton(ToolBarPerson, "ToolButtonPrintPerson");
    ToolButtonPrintLaiWang = printButton(ToolBarLaiWang, "ToolButtonPrintLaiWang");
    ToolButtonPrintFanKui = printButton(ToolBarFanKui, "ToolButtonPrintFanKui");
    // The sales page's new, modify, details and history buttons, before its print button.
    new CustomerSalePage(this);
    ToolButton11 = printButton(ToolBarSale, "ToolButton11");
    // Label8 shows the arrears total, bold and dark red, last on the sales toolbar after its print
    // button.
    Label8 = new QLabel(ToolBarSale);
    Label8->setObjectName(QStringLiteral("Label8"));
    QFont owed = Label8->font();
    owed.setBold(true);
    Label8->setFont(owed);
    Label8->setStyleSheet(QStringLiteral("color: #a01818;"));
    ToolBarSale->addWidget(Label8);

    // The last argument numbers the three menu items: 1 gives MenuItem1 to MenuItem3, 7 gives 7 to
    // 9, 10 gives 10 to 12 and 13 gives 13 to 15.
    PrintPerson
        = addPrint(ToolButtonPrintPerson, ADOQueryPerson, QStringLiteral("CustomerXinXiPerson.fr3"), 1);
    PrintLaiWang
        = addPrint(ToolButtonPrintLaiWang, ADOQueryLaiWang, QStringLiteral("CustomerXinXiLaiWang.fr3"), 7);
    PrintFanKui
        = addPrint(ToolButtonPrintFanKui, ADOQueryFanKui, QStringLiteral("CustomerXinXiFanKui.fr3"), 10);
    PrintSale = addPrint(ToolButton11, ClientDataSetSale, QStringLiteral("CustomerCPSale.fr3"), 13);

    // The opportunity and contract pages' buttons and behaviour.
    new CustomerDealPages(this);
    // Runs last because it touches Label8 and every print and row button; with false the arrears
    // label shows the caption without an amount.
    clearLists(false);
}

QWidget* CustomerPages::addPage(
    const QString& name, const QString& title, FormToolBar*& toolBar, DataGrid*& grid, ClientDataSet* list)
{
    // The tool bar sits above the grid, and the grid takes all extra height through its stretch
    // factor 1.
    auto* page = new QWidget(this);
    page->setObjectName(name);
    toolBar = new FormToolBar(page);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    grid = new DataGrid(page);
    grid->setAccessibleName(title);
    grid->setDataSet(list);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    // Tabs appear in call order, so the order of the addPage calls in the constructor is the tab
    // order.
    addTab(page, title);
    return page;
}

// The page's print button with its menu; the menu items carry the names
// MenuItem<firstItem> to MenuItem<firstItem + 2>.
PrintMenu* CustomerPages::addPrint(
    QToolButton* button, ClientDataSet* list, const QString& templateName, int firstItem)
{
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new PrintMenu(button, this);
    // The menu takes its name from the button, so ToolButtonPrintPerson gives
    // ToolButtonPrintPersonMenu.
    menu->PopupMenu1->setObjectName(button->objectName() + QStringLiteral("Menu"));
    const QList<QAction*> items = { menu->NPreviewPrint, menu->NModPrint, menu->NRestorePrint };
    for (int i = 0; i < items.size(); ++i)
        items[i]->setObjectName(QStringLiteral("MenuItem%1").arg(firstItem + i));
    // The callback captures this and the list, so m_customerKey and m_shortName are read when the
    // report runs, giving the KHBH and KHJC of the customer shown at print time.
    menu->setTemplate(templateName, [this, list](ReportRunner& report) {
        report.setDataSet(list);
        report.setVariable(QStringLiteral("KHBH"), m_customerKey);
        report.setVariable(QStringLiteral("KHJC"), m_shortName);
        return true;
    });
    return menu;
}

void CustomerPages::loadFor(const QString& customerKey, const QString& shortName)
{
    // The key is stored before the queries, because detailListSql reads m_customerKey.
    m_customerKey = customerKey;
    m_shortName = shortName;
    // Quoted once for the two queries written out below.
    const QString k = sqlQuote(customerKey);
    for (ClientDataSet* list : { ADOQueryPerson, ADOQueryLaiWang, ADOQueryFanKui })
        OpenSQLText(*list, detailListSql(list));
    OpenSQLText(*ClientDataSetSale, CustomerSalePage::listSql(customerKey));
    // The arrears total is summed from the sales list just opened.
    Label8->setText(arrearsText(ClientDataSetSale, true));
    OpenSQLText(*CDSXSJH, QStringLiteral("select * from T_KH_XSJH where N_KH_ID=%1").arg(k));
    OpenSQLText(*CDSWD,
        QStringLiteral("select * from T_FILE where N_FLAG = 'HTWD' and N_KH_ID=%1 order by N_NUM desc")
            .arg(k));
    // Print buttons are enabled only while a customer's lists are open; clearLists disables them
    // again.
    for (QToolButton* print :
        { ToolButtonPrintPerson, ToolButtonPrintLaiWang, ToolButtonPrintFanKui, ToolButton11 })
        print->setEnabled(true);
    // Refreshes the 新增 buttons for the new key and the modify and delete buttons for the reopened
    // lists.
    updateRowButtons();
}

void CustomerPages::clearLists(bool newEntry)
{
    // Forgetting the key disables the 新增 buttons in updateRowButtons and makes reloadList return
    // at once.
    m_customerKey.clear();
    m_shortName.clear();
    for (ClientDataSet* list :
        { ADOQueryPerson, ADOQueryLaiWang, ADOQueryFanKui, ClientDataSetSale, CDSXSJH, CDSWD })
        list->Close();
    // With newEntry true the label shows a known total of zero, the caption plus money::text(0)
    // and 元; with false it shows the caption and 元 with no amount.
    Label8->setText(arrearsText(nullptr, newEntry));
    for (QToolButton* print :
        { ToolButtonPrintPerson, ToolButtonPrintLaiWang, ToolButtonPrintFanKui, ToolButton11 })
        print->setEnabled(false);
    updateRowButtons();
}

QString CustomerPages::detailListSql(const ClientDataSet* list) const
{
    // Any list other than the people and contact lists gets the feedback query, so only the three
    // detail lists get a matching statement.
    const QString k = sqlQuote(m_customerKey);
    if (list == ADOQueryPerson)
        return QStringLiteral("select * from T_KH_OTHER where N_KH_ID_FK=%1").arg(k);
    if (list == ADOQueryLaiWang)
        return QStringLiteral("select * from T_KH_TOCH where N_KH_ID=%1").arg(k);
    return QStringLiteral("select * from T_KH_STATE where N_KH_ID_FK=%1").arg(k);
}

// ---- the page operations ----

void CustomerPages::addRowButtons(FormToolBar* bar, const QString& suffix, QToolButton*& add,
    QToolButton*& modify, QToolButton*& remove, void (CustomerPages::*onAdd)(),
    void (CustomerPages::*onModify)(), void (CustomerPages::*onRemove)())
{
    add = bar->addButton(QStringLiteral("ToolButtonNew") + suffix, QStringLiteral("新增"));
    modify = bar->addButton(QStringLiteral("ToolButtonMod") + suffix, QStringLiteral("修改"));
    remove = bar->addButton(QStringLiteral("ToolButtonDel") + suffix, QStringLiteral("删除"));
    for (QToolButton* button : { add, modify, remove })
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Member function pointers let one helper wire the buttons of all three pages.
    connect(add, &QToolButton::clicked, this, onAdd);
    connect(modify, &QToolButton::clicked, this, onModify);
    connect(remove, &QToolButton::clicked, this, onRemove);
}

// "新增" needs a shown customer; "修改" and "删除" a row of the list.
void CustomerPages::updateRowButtons()
{
    const bool customer = !m_customerKey.isEmpty();
    ToolButtonNewPerson->setEnabled(customer);
    ToolButtonNewLaiWang->setEnabled(customer);
    ToolButtonNewFanKui->setEnabled(customer);
    // Modify and delete need a current row in their own list.
    for (QToolButton* button : { ToolButtonModPerson, ToolButtonDelPerson })
        button->setEnabled(hasCurrentRow(ADOQueryPerson));
    for (QToolButton* button : { ToolButtonModLaiWang, ToolButtonDelLaiWang })
        button->setEnabled(hasCurrentRow(ADOQueryLaiWang));
    for (QToolButton* button : { ToolButtonModFanKui, ToolButtonDelFanKui })
        button->setEnabled(hasCurrentRow(ADOQueryFanKui));
}

bool CustomerPages::hasCurrentRow(const ClientDataSet* list)
{
    // A closed list counts as having no row, as does one whose current row is negative.
    return list->Active() && !list->IsEmpty() && list->currentRow() >= 0;
}

void CustomerPages::reloadList(ClientDataSet* list, const QString& keyField, const QVariant& key)
{
    // Without a customer the list is not reopened at all.
    if (m_customerKey.isEmpty())
        return;
    // Failures are shown, not thrown, so callers carry on after a failed reload.
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*list, detailListSql(list));
        // An empty field name or an invalid QVariant skips the search, leaving the list where
        // reopening put it; the key is matched case-insensitively.
        if (!keyField.isEmpty() && key.isValid())
            list->Locate(keyField, key, ClientDataSet::CaseInsensitive);
    });
}

void CustomerPages::deleteRow(ClientDataSet* list, const QString& statement)
{
    if (!Dialogs::question(this, QStringLiteral("确实要删除吗？")))
        return;
    // Taken before the delete and reload: deleting row 3 of 5 leaves 4 rows and selects row 2, and
    // deleting row 0 bounds -1 up to 0.
    const int row = list->currentRow();
    if (RunShowingFailure(this, QStringLiteral("删除失败！"),
            [&] { ExecSQLText(*frmDataModule->ADOQryComm, statement); })) {
        // The list is reloaded only when the delete statement succeeded.
        reloadList(list);
        // The row before the deleted one, or the new first row.
        if (list->Active() && !list->IsEmpty())
            list->setCurrentRow(qBound(0, row - 1, list->RecordCount() - 1));
    }
}

void CustomerPages::newPerson()
{
    // Without a shown customer there is nothing to attach a person to.
    if (m_customerKey.isEmpty())
        return;
    TFrmPersonXinXi dialog(this);
    dialog.newFor(m_customerKey);
    // The new row is selected by the key the dialog stored under.
    if (dialog.exec() == QDialog::Accepted)
        reloadList(ADOQueryPerson, QStringLiteral("N_ID"), dialog.recordKey());
}

void CustomerPages::modifyPerson()
{
    if (!hasCurrentRow(ADOQueryPerson))
        return;
    TFrmPersonXinXi dialog(this);
    // A failed read is shown and the dialog is not opened.
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] { dialog.loadRow(*ADOQueryPerson); }))
        return;
    if (dialog.exec() == QDialog::Accepted)
        reloadList(ADOQueryPerson, QStringLiteral("N_ID"), dialog.recordKey());
}

void CustomerPages::deletePerson()
{
    if (!hasCurrentRow(ADOQueryPerson))
        return;
    // The person key is quoted as text when built into the statement.
    const QString key = ADOQueryPerson->FieldByName(QStringLiteral("N_ID")).AsString();
    deleteRow(ADOQueryPerson, QStringLiteral("delete from T_KH_OTHER where N_ID = %1").arg(sqlQuote(key)));
}

// A stored record may have got a feedback row as its detail, so both lists are reloaded.
void CustomerPages::newLaiWang()
{
    if (m_customerKey.isEmpty())
        return;
    TFrmCustomerLaiWang dialog(this, TFrmCustomerLaiWang::Mode::Add);
    dialog.newFor(m_customerKey);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // openDetail runs after exec, once store has given the record its N_ID, so a new feedback row
    // is linked to it.
    if (dialog.detailWanted())
        dialog.openDetail();
    reloadList(ADOQueryLaiWang, QStringLiteral("N_ID"), dialog.recordNumber());
    // The feedback list is searched for the detail link, so a feedback row just entered becomes
    // current.
    reloadList(ADOQueryFanKui, QStringLiteral("N_ID"), dialog.detailLink());
}

void CustomerPages::modifyLaiWang()
{
    if (!hasCurrentRow(ADOQueryLaiWang))
        return;
    TFrmCustomerLaiWang dialog(this, TFrmCustomerLaiWang::Mode::Modify);
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] { dialog.loadRow(*ADOQueryLaiWang); }))
        return;
    dialog.exec();
    // "详细信息" stores at once, so the lists are reloaded also after "取消".
    reloadList(ADOQueryLaiWang, QStringLiteral("N_ID"), dialog.recordNumber());
    // Reselects the current feedback row by its N_ID after the reload; with a closed or empty list
    // no row is searched.
    reloadList(ADOQueryFanKui, QStringLiteral("N_ID"),
        ADOQueryFanKui->Active() && !ADOQueryFanKui->IsEmpty()
            ? ADOQueryFanKui->FieldByName(QStringLiteral("N_ID")).Value()
            : QVariant());
}

// A linked feedback row or quote stays.
void CustomerPages::deleteLaiWang()
{
    if (!hasCurrentRow(ADOQueryLaiWang))
        return;
    const qint64 number = ADOQueryLaiWang->FieldByName(QStringLiteral("N_ID")).AsInteger();
    // The contact record number is an integer and goes into the statement unquoted.
    deleteRow(ADOQueryLaiWang, QStringLiteral("delete from T_KH_TOCH where N_ID = %1").arg(number));
}

void CustomerPages::newFanKui()
{
    if (m_customerKey.isEmpty())
        return;
    TFrmCustomerFanKui dialog(this);
    dialog.newFor(m_customerKey);
    // Only an accepted dialog reloads the list, selecting the new row by its key.
    if (dialog.exec() == QDialog::Accepted)
        reloadList(ADOQueryFanKui, QStringLiteral("N_ID"), dialog.recordKey());
}

void CustomerPages::modifyFanKui()
{
    if (!hasCurrentRow(ADOQueryFanKui))
        return;
    TFrmCustomerFanKui dialog(this);
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] { dialog.loadRow(*ADOQueryFanKui); }))
        return;
    if (dialog.exec() == QDialog::Accepted)
        reloadList(ADOQueryFanKui, QStringLiteral("N_ID"), dialog.recordKey());
}

// A contact record that links to the row keeps its link.
void CustomerPages::deleteFanKui()
{
    if (!hasCurrentRow(ADOQueryFanKui))
        return;
    const QString key = ADOQueryFanKui->FieldByName(QStringLiteral("N_ID")).AsString();
    deleteRow(ADOQueryFanKui, QStringLiteral("delete from T_KH_STATE where N_ID = %1").arg(sqlQuote(key)));
}

QString CustomerPages::arrearsText(const ClientDataSet* sales, bool known)
{
    // An unknown total shows only the caption and 元.
    if (!known)
        return kArrearsCaption + QStringLiteral("元");
    // Each row's N_QF_MONEY goes through money::centsOf and is added as an integer; with no sales
    // list, an inactive one or no N_QF_MONEY column the total stays 0.
    qint64 cents = 0;
    if (sales && sales->Active()) {
        const int column = sales->columnIndex(QStringLiteral("N_QF_MONEY"));
        for (int row = 0; column >= 0 && row < sales->RecordCount(); ++row)
            cents += money::centsOf(sales->value(row, column));
    }
    return kArrearsCaption + money::text(cents) + QStringLiteral("元");
}

} // namespace qxd
