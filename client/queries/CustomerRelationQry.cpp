/*
 * A customer-contact query form built on the query template. Condition widgets are inserted into
 * Panel1, and result columns are added to DBGridTotal. A detail area, Panel2, holds two grids that
 * share one dataset. queryStatement turns the conditions into SQL, which onQuery opens in
 * ADOQryTotal. Every row change or reload of the results calls showDetail, which loads the linked
 * feedback or quote record for the current contact. The query runs once at construction and again
 * whenever a type is clicked. onBill opens the customer's register, then reruns the same statement
 * and returns to the same record.
 */
#include "client/queries/CustomerRelationQry.h"

#include "client/customers/CustomerXinXi.h"
#include "client/customers/SelectCustomer.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

const QString kQueryFailure = QStringLiteral("查询失败！");
const QString kFeedback = QStringLiteral("服务反馈");
const QString kQuote = QStringLiteral("客户报价");
// The types of RadioGroup1 after "全部", in its order; "其他" is any other text.
const QString kTypes[] = { QStringLiteral("业务联系"), kFeedback, QStringLiteral("客户回访"), kQuote };
// Button ids 1 to 4 map to kTypes[id - 1], and id 5 is every other type.
enum TypeChoice { AllTypes = 0, OtherType = 5 };

} // namespace

TfrmCustomerRelationQry::TfrmCustomerRelationQry(QWidget* parent)
    : TfrmPattern_qry(parent)
{
    setObjectName(QStringLiteral("frmCustomerRelationQry"));
    setWindowTitle(QStringLiteral("客户联系查询"));
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("制单日期："));
    buildConditions();
    buildResult();
    resize(980, 620);
    // The first query runs only after both build steps, so the grids and detail handlers are
    // already connected.
    onQuery();
}

void TfrmCustomerRelationQry::buildConditions()
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // "全部" is the one non-numeric choice, and queryStatement then omits the row limit.
    ComboBox1->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
        QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("全部") });
    ComboBox1->setCurrentText(QStringLiteral("20"));
    ComboBox1->setAccessibleName(QStringLiteral("显示数目"));
    ComboBox1->setMinimumContentsLength(4);
    LabeledEditJIANC
        = new LabeledEdit(QStringLiteral("LabeledEditJIANC"), QStringLiteral("客户名称："), Panel1);
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择客户"), Panel1);
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("我方代表："), Panel1);
    BitBtn2 = pickButton("BitBtn2", QStringLiteral("选择我方代表"), Panel1);
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("客户代表："), Panel1);

    RadioGroup1 = new QGroupBox(QStringLiteral("信息类型"), Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* items = new QGridLayout(RadioGroup1);
    items->setContentsMargins(6, 2, 6, 2);
    items->setVerticalSpacing(0);
    const QString captions[]
        = { QStringLiteral("全部"), kTypes[0], kTypes[1], kTypes[2], kTypes[3], QStringLiteral("其他") };
    for (int i = 0; i < 6; ++i) {
        auto* item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Items->addButton(item, i);
        // Buttons fill two rows: ids 0 and 1 go in column 0, 2 and 3 in column 1, and 4 and 5 in
        // column 2.
        items->addWidget(item, i % 2, i / 2);
    }
    RadioGroup1Items->button(AllTypes)->setChecked(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto* countLabel = new QLabel(QStringLiteral("显示数目："), Panel1);
    countLabel->setBuddy(ComboBox1);
    auto* count = new QHBoxLayout;
    count->addWidget(ComboBox1);
    count->addWidget(new QLabel(QStringLiteral("条"), Panel1));
    grid->addWidget(countLabel, 0, 0);
    grid->addLayout(count, 0, 1, 1, 2);
    grid->addWidget(LabeledEditJIANC->EditLabel(), 1, 0);
    grid->addWidget(LabeledEditJIANC, 1, 1);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(LabeledEdit1->EditLabel(), 0, 3);
    grid->addWidget(LabeledEdit1, 0, 4);
    grid->addWidget(BitBtn2, 0, 5);
    grid->addWidget(LabeledEdit2->EditLabel(), 1, 3);
    grid->addWidget(LabeledEdit2, 1, 4);
    // Before the template's closing stretch.
    const int end = conditionsLayout()->count() - 1;
    conditionsLayout()->insertSpacing(end, 12);
    conditionsLayout()->insertLayout(end + 1, grid);
    conditionsLayout()->insertWidget(end + 2, RadioGroup1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // A cancelled pick leaves the current text untouched.
        if (const auto customer = pick<TFrmSelectCustomer>(this))
            LabeledEditJIANC->setText(customer->shortName);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (const auto person = pick<TfrmSelect_Person>(this))
            LabeledEdit1->setText(person->name);
    });
    // Choosing a type requeries at once, even when the same button is clicked again.
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, [this] { onQuery(); });
    connect(ToolBtnClear, &QToolButton::clicked, this, &TfrmCustomerRelationQry::clearConditions);
}

