/*
 * Lists customers of both kinds from T_KH_INFO, filtered by the template's date range on D_R_DATE,
 * by six list boxes, and by substring matches on code and short name. The constructor builds the
 * condition widgets into the template's Panel1, adds the grid columns, fills five boxes from
 * dictionaries and then runs the query once, so the list is already filled when the form opens.
 * queryStatement assembles the SQL that onQuery opens into ADOQryTotal. onBill opens the register
 * that matches the current row's kind, then reopens the same statement and returns to that
 * customer by N_ID. onExcel exports DBGridTotal.
 */
#include "client/queries/CustomerXinXiQry.h"

#include "client/customers/CustomerXinXi.h"
#include "client/customers/DictionaryLists.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace qxd {

namespace {

// Shown when opening the list fails, both for "查询" and for the reread after a register closes.
const QString kQueryFailure = QStringLiteral("查询失败！");

// The columns the list shows, with the key and the stage (hidden). The other
// columns of the customer are never shown nor exported, so they stay on the
// server: 100,000 customers arrive in about two thirds of the time.
const QString kCustomerColumns = QStringLiteral(
    "N_ID, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_XINGZ, N_STATE, N_YWYG_ID, N_LIANXIREN, N_KY_TYPE, N_GUEIM, "
    "N_HYZZ, N_KH_JB, N_WEBSITE, N_E_MAIL, N_ADD, N_TEL, N_CZHEN, N_YB, N_REMARK, N_JINYFW, N_JINYCP, "
    "N_KH_LY, "
    "N_KAIHH, N_ZHANGHAO, N_SHUIHAO, D_REG_DATE, N_REG_ZJ, N_ZHONGZC, N_REG_NAME, D_R_DATE, N_KY_PHASE");

// Every condition box is editable, so a value that is not in its list can be typed; queryStatement
// compares whatever text is shown, and an empty text adds no condition.
QComboBox* listBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setAccessibleName(caption);
    box->setMinimumContentsLength(6);
    return box;
}

// Together the two calls leave no selection and no text, which queryStatement reads as no
// condition on that column.
void clearBox(QComboBox* box)
{
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace

// The order matters: buildConditions uses the template's Panel1 and ToolBtnClear, loadLists needs
// the boxes built, and onQuery comes last so the first query sees cleared boxes and the template's
// initial dates.
TfrmCustomerXinXiQry::TfrmCustomerXinXiQry(QWidget* parent)
    : TfrmPattern_qry(parent)
{
    setObjectName(QStringLiteral("frmCustomerXinXiQry"));
    setWindowTitle(QStringLiteral("客户信息查询"));
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("登记日期："));
    buildConditions();
    addResultColumns();
    loadLists();
    resize(980, 600);
    onQuery();
}

