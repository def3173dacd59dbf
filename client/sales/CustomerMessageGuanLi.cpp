/*
 * Lists the customer reminders (main rows of T_KH_ACTION), with the customer's details, contacts
 * and contact records beneath them. listStatement builds the select from the name filter, row
 * limit and period; query opens it, and reopen re-runs the last statement and moves back to a
 * given row after an add, modify or delete. Every change of current row and every reset of
 * ClientDataSet1 calls showCustomer. It reads the contacts, contact records and customer row by
 * the message's N_KH_ID_FK, then fills the read-only edits in m_details from the field names
 * stored on each edit.
 */
#include "client/sales/CustomerMessageGuanLi.h"

#include "client/customers/SelectCustomer.h"
#include "client/sales/CustomerMessage.h"
#include "client/sales/CustomerMessageQryTiaoJ.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
const QString kLoadFailure = QStringLiteral("读取数据失败！");
const char* const kFieldProperty = "field";

// Each list set is attached to the data module under ProviderName and owned by the dialog.
ClientDataSet* listSet(const char* name, QObject* parent)
{
    auto* set = new ClientDataSet(QLatin1String(name), parent);
    frmDataModule->attach(set, ProviderName);
    return set;
}
}

TFrmCustomerMessageGuanLi::TFrmCustomerMessageGuanLi(QWidget* parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("FrmCustomerMessageGuanLi"));
    setWindowTitle(QStringLiteral("客户提醒管理"));
    ClientDataSet1 = listSet("ClientDataSet1", this);
    ADOQueryCustomer = listSet("ADOQueryCustomer", this);
    ADOQueryPerson = listSet("ADOQueryPerson", this);
    ADOQueryLaiWang = listSet("ADOQueryLaiWang", this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* toolBar = new FormToolBar(panel);
    SpeedButtonQry = toolBar->addButton(QStringLiteral("SpeedButtonQry"), QStringLiteral("查询"));
    SpeedButtonADD
        = toolBar->addButton(QStringLiteral("SpeedButtonADD"), QStringLiteral("增加"), QStyle::SP_FileIcon);
    SpeedButtonDel = toolBar->addButton(QStringLiteral("SpeedButtonDel"), QStringLiteral("删除"));
    SpeedButtonMod = toolBar->addButton(QStringLiteral("SpeedButtonMod"), QStringLiteral("修改"));
    SpeedButtonQryMX = toolBar->addButton(
        QStringLiteral("SpeedButtonQryMX"), QStringLiteral("高级查询"), QStyle::SP_FileDialogDetailedView);
    SpeedButtonclose = toolBar->addButton(QStringLiteral("SpeedButtonclose"), QStringLiteral("关闭"));
    LabeledEditJIANC
        = new LabeledEdit(QStringLiteral("LabeledEditJIANC"), QStringLiteral("客户名称模糊查询："), panel);
    BitBtn1 = new QToolButton(panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // A numeric item becomes a "top N" limit; 全部 does not parse as a number and gives no limit.
    ComboBox1->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
        QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("全部") });
    ComboBox1->setCurrentText(QStringLiteral("20"));
    RadioButton1 = new QRadioButton(QStringLiteral("显示当天提醒"), panel);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The first list shows only today's reminders, at most 20.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("显示最近7天提醒"), panel);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("显示全部提醒"), panel);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(LabeledEditJIANC->EditLabel());
    filterRow->addWidget(LabeledEditJIANC, 1);
    filterRow->addWidget(BitBtn1);
    filterRow->addSpacing(12);
    filterRow->addWidget(ComboBox1);
    filterRow->addWidget(new QLabel(QStringLiteral("条"), panel));
    filterRow->addSpacing(12);
    filterRow->addWidget(RadioButton1);
    filterRow->addWidget(RadioButton2);
    filterRow->addWidget(RadioButton3);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(toolBar);
    panelLayout->addLayout(filterRow);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->addColumn(QStringLiteral("N_ID"), QStringLiteral("编号"), 90);
    DBGridEh1->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户名称"), 120);
    DBGridEh1->addColumn(QStringLiteral("N_CONTET"), QStringLiteral("提醒内容"), 220);
    DBGridEh1->addColumn(QStringLiteral("N_OBJECT"), QStringLiteral("提醒对象"), 80);
    DBGridEh1->addColumn(QStringLiteral("D_DATE"), QStringLiteral("提醒时间"), 140);
    DBGridEh1->addColumn(QStringLiteral("N_ACCPET"), QStringLiteral("是否生效"), 60);
    DBGridEh1->addColumn(QStringLiteral("D_R_DATE"), QStringLiteral("制单日期"), 86, kDateFormat);
    DBGridEh1->addColumn(QStringLiteral("N_REG_NAME"), QStringLiteral("制单人"), 70);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 3);
    layout->addWidget(buildDetails(), 2);
    resize(900, 600);

    connect(SpeedButtonQry, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::query);
    connect(SpeedButtonADD, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::addMessage);
    connect(SpeedButtonDel, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::deleteMessage);
    connect(SpeedButtonMod, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::modifyMessage);
    connect(SpeedButtonQryMX, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::advancedQuery);
    connect(SpeedButtonclose, &QToolButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QToolButton::clicked, this, &TFrmCustomerMessageGuanLi::chooseCustomer);
    // Clicking a period re-reads the list at once.
    for (QRadioButton* period : { RadioButton1, RadioButton2, RadioButton3 })
        connect(period, &QRadioButton::clicked, this, &TFrmCustomerMessageGuanLi::query);
    // Both signals are needed: currentRowChanged follows navigation, and dataReset covers a reload
    // or an empty result, where hasMessage turns false.
    connect(
        ClientDataSet1, &ClientDataSet::currentRowChanged, this, &TFrmCustomerMessageGuanLi::showCustomer);
    connect(ClientDataSet1, &ClientDataSet::dataReset, this, &TFrmCustomerMessageGuanLi::showCustomer);

    // Runs after every widget exists, because listStatement and showCustomer read them.
    query();
}