void TfrmCustomerRelationQry::buildResult()
{
    struct Column {
        const char* field;
        const char* title;
        int width;
        bool date;
    };
    static const Column columns[]
        = { { "N_KH_ID", "客户编码", 80, false }, { "N_KH_S_NAME", "客户简称", 100, false },
              { "D_T_DATE", "交往日期", 80, true }, { "N_TYPE", "信息类型", 70, false },
              { "N_PER_ID_FK", "我方代表", 70, false }, { "N_KH_ID_FK", "客户代表", 70, false },
              { "N_TITLE", "交往主题", 130, false }, { "N_QK", "交往情况", 150, false },
              { "N_ZHONGJIE", "交往总结", 150, false }, { "N_JIEGOU", "交往结果", 100, false },
              { "D_R_DATE", "制单日期", 80, true }, { "N_REG_NAME", "制单人", 64, false } };
    // Only date columns get the date format; an empty format leaves the others as stored.
    for (const Column& c : columns)
        DBGridTotal->addColumn(
            QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.date ? kDateFormat : QString());

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    // Without a data module the detail dataset is never attached.
    if (frmDataModule)
        frmDataModule->attach(
            ClientDataSet1, ProviderName.isEmpty() ? QStringLiteral("DataSetProvider1") : ProviderName);

    DBGridEhFanKui = new DataGrid(Panel2);
    DBGridEhFanKui->setObjectName(QStringLiteral("DBGridEhFanKui"));
    DBGridEhFanKui->setAccessibleName(QStringLiteral("服务反馈"));
    DBGridEhFanKui->setDataSet(ClientDataSet1);
    static const Column feedback[] = { { "D_FK_DATE", "反馈日期", 80, true },
        { "N_TYPE", "反馈方式", 70, false }, { "N_EMPL_ID_FK", "接收人员", 70, false },
        { "N_KH_DB_ID_FK", "客户代表", 70, false }, { "N_PRO_ID", "服务名称", 100, false },
        { "N_FK_NAME", "反馈主题", 120, false }, { "N_CONTECT", "反馈内容", 150, false },
        { "N_REASON", "具体原因", 120, false }, { "N_PRO_DW", "计量单位", 64, false },
        { "N_PRO_DJ", "服务价格", 70, false }, { "N_RESULT", "处理结果", 100, false },
        { "D_DATE", "制单日期", 80, true }, { "N_REG_NAME", "制单人", 64, false } };
    for (const Column& c : feedback)
        DBGridEhFanKui->addColumn(
            QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.date ? kDateFormat : QString());

    DBGridEhBaoJia = new DataGrid(Panel2);
    DBGridEhBaoJia->setObjectName(QStringLiteral("DBGridEhBaoJia"));
    DBGridEhBaoJia->setAccessibleName(QStringLiteral("客户报价"));
    // Both detail grids read the one dataset. showDetail keeps at most one of them visible,
    // matching what it loaded.
    DBGridEhBaoJia->setDataSet(ClientDataSet1);
    static const Column quote[]
        = { { "N_PJ_ID", "报价单号", 90, false }, { "D_PJ_DATE", "报价日期", 80, true },
              { "N_KH_ID_FK", "客户编码", 80, false }, { "N_KH_NAME", "客户名称", 140, false },
              { "N_PRO_ID", "服务编码", 80, false }, { "N_PRO_NAME", "服务名称", 110, false },
              { "N_PRO_DW", "计量单位", 64, false }, { "N_PRO_SL", "数量", 60, false },
              { "F_PRO_DJ", "价格(元)", 76, false }, { "N_REMARK", "备注", 120, false },
              { "D_DATE", "制单日期", 80, true }, { "N_REG_NAME", "制单人", 64, false } };
    for (const Column& c : quote)
        DBGridEhBaoJia->addColumn(
            QLatin1String(c.field), QString::fromUtf8(c.title), c.width, c.date ? kDateFormat : QString());

    auto* detail = new QVBoxLayout(Panel2);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addWidget(DBGridEhFanKui);
    detail->addWidget(DBGridEhBaoJia);
    DBGridEhFanKui->hide();
    DBGridEhBaoJia->hide();
    Panel2->hide();
    Panel2->setMinimumHeight(110);
    layout()->addWidget(Panel2);

    // Both a move to another row and a reload refresh the detail, so a new result set never shows
    // stale detail.
    connect(ADOQryTotal, &ClientDataSet::currentRowChanged, this, &TfrmCustomerRelationQry::showDetail);
    connect(ADOQryTotal, &ClientDataSet::dataReset, this, &TfrmCustomerRelationQry::showDetail);
}