void TfrmCustomerXinXiQry::buildConditions()
{
    ComboBoxType = listBox("ComboBoxType", QStringLiteral("客户类型："), Panel1);
    ComboBoxState = listBox("ComboBoxState", QStringLiteral("客户状态："), Panel1);
    ComboBoxLevel = listBox("ComboBoxLevel", QStringLiteral("客户级别："), Panel1);
    ComboBoxHYXingZhi = listBox("ComboBoxHYXingZhi", QStringLiteral("行业性质："), Panel1);
    ComboBoxQYXingZhi = listBox("ComboBoxQYXingZhi", QStringLiteral("企业性质："), Panel1);
    ComboBoxGuiMo = listBox("ComboBoxGuiMo", QStringLiteral("企业规模："), Panel1);
    ComboBoxGuiMo->addItems({ QStringLiteral("少于50人"), QStringLiteral("50-150人"),
        QStringLiteral("150-300人"), QStringLiteral("300-500人"), QStringLiteral("500人以上") });
    // Adding items to an empty QComboBox selects the first one, so without this the first query
    // would already filter on "少于50人". The scale list is fixed here and is the one box loadLists
    // does not fill.
    clearBox(ComboBoxGuiMo);
    LabeledEditBH = new LabeledEdit(QStringLiteral("LabeledEditBH"), QStringLiteral("客户编码："), Panel1);
    LabeledEditJIANC
        = new LabeledEdit(QStringLiteral("LabeledEditJIANC"), QStringLiteral("客户简称："), Panel1);
    LabeledEditBH->setMinimumWidth(110);
    LabeledEditJIANC->setMinimumWidth(110);

    // Three rows of two conditions, then the code and the short name.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Placement follows the index: the row is index % 2, the label column is (index / 2) * 2, and
    // the box goes in the next column. ComboBoxHYXingZhi at index 3 lands in row 1, label column
    // 2, box column 3. The six boxes therefore form two rows of three, and code and short name
    // take columns 6 and 7.
    const std::pair<QComboBox*, QString> boxes[] = { { ComboBoxType, QStringLiteral("客户类型：") },
        { ComboBoxState, QStringLiteral("客户状态：") }, { ComboBoxLevel, QStringLiteral("客户级别：") },
        { ComboBoxHYXingZhi, QStringLiteral("行业性质：") },
        { ComboBoxQYXingZhi, QStringLiteral("企业性质：") },
        { ComboBoxGuiMo, QStringLiteral("企业规模：") } };
    int index = 0;
    for (const auto& [box, caption] : boxes) {
        auto* label = new QLabel(caption, Panel1);
        label->setBuddy(box);
        grid->addWidget(label, index % 2, (index / 2) * 2);
        grid->addWidget(box, index % 2, (index / 2) * 2 + 1);
        ++index;
    }
    grid->addWidget(LabeledEditBH->EditLabel(), 0, 6);
    grid->addWidget(LabeledEditBH, 0, 7);
    grid->addWidget(LabeledEditJIANC->EditLabel(), 1, 6);
    grid->addWidget(LabeledEditJIANC, 1, 7);
    // Before the template's closing stretch.
    const int end = conditionsLayout()->count() - 1;
    // end is the index of the closing stretch. The spacing takes its place and pushes the stretch
    // to end + 1, then the grid is inserted there in turn. With count 5 the stretch moves from
    // index 4 to 6, after spacing 4 and grid 5.
    conditionsLayout()->insertSpacing(end, 12);
    conditionsLayout()->insertLayout(end + 1, grid);

    // clearConditions resets only this form's boxes and edits, and leaves the dates to the
    // template's own handling of the same button.
    connect(ToolBtnClear, &QToolButton::clicked, this, &TfrmCustomerXinXiQry::clearConditions);
}

// Each field here must also be in kCustomerColumns, because the grid can show only what
// queryStatement selects.
void TfrmCustomerXinXiQry::addResultColumns()
{
    struct Column {
        const char* field;
        const char* title;
        int width;
    };
    static const Column columns[] = { { "N_KH_ID", "客户编码", 80 }, { "N_KH_S_NAME", "客户简称", 100 },
        { "N_KH_NAME", "客户全称", 160 }, { "N_XINGZ", "企业性质", 70 }, { "N_STATE", "客户状态", 70 },
        { "N_YWYG_ID", "业务员", 64 }, { "N_LIANXIREN", "联系人", 64 }, { "N_KY_TYPE", "客户类型", 70 },
        { "N_GUEIM", "企业规模", 76 }, { "N_HYZZ", "行业性质", 70 }, { "N_KH_JB", "客户级别", 70 },
        { "N_WEBSITE", "网址", 110 }, { "N_E_MAIL", "电子邮箱", 110 }, { "N_ADD", "地址", 150 },
        { "N_TEL", "联系电话", 96 }, { "N_CZHEN", "传真", 90 }, { "N_YB", "邮编", 60 },
        { "N_REMARK", "备注", 120 }, { "N_JINYFW", "经营范围", 120 }, { "N_JINYCP", "经营产品", 120 },
        { "N_KH_LY", "客户来源", 70 }, { "N_KAIHH", "开户银行", 100 }, { "N_ZHANGHAO", "银行帐号", 120 },
        { "N_SHUIHAO", "税号", 110 }, { "D_REG_DATE", "注册日期", 80 }, { "N_REG_ZJ", "注册资金", 76 },
        { "N_ZHONGZC", "总资产", 76 }, { "N_REG_NAME", "制单人", 64 } };
    for (const Column& c : columns)
        DBGridTotal->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    DBGridTotal->addColumn(QStringLiteral("D_R_DATE"), QStringLiteral("制单日期"), 80, kDateFormat);
    // Width 0 and the last argument false keep the key and the stage out of view; onBill reads
    // N_ID from the current row to open and then relocate the customer.
    DBGridTotal->addColumn(QStringLiteral("N_ID"), QStringLiteral("N_ID"), 0, {}, false);
    DBGridTotal->addColumn(QStringLiteral("N_KY_PHASE"), QStringLiteral("客户阶段"), 0, {}, false);
}