QWidget* TFrmCustomerMessageGuanLi::buildDetails()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* details = new QWidget(PageControl1);
    details->setObjectName(QStringLiteral("TabSheet1"));
    auto* group = new QGroupBox(QStringLiteral("客户详细信息"), details);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // Places the edits three to a row in label/edit column pairs. The 5th box (place 4) goes to
    // row 1, columns 2 and 3, so the call order below decides the layout. The field name is stored
    // on the edit for showDetails.
    const auto box = [&](LabeledEdit*& edit, const char* name, const QString& caption, const char* field) {
        edit = new LabeledEdit(QLatin1String(name), caption, group);
        edit->setReadOnly(true);
        edit->setProperty(kFieldProperty, QLatin1String(field));
        const int place = int(m_details.size());
        grid->addWidget(edit->EditLabel(), place / 3, (place % 3) * 2);
        grid->addWidget(edit, place / 3, (place % 3) * 2 + 1);
        m_details.append(edit);
    };
    box(LabeledEditRegDate, "LabeledEditRegDate", QStringLiteral("登记日期："), "D_R_DATE");
    box(LabeledEditType, "LabeledEditType", QStringLiteral("客户类型："), "N_KY_TYPE");
    box(LabeledEditState, "LabeledEditState", QStringLiteral("客户状态："), "N_STATE");
    box(LabeledEditPhase, "LabeledEditPhase", QStringLiteral("客户阶段："), "N_KY_PHASE");
    box(LabeledEditName, "LabeledEditName", QStringLiteral("客户全称："), "N_KH_S_NAME");
    box(LabeledEditAddress, "LabeledEditAddress", QStringLiteral("地    址："), "N_ADD");
    box(LabeledEditFax, "LabeledEditFax", QStringLiteral("传    真："), "N_CZHEN");
    box(LabeledEditMail, "LabeledEditMail", QStringLiteral("E_Mail："), "N_E_MAIL");
    box(LabeledEditTel, "LabeledEditTel", QStringLiteral("电    话："), "N_TEL");
    box(LabeledEditPostCode, "LabeledEditPostCode", QStringLiteral("邮    编："), "N_YB");
    box(LabeledEditWebSite, "LabeledEditWebSite", QStringLiteral("网    址："), "N_WEBSITE");
    (new QVBoxLayout(details))->addWidget(group);
    PageControl1->addTab(details, QStringLiteral("详细信息"));

    DBGridEhPerson = new DataGrid(PageControl1);
    DBGridEhPerson->setObjectName(QStringLiteral("DBGridEhPerson"));
    DBGridEhPerson->setDataSet(ADOQueryPerson);
    DBGridEhPerson->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("姓名"), 70);
    DBGridEhPerson->addColumn(QStringLiteral("N_SEX"), QStringLiteral("性别"), 40);
    DBGridEhPerson->addColumn(QStringLiteral("N_TEL"), QStringLiteral("联系电话"), 100);
    DBGridEhPerson->addColumn(QStringLiteral("N_MOBILE"), QStringLiteral("手机电话"), 100);
    DBGridEhPerson->addColumn(QStringLiteral("N_POSITION"), QStringLiteral("部门职位/关系"), 100);
    DBGridEhPerson->addColumn(QStringLiteral("N_ZHIWU"), QStringLiteral("职务"), 70);
    DBGridEhPerson->addColumn(QStringLiteral("N_EMAIL"), QStringLiteral("电子邮箱"), 120);
    DBGridEhPerson->addColumn(QStringLiteral("N_ADD"), QStringLiteral("地址"), 160);
    DBGridEhPerson->addColumn(QStringLiteral("N_REMARK"), QStringLiteral("备注"), 120);
    PageControl1->addTab(DBGridEhPerson, QStringLiteral("相关联系人"));

    DBGridEhLaiWang = new DataGrid(PageControl1);
    DBGridEhLaiWang->setObjectName(QStringLiteral("DBGridEhLaiWang"));
    DBGridEhLaiWang->setDataSet(ADOQueryLaiWang);
    DBGridEhLaiWang->addColumn(QStringLiteral("D_T_DATE"), QStringLiteral("交往日期"), 86, kDateFormat);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_TYPE"), QStringLiteral("信息类型"), 70);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_PER_ID_FK"), QStringLiteral("我方代表"), 70);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_KH_ID_FK"), QStringLiteral("客户代表"), 70);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_TITLE"), QStringLiteral("交往主题"), 140);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_QK"), QStringLiteral("交往情况"), 180);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_ZHONGJIE"), QStringLiteral("交往总结"), 160);
    DBGridEhLaiWang->addColumn(QStringLiteral("N_JIEGOU"), QStringLiteral("交往结果"), 64);
    PageControl1->addTab(DBGridEhLaiWang, QStringLiteral("交往纪录"));
    return PageControl1;
}

