/*
 * Builds the lawyer-business analysis form on the query template. It adds customer and salesperson
 * filters, a row-count box and a chart-type choice to the template's condition row, and moves the
 * template's result group into a tab beside two charts. Every query turns the boxes into one WHERE
 * clause (conditionsSql), which both the line list (statisticsSql) and the per-category sums
 * (categorySql) share. onQuery decides which set the charts draw from: the category sums when
 * every line is asked for and the lines outnumber what a chart shows one by one, otherwise the
 * line list itself. The constructor runs a first query once the widgets exist.
 */
#include "client/statistics/CustomerSaleStat.h"

#include "client/customers/SelectCustomer.h"
#include "client/settings/select_person.h"
#include "common/chart/ChartPanel.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace qxd {

namespace {

// A part of a name typed into a box, as a like pattern: the user's % and _
// stay wildcards as they always were; quotes never leave the literal.
QString containsPattern(const QString& text)
{
    // The wildcards are added before quoting, so the quoted literal holds them too: typed ab
    // becomes the literal of %ab%, which matches any value containing ab.
    return sqlQuote(u'%' + text + u'%');
}

} // namespace

// DBGridResult and ADOQryResult are the template's grid and result set under this form's names, so
// both names reach the same objects.
TFrmCustomerSaleStat::TFrmCustomerSaleStat(QWidget* parent)
    : TfrmPattern_qry(parent)
    , DBGridResult(DBGridTotal)
    , ADOQryResult(ADOQryTotal)
{
    // A second set on the result set's provider holds the per-category sums. It is attached only
    // when a data module exists.
    ADOQryCategory = new ClientDataSet(QStringLiteral("ADOQryCategory"), this);
    if (frmDataModule)
        frmDataModule->attach(ADOQryCategory, ADOQryResult->providerName());
    setObjectName(QStringLiteral("FrmCustomerSaleStat"));
    setWindowTitle(QStringLiteral("律师业务分析"));
    ToolBtnQry->setText(QStringLiteral("统计"));
    ToolBar1->setButtonVisible(ToolBtnBill, false);
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("统计范围："));
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    buildConditions();
    buildPages();
    resize(1040, 620);
    // The first query runs last because it reads the boxes built above and draws into the charts
    // built in buildPages.
    onQuery();
}

void TFrmCustomerSaleStat::buildConditions()
{
    EditKH = new QLineEdit(Panel1);
    EditKH->setObjectName(QStringLiteral("EditKH"));
    EditKH->setAccessibleName(QStringLiteral("客户："));
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择客户"), Panel1);
    EditYWY = new QLineEdit(Panel1);
    EditYWY->setObjectName(QStringLiteral("EditYWY"));
    EditYWY->setAccessibleName(QStringLiteral("业务员："));
    BitBtnDepart = pickButton("BitBtnDepart", QStringLiteral("选择业务员"), Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("显示数目"));
    // Every entry but 全部 parses as a whole number. 全部 does not parse, and rowLimit reads it as no
    // limit. The default of 20 keeps the first query small.
    ComboBox1->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
        QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("全部") });
    ComboBox1->setCurrentText(QStringLiteral("20"));

    RadioGroup1 = new QGroupBox(QStringLiteral("图表类型"), Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* items = new QHBoxLayout(RadioGroup1);
    items->setContentsMargins(6, 2, 6, 2);
    const QString captions[] = { QStringLiteral("饼型图"), QStringLiteral("柱型图") };
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Items->addButton(item, i);
        items->addWidget(item);
    }
    RadioGroup1Items->button(0)->setChecked(true);

    QHBoxLayout* conditions = conditionsLayout();
    // Each widget goes in front of the last item, and at grows with every insert, so the widgets
    // keep the order they are added in and the stretch stays at the end.
    int at = conditions->count() - 1; // before the template's stretch
    const auto add = [&](QWidget* widget) { conditions->insertWidget(at++, widget); };
    const auto label = [&](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, Panel1);
        caption->setBuddy(buddy);
        add(caption);
    };
    label(QStringLiteral("客户："), EditKH);
    add(EditKH);
    add(BitBtn1);
    label(QStringLiteral("业务员："), EditYWY);
    add(EditYWY);
    add(BitBtnDepart);
    label(QStringLiteral("显示数目："), ComboBox1);
    add(ComboBox1);
    add(new QLabel(QStringLiteral("条"), Panel1));
    add(RadioGroup1);

    // "统计" follows every picker, chosen or not.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const auto customer = pick<TFrmSelectCustomer>(this))
            EditKH->setText(customer->shortName);
        onQuery();
    });
    connect(BitBtnDepart, &QPushButton::clicked, this, [this] {
        if (const auto person = pick<TfrmSelect_Person>(this))
            EditYWY->setText(person->name);
        onQuery();
    });
    connect(ToolBtnClear, &QToolButton::clicked, this, &TFrmCustomerSaleStat::clearConditions);
    // Button id 0 is pie and id 1 is bar. Both charts always take the same type.
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, [this](int id) {
        const auto type = id == 0 ? ChartPanel::ChartType::Pie : ChartPanel::ChartType::Bar;
        DBChart1->setChartType(type);
        DBChart2->setChartType(type);
    });
}