// Fills the five dictionary boxes under one failure message and clears each right after filling,
// so every box starts as no condition.
void TfrmCustomerXinXiQry::loadLists()
{
    const std::pair<QComboBox*, QString> lists[] = { { ComboBoxType, DictionaryKey::CustomerKind },
        { ComboBoxState, DictionaryKey::State }, { ComboBoxLevel, DictionaryKey::Level },
        { ComboBoxHYXingZhi, DictionaryKey::Industry }, { ComboBoxQYXingZhi, DictionaryKey::Nature } };
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        for (const auto& [box, key] : lists) {
            fillDictionaryBox(box, key);
            clearBox(box);
        }
    });
}

QString TfrmCustomerXinXiQry::queryStatement() const
{
    QString sql = QStringLiteral("select ") + kCustomerColumns
        + QStringLiteral(" from T_KH_INFO where N_KH_ID is not null");
    // A day range as a range of the stored dates, so the index on D_R_DATE
    // serves it: the same days as datediff('d', D_R_DATE, from) <= 0 and
    // datediff('d', D_R_DATE, to) >= 0.
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND D_R_DATE >= ") + sqlQuote(DBDateTimeEditEh1->dateText());
    // The end date is moved one day on and compared with <, so every time of day on the last day
    // matches: an end on the 31st becomes D_R_DATE < the ISO text of the 1st of the next month.
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND D_R_DATE < ")
            + sqlQuote(DBDateTimeEditEh2->date().addDays(1).toString(Qt::ISODate));
    const std::pair<const char*, QComboBox*> equalities[] = { { "N_KY_TYPE", ComboBoxType },
        { "N_STATE", ComboBoxState }, { "N_KH_JB", ComboBoxLevel }, { "N_HYZZ", ComboBoxHYXingZhi },
        { "N_XINGZ", ComboBoxQYXingZhi }, { "N_GUEIM", ComboBoxGuiMo } };
    for (const auto& [column, box] : equalities)
        if (!box->currentText().isEmpty()) // as typed, not trimmed
            sql += QStringLiteral(" and %1 = %2").arg(QLatin1String(column), sqlQuote(box->currentText()));
    // Code and short name match anywhere in the column, through like with % on both sides of the
    // typed text.
    if (!LabeledEditBH->text().isEmpty())
        sql += QStringLiteral(" and N_KH_ID like ") + sqlQuote(u'%' + LabeledEditBH->text() + u'%');
    if (!LabeledEditJIANC->text().isEmpty())
        sql += QStringLiteral(" and N_KH_S_NAME like ") + sqlQuote(u'%' + LabeledEditJIANC->text() + u'%');
    return sql;
}

void TfrmCustomerXinXiQry::onQuery()
{
    RunShowingFailure(this, kQueryFailure, [this] { OpenSQLText(*ADOQryTotal, queryStatement()); });
}

void TfrmCustomerXinXiQry::clearConditions()
{
    // The template has blanked the dates; the result stays as it is.
    for (QComboBox* box :
        { ComboBoxType, ComboBoxState, ComboBoxLevel, ComboBoxHYXingZhi, ComboBoxQYXingZhi, ComboBoxGuiMo })
        clearBox(box);
    LabeledEditBH->clear();
    LabeledEditJIANC->clear();
}

void TfrmCustomerXinXiQry::onBill()
{
    // Without an open, non-empty result that has a current row there is no customer to open.
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty() || ADOQryTotal->currentRow() < 0)
        return;
    const QString key = ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString();
    const QString kind = ADOQryTotal->FieldByName(QStringLiteral("N_KY_TYPE")).AsString();
    // The row's kind text is compared with the display texts of the two kinds. A row that matches
    // neither opens no register, yet the list is still reread below.
    if (kind == customerKindText(CustomerKind::Corporate))
        TFrmCustomerXinXi::openOn(this, key);
    else if (kind == customerKindText(CustomerKind::Individual))
        TFrmCustomerXinXi_GeRen::openOn(this, key);
    // The register may have changed the customer: the same statement again, on it.
    const QString statement = ADOQryTotal->commandText();
    // commandText is the statement last opened, so the reread keeps the conditions of that query
    // even if the form's conditions have changed since. Locate moves back to the customer by key
    // when it is still listed.
    RunShowingFailure(this, kQueryFailure, [&] {
        OpenSQLText(*ADOQryTotal, statement);
        ADOQryTotal->Locate(QStringLiteral("N_ID"), key);
    });
}

void TfrmCustomerXinXiQry::onExcel()
{
    GridToExcel(DBGridTotal, QStringLiteral("客户信息"), this);
}

} // namespace qxd