bool TFrmCustomerMessageGuanLi::hasMessage() const
{
    // An inactive set, an empty one, or no current row all count as no message selected; modify,
    // delete and showCustomer rely on this.
    return ClientDataSet1->Active() && !ClientDataSet1->IsEmpty() && ClientDataSet1->currentRow() >= 0;
}

QString TFrmCustomerMessageGuanLi::listStatement() const
{
    bool whole = false;
    // The ok flag holds only for a numeric item. "20" gives "select top 20 T_KH_ACTION.*…", while
    // 全部 gives "select  T_KH_ACTION.*…" with no limit.
    const int limit = ComboBox1->currentText().toInt(&whole);
    QString sql = whole ? QStringLiteral("select top ") + QString::number(limit) : QStringLiteral("select ");
    sql += QStringLiteral(
        " T_KH_ACTION.*,N_KH_S_NAME from T_KH_ACTION left join T_KH_INFO on T_KH_INFO.N_ID = "
        "T_KH_ACTION.N_KH_ID_FK WHERE T_KH_ACTION.N_LOG = '主'");
    if (!LabeledEditJIANC->text().isEmpty())
        sql += QStringLiteral(" and T_KH_INFO.N_KH_S_NAME like ")
            + sqlQuote(u'%' + LabeledEditJIANC->text() + u'%');
    // Today comes from the workstation's clock, not the server's.
    const QString today = sqlQuote(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // datediff('d', D_DATE, today) is today minus the reminder day. 0 keeps today's reminders, and
    // <= 7 keeps the last seven days plus every later date, where the difference is negative.
    // RadioButton3 adds no date condition.
    if (RadioButton1->isChecked())
        sql += QStringLiteral(" AND datediff('d',T_KH_ACTION.D_DATE,") + today + QStringLiteral(") = 0");
    else if (RadioButton2->isChecked())
        sql += QStringLiteral(" AND datediff('d',T_KH_ACTION.D_DATE,") + today + QStringLiteral(") <= 7");
    // Highest numbers come first, and with a limit only the first N of them are kept.
    return sql + QStringLiteral(" order by T_KH_ACTION.N_ID desc");
}

bool TFrmCustomerMessageGuanLi::query()
{
    const QString sql = listStatement();
    return RunShowingFailure(this, kLoadFailure, [&] { OpenSQLText(*ClientDataSet1, sql); });
}

bool TFrmCustomerMessageGuanLi::reopen(const QString& number)
{
    // The last opened statement is run again unchanged, so conditions edited since then and the
    // date inside it stay as they were. An empty command text falls back to query.
    const QString sql = ClientDataSet1->commandText();
    if (sql.isEmpty())
        return query();
    return RunShowingFailure(this, kLoadFailure, [&] {
        OpenSQLText(*ClientDataSet1, sql);
        // After an add or modify the cursor returns to that message; with no number the reopened
        // set keeps its default position.
        if (!number.isEmpty())
            ClientDataSet1->Locate(QStringLiteral("N_ID"), number);
    });
}

void TFrmCustomerMessageGuanLi::chooseCustomer()
{
    if (const auto customer = pick<TFrmSelectCustomer>(this))
        LabeledEditJIANC->setText(customer->shortName);
    query(); // also when the picker was closed without a choice
}

void TFrmCustomerMessageGuanLi::showCustomer()
{
    // The key is read before the lambda; with no message the three sets are opened empty instead.
    const QString key
        = hasMessage() ? ClientDataSet1->FieldByName(QStringLiteral("N_KH_ID_FK")).AsString() : QString();
    const bool read = RunShowingFailure(this, kLoadFailure, [&] {
        if (!hasMessage()) {
            // "where 1 <> 1" yields empty sets that still have their columns, so the grids show
            // nothing and showDetails finds no customer.
            OpenSQLText(*ADOQueryPerson, QStringLiteral("select * from T_KH_OTHER where 1 <> 1 "));
            OpenSQLText(*ADOQueryLaiWang, QStringLiteral("select * from T_KH_TOCH where 1 <> 1 "));
            OpenSQLText(*ADOQueryCustomer, QStringLiteral("select * from T_KH_INFO where 1 <> 1 "));
            return;
        }
        OpenSQLText(*ADOQueryPerson,
            QStringLiteral("select * from T_KH_OTHER where N_KH_ID_FK=") + sqlQuote(key) + u' ');
        OpenSQLText(*ADOQueryLaiWang,
            QStringLiteral("select * from T_KH_TOCH where N_KH_ID=") + sqlQuote(key) + u' ');
        OpenSQLText(*ADOQueryCustomer, QStringLiteral("select * from T_KH_INFO where N_ID=") + sqlQuote(key));
    });
    // On a failed read the edits are cleared so they do not show the previous customer.
    if (!read) {
        for (LabeledEdit* edit : m_details)
            edit->clear();
        return;
    }
    showDetails();
}

void TFrmCustomerMessageGuanLi::showDetails()
{
    // With no customer row, for example a customer key matching nothing, every edit gets an empty
    // text.
    const bool found = ADOQueryCustomer->Active() && !ADOQueryCustomer->IsEmpty();
    for (LabeledEdit* edit : m_details) {
        const QString field = edit->property(kFieldProperty).toString();
        QString text;
        if (found) {
            text = ADOQueryCustomer->FieldByName(field).AsString();
            // Only the first 10 characters of the registration date are kept, the date part.
            if (field == QLatin1String("D_R_DATE"))
                text = text.left(10);
        }
        edit->setText(text);
    }
}

void TFrmCustomerMessageGuanLi::addMessage()
{
    // A new message; only an accepted save re-reads the list and moves to the new number.
    TFrmCustomerMessage entry(this);
    if (entry.exec() == QDialog::Accepted)
        reopen(entry.number());
}

void TFrmCustomerMessageGuanLi::modifyMessage()
{
    if (!hasMessage())
        return;
    const auto text
        = [this](const char* field) { return ClientDataSet1->FieldByName(QLatin1String(field)).AsString(); };
    TFrmCustomerMessage entry(this);
    entry.setMessage({ text("N_ID"), text("N_KH_ID_FK"), text("N_KH_S_NAME"), text("N_CONTET"),
        text("N_OBJECT"), text("D_DATE"), text("N_ACCPET") == QLatin1String("是") });
    const QString number = text("N_ID");
    // The result is ignored. The list is re-read in any case and positioned on the edited message.
    entry.exec();
    reopen(number);
}

void TFrmCustomerMessageGuanLi::deleteMessage()
{
    if (!hasMessage())
        return;
    // Nothing is deleted unless the question is confirmed.
    if (!Dialogs::question(this, QStringLiteral("确实要删除吗？"), QStringLiteral("提示")))
        return;
    const QString number = ClientDataSet1->FieldByName(QStringLiteral("N_ID")).AsString();
    // RunLogged runs the delete together with its log entry under 客户管理; any failure is shown as
    // 保存失败!.
    const bool deleted = RunShowingFailure(this, QStringLiteral("保存失败!"), [&] {
        RunLogged(
            QStringLiteral("客户管理"), QStringLiteral("删除客户提醒") + number, QStringLiteral("删除"), [&] {
                ExecSQLText(*frmDataModule->ADOQryComm,
                    QStringLiteral("delete from T_KH_ACTION where N_ID = ") + sqlQuote(number));
            });
    });
    if (deleted)
        reopen();
}

void TFrmCustomerMessageGuanLi::advancedQuery()
{
    // The condition dialog receives the list set itself; nothing is re-read here afterwards.
    TFrmCustomerMessageQryTiaoJ filter(this, ClientDataSet1);
    filter.exec();
}

} // namespace qxd