QString TfrmCustomerRelationQry::queryStatement() const
{
    bool whole = false;
    // The text must parse as a whole integer for a limit to be added: "20" gives "select top 20",
    // while "全部" or other text gives no limit. "0" parses and yields no rows.
    const int count = ComboBox1->currentText().toInt(&whole);
    QString sql = whole ? QStringLiteral("select top %1").arg(count) : QStringLiteral("select ");
    // The left join keeps the records whose customer still exists and has a code.
    sql += QStringLiteral(" T_KH_TOCH.*,N_KH_S_NAME from T_KH_TOCH left join T_KH_INFO"
                          " on T_KH_INFO.N_ID = T_KH_TOCH.N_KH_ID WHERE T_KH_INFO.N_KH_ID IS NOT NULL");
    // Days as a range of the stored dates: the same records as
    // datediff('d', D_R_DATE, from) <= 0 and datediff('d', D_R_DATE, to) >= 0.
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND T_KH_TOCH.D_R_DATE >= ") + sqlQuote(DBDateTimeEditEh1->dateText());
    // The upper bound is the day after To, exclusive, so records made at any time on To itself are
    // included.
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND T_KH_TOCH.D_R_DATE < ")
            + sqlQuote(DBDateTimeEditEh2->date().addDays(1).toString(Qt::ISODate));
    const std::pair<const char*, LabeledEdit*> contains[] = { { "T_KH_INFO.N_KH_S_NAME", LabeledEditJIANC },
        { "T_KH_TOCH.N_PER_ID_FK", LabeledEdit1 }, { "T_KH_TOCH.N_KH_ID_FK", LabeledEdit2 } };
    for (const auto& [column, edit] : contains)
        if (!edit->text().isEmpty()) // as typed, not trimmed
            sql += QStringLiteral(" and %1 like %2")
                       .arg(QLatin1String(column), sqlQuote(u'%' + edit->text() + u'%'));
    const int type = RadioGroup1Items->checkedId();
    // "Other" excludes each of the four named types one by one.
    if (type == OtherType) {
        for (const QString& known : kTypes)
            sql += QStringLiteral(" and T_KH_TOCH.N_TYPE <> ") + sqlQuote(known);
    } else if (type > AllTypes && type < OtherType) {
        sql += QStringLiteral(" and T_KH_TOCH.N_TYPE = ") + sqlQuote(kTypes[type - 1]);
    }
    // Newest records come first.
    sql += QStringLiteral(" order by T_KH_TOCH.N_ID desc");
    return sql;
}

void TfrmCustomerRelationQry::onQuery()
{
    RunShowingFailure(this, kQueryFailure, [this] { OpenSQLText(*ADOQryTotal, queryStatement()); });
}

void TfrmCustomerRelationQry::clearConditions()
{
    // The template has blanked the dates; the count and the type stay.
    LabeledEditJIANC->clear();
    LabeledEdit1->clear();
    LabeledEdit2->clear();
}

void TfrmCustomerRelationQry::showDetail()
{
    QString type;
    QString link;
    // With no active dataset or no current row, the type stays empty. Both flags are then false,
    // the dataset is closed and the detail area hidden.
    if (ADOQryTotal->Active() && ADOQryTotal->currentRow() >= 0) {
        type = ADOQryTotal->FieldByName(QStringLiteral("N_TYPE")).AsString();
        link = ADOQryTotal->FieldByName(QStringLiteral("N_XQ")).AsString();
    }
    const bool feedback = type == kFeedback;
    const bool quote = type == kQuote;
    if (feedback || quote) {
        // N_XQ links a feedback contact to T_KH_STATE.N_ID and a quote contact to
        // T_KH_PRO_PRICE.N_PJ_ID.
        const QString sql = feedback
            ? QStringLiteral("select * from T_KH_STATE where N_ID=") + sqlQuote(link)
            : QStringLiteral("select * from T_KH_PRO_PRICE where N_PJ_ID=") + sqlQuote(link);
        RunShowingFailure(this, kQueryFailure, [&] { OpenSQLText(*ClientDataSet1, sql); });
    } else {
        ClientDataSet1->Close();
    }
    DBGridEhFanKui->setVisible(feedback);
    DBGridEhBaoJia->setVisible(quote);
    Panel2->setVisible(feedback || quote);
}

void TfrmCustomerRelationQry::onBill()
{
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty() || ADOQryTotal->currentRow() < 0)
        return;
    // N_KH_ID of a contact record is the customer's key N_ID.
    const QString record = ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString();
    // The record key is read before the register opens, because the rerun below resets the cursor.
    openCustomerRegister(this, ADOQryTotal->FieldByName(QStringLiteral("N_KH_ID")).AsString());
    // Reusing the last executed statement keeps the original conditions even if the user edited
    // them since. Locate then returns the cursor to the saved record.
    const QString statement = ADOQryTotal->commandText();
    RunShowingFailure(this, kQueryFailure, [&] {
        OpenSQLText(*ADOQryTotal, statement);
        ADOQryTotal->Locate(QStringLiteral("N_ID"), record);
    });
}

void TfrmCustomerRelationQry::onExcel()
{
    // Exporting needs an open, non-empty result.
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty())
        return;
    GridToExcel(DBGridTotal, QStringLiteral("客户联系查询"), this);
}

} // namespace qxd