void TFrmCustomerSaleStat::buildPages()
{
    DBGridResult->addColumn(QStringLiteral("N_XS_ID_FK"), QStringLiteral("销售单号"), 110);
    DBGridResult->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 90, kDateFormat);
    DBGridResult->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 70);
    DBGridResult->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户名称"), 120);
    DBGridResult->addColumn(QStringLiteral("WZLBMC"), QStringLiteral("律师业务"), 100);
    DBGridResult->addColumn(QStringLiteral("N_PRO_ID_FK"), QStringLiteral("服务编码"), 80);
    DBGridResult->addColumn(QStringLiteral("WZMC"), QStringLiteral("服务名称"), 120);
    DBGridResult->addColumn(QStringLiteral("N_PRO_DW"), QStringLiteral("计量单位"), 60);
    DBGridResult->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("销售数量"), 70);
    DBGridResult->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("销售价格 "), 90, kAmountFormat);
    DBGridResult->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("销售金额"), 100, kAmountFormat);
    // These fields of the line get a column with no title, a width of 0 and no visibility.
    for (const char* hidden :
        { "N_ID", "N_KH_ID_FK", "WZGG", "WZXH", "WZCZ", "N_REMARK", "D_R_DATE", "N_REG_NAME", "N_REG_ID_FK" })
        DBGridResult->addColumn(QLatin1String(hidden), {}, 0, {}, false);
    // The footer shows 合计 under the sale number, the row count under the date, and sums of
    // quantity and amount. The price column is not summed.
    DBGridResult->setFooter(QStringLiteral("N_XS_ID_FK"), FooterCell::fixedText(QStringLiteral(" 合计：")));
    DBGridResult->setFooter(QStringLiteral("D_DATE_S"), FooterCell::rowCount());
    DBGridResult->setFooter(QStringLiteral("N_PRO_SL"), FooterCell::sum());
    DBGridResult->setFooter(QStringLiteral("N_PRO_JE"), FooterCell::sum());
    GroupBoxResult->setTitle(QStringLiteral("统计结果"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* charts = new QGroupBox(QStringLiteral("图表"), PageControl1);
    charts->setObjectName(QStringLiteral("GroupBoxChart"));
    DBChart1 = new ChartPanel(charts);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setTitle(QStringLiteral("按数量统计"));
    DBChart2 = new ChartPanel(charts);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    DBChart2->setTitle(QStringLiteral("按金额统计"));
    DBChart2->setValueFormat(kAmountFormat);
    for (ChartPanel* chart : { DBChart1, DBChart2 })
        chart->setChartType(ChartPanel::ChartType::Pie);
    // The charts start on the line list; onQuery may switch them to the category sums.
    bindCharts(ADOQryResult);
    auto* chartLayout = new QHBoxLayout(charts);
    chartLayout->addWidget(DBChart1);
    chartLayout->addWidget(DBChart2);
    PageControl1->addTab(charts, QStringLiteral("图表分析"));

    // The template's result group becomes the second page.
    auto* formLayout = qobject_cast<QBoxLayout*>(layout());
    // The position is read before the group is removed, so the tab widget lands where the result
    // group was and takes a stretch of 1.
    const int at = formLayout->indexOf(GroupBoxResult);
    formLayout->removeWidget(GroupBoxResult);
    PageControl1->addTab(GroupBoxResult, QStringLiteral("数据列表"));
    formLayout->insertWidget(at, PageControl1, 1);
}

QString TFrmCustomerSaleStat::conditionsSql() const
{
    // Lines without a service are always left out. Because this condition is always present, each
    // optional condition after it can simply begin with AND.
    QString sql = QStringLiteral(" WHERE T_KH_CP_XSJL.N_PRO_ID_FK IS NOT NULL");
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND T_KH_XS.D_DATE_S >= ") + sqlQuote(DBDateTimeEditEh1->dateText());
    // The end bound is the day after the chosen one, exclusive. A last day of the 5th gives
    // D_DATE_S < the 6th, so sales timed during the 5th still count.
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND T_KH_XS.D_DATE_S < ")
            + sqlQuote(DBDateTimeEditEh2->date().addDays(1).toString(Qt::ISODate));
    if (!EditKH->text().isEmpty())
        sql += QStringLiteral(" and T_KH_INFO.N_KH_S_NAME like ") + containsPattern(EditKH->text());
    if (!EditYWY->text().isEmpty())
        sql += QStringLiteral(" and T_KH_XS.N_YWYG_ID like ") + containsPattern(EditYWY->text());
    return sql;
}

QString TFrmCustomerSaleStat::statisticsSql() const
{
    // A limit of 20 makes the statement begin select top 20. A limit of 0 (全部) leaves out the top
    // clause.
    const int limit = rowLimit();
    // The lines joined straight to their sale, customer, service and category:
    // the same rows as nested selects, but the date index and the line key serve.
    QString sql = limit > 0 ? QStringLiteral("select top %1").arg(limit) : QStringLiteral("select");
    sql += QStringLiteral(
        " T_KH_CP_XSJL.*, T_KH_XS.D_DATE_S, T_KH_INFO.N_KH_S_NAME, T_KH_XS.N_YWYG_ID,"
        " JCGL_WZWH.WZMC, JCGL_WZWH.WZGG, JCGL_WZWH.WZXH, JCGL_WZWH.WZCZ, JCGL_WZWH.WZDW, JCGL_WZLBWH.WZLBMC"
        " from T_KH_CP_XSJL"
        " left join T_KH_XS on T_KH_XS.N_ID = T_KH_CP_XSJL.N_XS_ID_FK"
        " left join T_KH_INFO on T_KH_INFO.N_ID = T_KH_XS.N_KH_ID_FK"
        " left join JCGL_WZWH on JCGL_WZWH.WZCODE = T_KH_CP_XSJL.N_PRO_ID_FK"
        " left join JCGL_WZLBWH on JCGL_WZLBWH.WZLBCODE = JCGL_WZWH.WZLBCODE");
    // The highest sale numbers come first, so a TOP n cut keeps those.
    return sql + conditionsSql() + QStringLiteral(" order by T_KH_CP_XSJL.N_XS_ID_FK desc");
}

QString TFrmCustomerSaleStat::categorySql() const
{
    // The lines of the conditions summed per service first (one pass over an
    // index when no condition needs the sale), then per category. Only the
    // joins a condition reads are made: a condition on the sale or customer
    // keeps no line without them, so inner joins give the same lines. Amounts
    // are summed in whole cents, as the grid's footer sums them; the categories
    // come in the order the list names them first, newest sale first.
    const bool bySale = !DBDateTimeEditEh1->isBlank() || !DBDateTimeEditEh2->isBlank()
        || !EditKH->text().isEmpty() || !EditYWY->text().isEmpty();
    QString lines = QStringLiteral(
        "select T_KH_CP_XSJL.N_PRO_ID_FK, count(*) as N_LINES, sum(T_KH_CP_XSJL.N_PRO_SL) as N_PRO_SL,"
        " sum(round(T_KH_CP_XSJL.N_PRO_JE * 100)) as N_CENTS, max(T_KH_CP_XSJL.N_XS_ID_FK) as N_LAST"
        " from T_KH_CP_XSJL");
    // T_KH_XS carries the date and salesperson conditions and is also the path to the customer, so
    // any of the four boxes needs it.
    if (bySale)
        lines += QStringLiteral(" inner join T_KH_XS on T_KH_XS.N_ID = T_KH_CP_XSJL.N_XS_ID_FK");
    // This join reads T_KH_XS. A customer name also makes bySale true, so T_KH_XS is always joined
    // by this point.
    if (!EditKH->text().isEmpty())
        lines += QStringLiteral(" inner join T_KH_INFO on T_KH_INFO.N_ID = T_KH_XS.N_KH_ID_FK");
    lines += conditionsSql() + QStringLiteral(" group by T_KH_CP_XSJL.N_PRO_ID_FK");
    // A worked sum: lines of 12.30 and 4.05 give 1230 and 405 cents, 1635 in all, returned as
    // 16.35. The outer left joins keep services with no known category under a null category name.
    return QStringLiteral("select JCGL_WZLBWH.WZLBMC, sum(L.N_LINES) as N_LINES, sum(L.N_PRO_SL) as N_PRO_SL,"
                          " sum(L.N_CENTS) / 100 as N_PRO_JE from (")
        + lines
        + QStringLiteral(") L left join JCGL_WZWH on JCGL_WZWH.WZCODE = L.N_PRO_ID_FK"
                         " left join JCGL_WZLBWH on JCGL_WZLBWH.WZLBCODE = JCGL_WZWH.WZLBCODE"
                         " group by JCGL_WZLBWH.WZLBMC order by max(L.N_LAST) desc, JCGL_WZLBWH.WZLBMC");
}

int TFrmCustomerSaleStat::rowLimit() const
{
    bool whole = false;
    // Trimming lets padded text parse. 全部 or any other non-number leaves whole false, and zero or
    // a negative number also returns 0, which means no limit.
    const int limit = ComboBox1->currentText().trimmed().toInt(&whole);
    return whole && limit > 0 ? limit : 0;
}

void TFrmCustomerSaleStat::onQuery()
{
    RunShowingFailure(this, QStringLiteral("统计失败！"), [this] {
        // More lines than a chart shows one by one: the charts draw the sums
        // per category from the server, before the lines arrive, so that a
        // long history answers at once and its lines fill the list after.
        // Only for every line: the sums cover every line of the conditions,
        // so a list cut at TOP n keeps its charts of its own lines.
        bool summed = false;
        // The category set is reopened only without a limit. Its N_LINES add up to the line count
        // of the conditions: categories of 300 and 50 lines give 350, which counts as summed if it
        // exceeds kMostPoints.
        if (rowLimit() == 0) {
            ADOQryCategory->setCommandText(categorySql());
            ADOQryCategory->Open();
            qint64 lines = 0;
            const int count = ADOQryCategory->columnIndex(QStringLiteral("N_LINES"));
            for (int r = 0; r < ADOQryCategory->RecordCount(); ++r)
                lines += ADOQryCategory->value(r, count).toLongLong();
            summed = lines > ChartPanel::kMostPoints;
        }
        // When the lines are few or a limit is set, the charts fall back to the line list.
        // bindCharts skips the call when that set is already bound.
        bindCharts(summed ? ADOQryCategory : ADOQryResult);
        if (summed) {
            DBChart1->refresh();
            DBChart2->refresh();
            // The visible page is forced to paint now, so the charts appear before the line query
            // starts.
            PageControl1->currentWidget()->repaint();
        }
        ADOQryResult->setCommandText(statisticsSql());
        ADOQryResult->Open();
    });
}

void TFrmCustomerSaleStat::bindCharts(ClientDataSet* source)
{
    // Both charts are always bound together, so the first chart's set stands for both. Skipping an
    // unchanged set avoids a rebind on every query.
    if (DBChart1->dataSet() == source)
        return;
    DBChart1->setDataSet(source, QStringLiteral("WZLBMC"), QStringLiteral("N_PRO_SL"));
    DBChart2->setDataSet(source, QStringLiteral("WZLBMC"), QStringLiteral("N_PRO_JE"));
}

void TFrmCustomerSaleStat::onExcel()
{
    // There is no export and no message when no query has run or it found nothing.
    if (!ADOQryResult->Active() || ADOQryResult->IsEmpty())
        return;
    GridToExcel(DBGridResult, QStringLiteral("律师业务分析"), this);
}

void TFrmCustomerSaleStat::clearConditions()
{
    // Only the two text boxes are cleared; the dates and the row limit stay as they are.
    EditKH->clear();
    EditYWY->clear();
}

} // namespace qxd
