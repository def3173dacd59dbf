/*
 * Shows customer statistics in a dialog whose tree picks a statistic; choosing a node or pressing
 * 统计 runs statistics(). Chart statistics set the period boxes from the server's date, fill
 * CDSTable and show it in DBChart1 on the tab page. The two rankings fill CDSXS on a panel that
 * takes the tabs' place. After either kind, the customer list CDSDate is reopened for the period
 * in the boxes. Whenever CDSDate or CDSXS gets a new result or moves to another row, the matching
 * detail set is reopened for the current customer, unless the same key is already shown.
 */
#include "client/statistics/CustomerTongJi.h"

#include "common/chart/ChartPanel.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

namespace qxd {

namespace {

using Statistic = TfrmCustomerTongJi::Statistic;

// Each tree item stores its Statistic as an int under this role; selectStatistic and statistics
// read it back.
constexpr int statisticRole = Qt::UserRole;

enum class Period { Day, Month, Year };

// A chart statistic: its title line, its period counted back from today, the
// label (the period's first day through a date mask) and its statement.
struct ChartStatistic {
    Statistic statistic;
    const char16_t* title;
    Period period;
    const char16_t* labelMask; // empty: labelled by customer
};

// These rows make a tree node a chart; any node not listed is a ranking or a group header. The two
// top-20 rows take their labels from customer names inside chartSql, so for them the period only
// sets the range: the last twelve months.
const ChartStatistic chartStatistics[] = {
    { Statistic::NewDaily, u"按日统计新增客户", Period::Day, u"yyyy年-MM月-dd日" },
    { Statistic::NewMonthly, u"按月统计新增客户", Period::Month, u"yyyy年-MM月" },
    { Statistic::NewYearly, u"按年统计新增客户", Period::Year, u"yyyy年" },
    { Statistic::SalesDaily, u"按日统计销售总额", Period::Day, u"yyyy年-MM月-dd日" },
    { Statistic::SalesMonthly, u"按月统计销售总额", Period::Month, u"yyyy年-MM月" },
    { Statistic::SalesYearly, u"按年统计销售总额", Period::Year, u"yyyy年" },
    { Statistic::TopAmount, u"按客户统计销售金额前20名", Period::Year, u"" },
    { Statistic::TopQuantity, u"按客户统计销售数量前20名", Period::Year, u"" },
};

const ChartStatistic* chartStatistic(Statistic statistic)
{
    // A linear search over the eight rows. nullptr tells statistics() that the node is not a
    // chart.
    for (const ChartStatistic& chart : chartStatistics)
        if (chart.statistic == statistic)
            return &chart;
    return nullptr;
}

// Calendar steps back from today: a month back from 03-31 is 02-28 (or 29).
QDate periodStart(Period period, const QDate& today)
{
    // Day gives a one-day range, today through today. Year steps back twelve months, so 29
    // February lands on 28 February.
    switch (period) {
    case Period::Day:
        return today;
    case Period::Month:
        return today.addMonths(-1);
    case Period::Year:
        return today.addMonths(-12);
    }
    return today;
}

// The chart's statement over [from, dayAfter): label column D_R_DATE, value N_SUM.
QString chartSql(Statistic statistic, const QString& label, const QString& range)
{
    // The label is a quoted constant, so each count or total statement returns a single point
    // named by the start date through the mask.
    const QString labelColumn = sqlQuote(label) + QStringLiteral(" as D_R_DATE");
    // The top-20 sums per customer first, then their names: highest first,
    // equal sums in the order of the customer key.
    const QString topOfCustomers = QStringLiteral(
        "select top 20 A.N_SUM, T_KH_INFO.N_KH_NAME as D_R_DATE from (%1) A"
        " left join T_KH_INFO on T_KH_INFO.N_ID = A.N_KH_ID_FK order by A.N_SUM desc, A.N_KH_ID_FK");
    // range still holds %1 for the column, and arg fills every %1, so both bounds use the same
    // column. Customer counts filter on the customers' D_R_DATE; sales filter on D_DATE_S.
    switch (statistic) {
    case Statistic::NewDaily:
        // No row at all on a day without new customers: an empty chart.
        return QStringLiteral("select N_SUM, D_R_DATE from (select count(1) as N_SUM, %1 from T_KH_INFO"
                              " where %2) where N_SUM > 0")
            .arg(labelColumn, range.arg(QStringLiteral("D_R_DATE")));
    // Unlike the daily count, these keep a row with N_SUM 0 when no customer was added in the
    // period.
    case Statistic::NewMonthly:
    case Statistic::NewYearly:
        return QStringLiteral("select count(1) as N_SUM, %1 from T_KH_INFO where %2")
            .arg(labelColumn, range.arg(QStringLiteral("D_R_DATE")));
    // Each returns one row holding the period's total of N_S_MONEY, summed through
    // money::sqlCentsSum into N_SUM.
    case Statistic::SalesDaily:
    case Statistic::SalesMonthly:
    case Statistic::SalesYearly:
        return QStringLiteral("select %1, %2 from T_KH_XS where %3")
            .arg(money::sqlCentsSum(QStringLiteral("N_S_MONEY"), QStringLiteral("N_SUM")), labelColumn,
                range.arg(QStringLiteral("D_DATE_S")));
    // Sales are summed per customer within the range, and then topOfCustomers keeps the 20 highest
    // with their names.
    case Statistic::TopAmount:
        return topOfCustomers.arg(
            QStringLiteral("select N_KH_ID_FK, %1 from T_KH_XS where %2 group by N_KH_ID_FK")
                .arg(money::sqlCentsSum(QStringLiteral("N_S_MONEY"), QStringLiteral("N_SUM")),
                    range.arg(QStringLiteral("D_DATE_S"))));
    // Quantities come from the sale lines. The date condition is qualified with T_KH_XS so that it
    // names the sale's date.
    case Statistic::TopQuantity:
        return topOfCustomers.arg(
            QStringLiteral("select T_KH_XS.N_KH_ID_FK, sum(T_KH_CP_XSJL.N_PRO_SL) as N_SUM from T_KH_XS"
                           " left join T_KH_CP_XSJL on T_KH_CP_XSJL.N_XS_ID_FK = T_KH_XS.N_ID"
                           " where %1 group by T_KH_XS.N_KH_ID_FK")
                .arg(range.arg(QStringLiteral("T_KH_XS.D_DATE_S"))));
    // Statistics that are not charts get no statement; runChart is only reached for rows of
    // chartStatistics.
    default:
        return {};
    }
}

QString rankingSql(const QString& orderColumn)
{
    // Every customer with sales over all time: there is no date condition, so the ranking ignores
    // the period boxes. Ties on the order column fall back to the customer key.
    return QStringLiteral(
        "select A.*, N_KH_NAME, N_STATE, N_KY_TYPE from (select N_KH_ID_FK, %1, %2, %3, %4"
        " from T_KH_XS group by N_KH_ID_FK) A"
        " left join T_KH_INFO on T_KH_INFO.N_ID = A.N_KH_ID_FK order by A.%5 desc, A.N_KH_ID_FK")
        .arg(money::sqlCentsSum(QStringLiteral("N_S_MONEY"), QStringLiteral("N_S_MONEY")),
            money::sqlCentsSum(QStringLiteral("N_F_MONEY"), QStringLiteral("N_F_MONEY")),
            money::sqlCentsSum(QStringLiteral("N_YH_MONEY"), QStringLiteral("N_YH_MONEY")),
            money::sqlCentsSum(QStringLiteral("N_QF_MONEY"), QStringLiteral("N_QF_MONEY")), orderColumn);
}

// A half-open date range on column %1: from the first day, before the day
// after the last, so date-times of the last day count and the date index serves.
QString dateRange(const QString& from, const QString& to)
{
    // Returns a template that still holds %1 for the column. From A to B it reads %1 >= 'A' and %1
    // < the day after B; with both boxes blank it is 1 = 1, so callers can always write where
    // before it. to is parsed as an ISO date.
    QStringList parts;
    if (!from.isEmpty())
        parts << QStringLiteral("%1 >= ") + sqlQuote(from);
    if (!to.isEmpty())
        parts << QStringLiteral("%1 < ")
                + sqlQuote(QDate::fromString(to, Qt::ISODate).addDays(1).toString(Qt::ISODate));
    return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" and "));
}

QString currentText(ClientDataSet* dataSet, const QString& field)
{
    // An empty result means no customer, and the detail readers then close their set instead of
    // querying.
    if (!dataSet->Active() || dataSet->IsEmpty() || !dataSet->hasField(field))
        return {};
    return dataSet->FieldByName(field).AsString();
}

QString detailCaption(const QString& customerName)
{
    return customerName.isEmpty() ? QStringLiteral("销售清单") : customerName + QStringLiteral(" - 销售清单");
}

DataGrid* newGrid(const char* name, ClientDataSet* dataSet, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSet(dataSet);
    return grid;
}

} // namespace

TfrmCustomerTongJi::TfrmCustomerTongJi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomerTongJi"));
    setWindowTitle(QStringLiteral("客户统计分析"));
    // Drops the context-help button and adds a maximize button.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    // All five sets share one provider, which is DataSetProvider1 when ProviderName is empty.
    // Without a data module they are created but not attached.
    const QString provider = ProviderName.isEmpty() ? QStringLiteral("DataSetProvider1") : ProviderName;
    for (ClientDataSet** dataSet : { &CDSTable, &CDSDate, &CDSDateDetail, &CDSXS, &CDSXSDetail }) {
        *dataSet = new ClientDataSet({}, this);
        if (frmDataModule)
            frmDataModule->attach(*dataSet, provider);
    }
    CDSTable->setObjectName(QStringLiteral("CDSTable"));
    CDSDate->setObjectName(QStringLiteral("CDSDate"));
    CDSDateDetail->setObjectName(QStringLiteral("CDSDateDetail"));
    CDSXS->setObjectName(QStringLiteral("CDSXS"));
    CDSXSDetail->setObjectName(QStringLiteral("CDSXSDetail"));

    buildTree();

    GroupBoxOperation = new QGroupBox(QStringLiteral("操作项目"), this);
    GroupBoxOperation->setObjectName(QStringLiteral("GroupBoxOperation"));
    DBDateTimeEditEh1 = new BlankableDateEdit(GroupBoxOperation);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("分析期间从"));
    DBDateTimeEditEh2 = new BlankableDateEdit(GroupBoxOperation);
    DBDateTimeEditEh2->setObjectName(QStringLiteral("DBDateTimeEditEh2"));
    DBDateTimeEditEh2->setAccessibleName(QStringLiteral("分析期间至"));
    SpeedBtnTJ = new QPushButton(QStringLiteral("统计"), GroupBoxOperation);
    SpeedBtnTJ->setObjectName(QStringLiteral("SpeedBtnTJ"));
    SpeedBtnExcel = new QPushButton(QStringLiteral("导到Excel"), GroupBoxOperation);
    SpeedBtnExcel->setObjectName(QStringLiteral("SpeedBtnExcel"));
    SpeedBtnExcel->setToolTip(QStringLiteral("把当前列表导到Excel"));
    SpeedButton3 = new QPushButton(QStringLiteral("退出"), GroupBoxOperation);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    // Push buttons in a QDialog are auto-default, so Enter would press one of them. Turning that
    // off keeps Enter from running, exporting or closing.
    for (QPushButton* button : { SpeedBtnTJ, SpeedBtnExcel, SpeedButton3 })
        button->setAutoDefault(false);
    RadioButton1 = new QRadioButton(QStringLiteral("柱状图"), GroupBoxOperation);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The check is set before the toggled connection exists, so no signal fires here. The two
    // buttons share a parent and so exclude each other.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("饼状图"), GroupBoxOperation);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* operation = new QHBoxLayout(GroupBoxOperation);
    operation->addWidget(new QLabel(QStringLiteral("分析期间："), GroupBoxOperation));
    operation->addWidget(DBDateTimeEditEh1);
    operation->addWidget(new QLabel(QStringLiteral("至"), GroupBoxOperation));
    operation->addWidget(DBDateTimeEditEh2);
    operation->addWidget(SpeedBtnTJ);
    operation->addWidget(SpeedBtnExcel);
    operation->addWidget(SpeedButton3);
    operation->addSpacing(16);
    operation->addWidget(RadioButton1);
    operation->addWidget(RadioButton2);
    operation->addStretch(1);

    buildGrids();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(GroupBoxOperation);
    rightLayout->addWidget(PageControl1, 1);
    // PageControl1 and Panel1 share the right column. runChart and runRanking each show one and
    // hide the other; Panel1 starts hidden.
    rightLayout->addWidget(Panel1, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(TreeViewDetail);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 190, 810 });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // 统计 reruns the current node. Chart nodes reset the boxes from the server date first, so typed
    // dates only reach the customer list of other nodes.
    connect(TreeViewDetail, &QTreeWidget::currentItemChanged, this, [this] { statistics(); });
    connect(SpeedBtnTJ, &QPushButton::clicked, this, [this] { statistics(); });
    connect(SpeedBtnExcel, &QPushButton::clicked, this, &TfrmCustomerTongJi::exportList);
    connect(SpeedButton3, &QPushButton::clicked, this, &QWidget::close);
    // Only RadioButton1 is connected. Checking RadioButton2 unchecks it, which emits
    // toggled(false) and switches the chart to pie.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool bars) {
        DBChart1->setChartType(bars ? ChartPanel::ChartType::Bar : ChartPanel::ChartType::Pie);
    });
    // A new result and a move to another row both refresh that list's detail. The detail readers
    // skip the query when their key is unchanged, so reacting to both signals does not read the
    // same lines twice.
    for (ClientDataSet* dataSet : { CDSDate, CDSXS }) {
        const auto follow = [this, dataSet] {
            if (dataSet == CDSDate)
                openDateDetail();
            else
                openRankingDetail();
        };
        connect(dataSet, &ClientDataSet::dataReset, this, follow);
        connect(dataSet, &ClientDataSet::currentRowChanged, this, follow);
    }
    resize(1000, 640);

    // The tree has no current item yet, so selecting NewDaily changes it, and the first statistic
    // runs through currentItemChanged.
    selectStatistic(Statistic::NewDaily);
}

void TfrmCustomerTongJi::buildTree()
{
    TreeViewDetail = new QTreeWidget(this);
    TreeViewDetail->setObjectName(QStringLiteral("TreeViewDetail"));
    TreeViewDetail->setAccessibleName(QStringLiteral("统计项目"));
    TreeViewDetail->setHeaderHidden(true);
    TreeViewDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto add = [this](QTreeWidgetItem* parent, const QString& text, Statistic statistic) {
        auto* item
            = parent ? new QTreeWidgetItem(parent, { text }) : new QTreeWidgetItem(TreeViewDetail, { text });
        item->setData(0, statisticRole, int(statistic));
        return item;
    };
    // The two group headers get values that are neither charts nor rankings, so choosing one only
    // reopens the customer list.
    QTreeWidgetItem* customers = add(nullptr, QStringLiteral("新增客户数量"), Statistic::NewCustomers);
    add(customers, QStringLiteral("按日统计"), Statistic::NewDaily);
    add(customers, QStringLiteral("按月统计"), Statistic::NewMonthly);
    add(customers, QStringLiteral("按年统计"), Statistic::NewYearly);
    QTreeWidgetItem* sales = add(nullptr, QStringLiteral("客户销售统计"), Statistic::Sales);
    add(sales, QStringLiteral("客户销售排行"), Statistic::SalesRanking);
    add(sales, QStringLiteral("客户欠款排行"), Statistic::DebtRanking);
    add(sales, QStringLiteral("按日销售统计"), Statistic::SalesDaily);
    add(sales, QStringLiteral("按月销售统计"), Statistic::SalesMonthly);
    add(sales, QStringLiteral("按年销售统计"), Statistic::SalesYearly);
    add(sales, QStringLiteral("按销售金额"), Statistic::TopAmount);
    add(sales, QStringLiteral("按销售数量"), Statistic::TopQuantity);
    TreeViewDetail->expandAll();
}

void TfrmCustomerTongJi::buildGrids()
{
    const QString total = QStringLiteral(" 合计：");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBChart1 = new ChartPanel(PageControl1);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    // The chart stays bound to CDSTable; every chart statement returns its label as D_R_DATE and
    // its value as N_SUM to fit this binding.
    DBChart1->setDataSet(CDSTable, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    PageControl1->addTab(DBChart1, QStringLiteral("客户分析图表"));

    auto* listPage = new QSplitter(Qt::Vertical, PageControl1);
    DBGridEhDate = newGrid("DBGridEhDate", CDSDate, listPage);
    DBGridEhDate->addColumn(QStringLiteral("D_R_DATE"), QStringLiteral("添加日期"), 90, kDateFormat);
    DBGridEhDate->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("客户名称"), 200);
    DBGridEhDate->addColumn(QStringLiteral("N_TEL"), QStringLiteral("电话"), 110);
    DBGridEhDate->addColumn(QStringLiteral("N_KY_TYPE"), QStringLiteral("类型"), 80);
    DBGridEhDate->addColumn(QStringLiteral("N_KY_PHASE"), QStringLiteral("客户阶段"), 80);
    DBGridEhDate->addColumn(QStringLiteral("N_STATE"), QStringLiteral("状态"), 70);
    // N_KH_ZE is the customer's sales total over the period, computed in openCustomerList and
    // summed again in the footer.
    DBGridEhDate->addColumn(QStringLiteral("N_KH_ZE"), QStringLiteral("销售总额"), 120, kMoneyFormat);
    DBGridEhDate->setFooter(QStringLiteral("D_R_DATE"), FooterCell::fixedText(total));
    DBGridEhDate->setFooter(QStringLiteral("N_KH_NAME"), FooterCell::rowCount());
    DBGridEhDate->setFooter(QStringLiteral("N_KH_ZE"), FooterCell::sum());
    GroupBoxDateDetail = new QGroupBox(detailCaption({}), listPage);
    GroupBoxDateDetail->setObjectName(QStringLiteral("GroupBoxDateDetail"));
    DBGridEhDateDetail = newGrid("DBGridEhDateDetail", CDSDateDetail, GroupBoxDateDetail);
    DBGridEhDateDetail->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 90, kDateFormat);
    DBGridEhDateDetail->addColumn(QStringLiteral("N_ID"), QStringLiteral("销售单号"), 110);
    DBGridEhDateDetail->addColumn(QStringLiteral("WZMC"), QStringLiteral("产品名称"), 160);
    DBGridEhDateDetail->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("数量"), 70);
    DBGridEhDateDetail->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("单价"), 100, kMoneyFormat);
    DBGridEhDateDetail->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("金额"), 110, kMoneyFormat);
    DBGridEhDateDetail->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 80);
    DBGridEhDateDetail->setFooter(QStringLiteral("D_DATE_S"), FooterCell::fixedText(total));
    DBGridEhDateDetail->setFooter(QStringLiteral("N_ID"), FooterCell::rowCount());
    DBGridEhDateDetail->setFooter(QStringLiteral("N_PRO_JE"), FooterCell::sum());
    (new QVBoxLayout(GroupBoxDateDetail))->addWidget(DBGridEhDateDetail);
    listPage->addWidget(DBGridEhDate);
    listPage->addWidget(GroupBoxDateDetail);
    PageControl1->addTab(listPage, QStringLiteral("客户分析列表"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* ranking = new QSplitter(Qt::Vertical, Panel1);
    DBGridEhXS = newGrid("DBGridEhXS", CDSXS, ranking);
    DBGridEhXS->addColumn(QStringLiteral("N_KH_ID_FK"), QStringLiteral("客户编号"), 110);
    DBGridEhXS->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("客户名称"), 200);
    DBGridEhXS->addColumn(QStringLiteral("N_STATE"), QStringLiteral("状态"), 70);
    DBGridEhXS->addColumn(QStringLiteral("N_KY_TYPE"), QStringLiteral("类型"), 80);
    // Each money column is shown and summed in the footer. Its field is one of the four sums that
    // rankingSql names after the same column.
    for (const auto& [field, title] : { std::pair { "N_S_MONEY", "应收金额" }, { "N_F_MONEY", "实收金额" },
             { "N_YH_MONEY", "优惠金额" }, { "N_QF_MONEY", "欠款金额" } }) {
        DBGridEhXS->addColumn(QLatin1String(field), QString::fromUtf8(title), 110, kMoneyFormat);
        DBGridEhXS->setFooter(QLatin1String(field), FooterCell::sum());
    }
    DBGridEhXS->setFooter(QStringLiteral("N_KH_ID_FK"), FooterCell::fixedText(total));
    DBGridEhXS->setFooter(QStringLiteral("N_KH_NAME"), FooterCell::rowCount());
    GroupBoxXSDetail = new QGroupBox(detailCaption({}), ranking);
    GroupBoxXSDetail->setObjectName(QStringLiteral("GroupBoxXSDetail"));
    DBGridEhXSDetail = newGrid("DBGridEhXSDetail", CDSXSDetail, GroupBoxXSDetail);
    DBGridEhXSDetail->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 90, kDateFormat);
    DBGridEhXSDetail->addColumn(QStringLiteral("N_XS_ID_FK"), QStringLiteral("销售单号"), 110);
    DBGridEhXSDetail->addColumn(QStringLiteral("WZMC"), QStringLiteral("产品名称"), 160);
    DBGridEhXSDetail->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("单价"), 100, kMoneyFormat);
    DBGridEhXSDetail->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("数量"), 70);
    DBGridEhXSDetail->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("金额"), 110, kMoneyFormat);
    DBGridEhXSDetail->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 80);
    DBGridEhXSDetail->setFooter(QStringLiteral("D_DATE_S"), FooterCell::fixedText(total));
    DBGridEhXSDetail->setFooter(QStringLiteral("N_XS_ID_FK"), FooterCell::rowCount());
    DBGridEhXSDetail->setFooter(QStringLiteral("N_PRO_JE"), FooterCell::sum());
    (new QVBoxLayout(GroupBoxXSDetail))->addWidget(DBGridEhXSDetail);
    ranking->addWidget(DBGridEhXS);
    ranking->addWidget(GroupBoxXSDetail);
    auto* rankingLayout = new QVBoxLayout(Panel1);
    rankingLayout->setContentsMargins(0, 0, 0, 0);
    rankingLayout->addWidget(ranking);
    // The panel stays hidden until a ranking runs.
    Panel1->hide();
}

void TfrmCustomerTongJi::selectStatistic(Statistic statistic)
{
    // The walk covers headers and children alike and stops at the first item whose stored
    // Statistic matches.
    for (QTreeWidgetItemIterator it(TreeViewDetail); *it; ++it) {
        if ((*it)->data(0, statisticRole).toInt() == int(statistic)) {
            // Setting an item that is already current emits no currentItemChanged, so the
            // statistic is run directly.
            if (TreeViewDetail->currentItem() == *it)
                statistics();
            else
                TreeViewDetail->setCurrentItem(*it);
            return;
        }
    }
}

void TfrmCustomerTongJi::statistics()
{
    const QTreeWidgetItem* node = TreeViewDetail->currentItem();
    if (!node)
        return;
    // The cast is taken from the value buildTree stored; header nodes carry values too.
    const auto statistic = Statistic(node->data(0, statisticRole).toInt());
    RunShowingFailure(this, QStringLiteral("统计失败！"), [&] {
        // A chart runs first, or else a ranking. Header nodes run neither. The customer list opens
        // last in every case, so it uses the dates a chart has just set.
        if (chartStatistic(statistic))
            runChart(statistic);
        else if (statistic == Statistic::SalesRanking || statistic == Statistic::DebtRanking)
            runRanking(statistic);
        openCustomerList();
    });
}

void TfrmCustomerTongJi::runChart(Statistic statistic)
{
    const ChartStatistic& chart = *chartStatistic(statistic);
    Panel1->hide();
    PageControl1->show();
    DBChart1->setTitle(QString::fromUtf16(chart.title));
    // The period counts back from the server's date, whatever the boxes held.
    const QDate today = QDate::fromString(ServerDateText(QStringLiteral("Date")), Qt::ISODate);
    DBDateTimeEditEh1->setDateValue(periodStart(chart.period, today));
    DBDateTimeEditEh2->setDateValue(today);
    // Only the sales totals and the top-amount chart show money; customer counts and top
    // quantities show plain numbers.
    const bool money = statistic == Statistic::SalesDaily || statistic == Statistic::SalesMonthly
        || statistic == Statistic::SalesYearly || statistic == Statistic::TopAmount;
    DBChart1->setValueFormat(money ? kAmountFormat : QString());
    // The label comes from the start box just set; a yearly chart, for example, shows only the
    // start date's year.
    const QString label = DBDateTimeEditEh1->date().toString(QString::fromUtf16(chart.labelMask));
    CDSTable->setCommandText(
        chartSql(statistic, label, dateRange(DBDateTimeEditEh1->dateText(), DBDateTimeEditEh2->dateText())));
    CDSTable->Open();
}

void TfrmCustomerTongJi::runRanking(Statistic statistic)
{
    PageControl1->hide();
    Panel1->show();
    // The debt ranking orders by N_QF_MONEY; the sales ranking orders by N_S_MONEY.
    CDSXS->setCommandText(rankingSql(
        statistic == Statistic::DebtRanking ? QStringLiteral("N_QF_MONEY") : QStringLiteral("N_S_MONEY")));
    CDSXS->Open();
}

QString TfrmCustomerTongJi::periodCondition(const QString& column) const
{
    // The same half-open range as the charts, with the column named by the caller. Callers qualify
    // the column where their statement joins tables.
    return dateRange(DBDateTimeEditEh1->dateText(), DBDateTimeEditEh2->dateText()).arg(column);
}

void TfrmCustomerTongJi::openCustomerList()
{
    // Only customers with sales in the period appear, the highest total first. The customer key is
    // renamed N_ID, the field openDateDetail reads; the name, added date and other details come
    // from T_KH_INFO through the join.
    CDSDate->setCommandText(
        QStringLiteral(
            "select A.N_KH_ID_FK as N_ID, N_KH_NAME, D_R_DATE, N_KY_TYPE, N_KY_PHASE, N_STATE, N_TEL,"
            " A.N_KH_ZE from (select N_KH_ID_FK, %1 from T_KH_XS where %2 group by N_KH_ID_FK) A"
            " left join T_KH_INFO on A.N_KH_ID_FK = T_KH_INFO.N_ID order by A.N_KH_ZE desc, A.N_KH_ID_FK")
            .arg(money::sqlCentsSum(QStringLiteral("N_S_MONEY"), QStringLiteral("N_KH_ZE")),
                periodCondition(QStringLiteral("D_DATE_S"))));
    CDSDate->Open();
}

void TfrmCustomerTongJi::openDateDetail()
{
    // The key joins customer and period with a newline, so a change to either one reruns the
    // query, while a repeated signal for the same row does nothing.
    const QString customer = currentText(CDSDate, QStringLiteral("N_ID"));
    const QString period = periodCondition(QStringLiteral("T_KH_XS.D_DATE_S"));
    const QString shown = customer + u'\n' + period;
    // A detail set that is not active is reopened even when the key is the same.
    if (shown == m_dateDetailShown && CDSDateDetail->Active())
        return;
    m_dateDetailShown = shown;
    GroupBoxDateDetail->setTitle(detailCaption(currentText(CDSDate, QStringLiteral("N_KH_NAME"))));
    // With no current customer, the title falls back to plain 销售清单 and the old lines are closed.
    if (customer.isEmpty()) {
        CDSDateDetail->Close();
        return;
    }
    RunShowingFailure(this, QStringLiteral("销售清单读取失败！"), [&] {
        // Only this customer's sales in the period appear, one row per line, ordered by date, sale
        // and line. Because of the left join, a sale without lines still shows, with empty product
        // fields.
        CDSDateDetail->setCommandText(
            QStringLiteral("select T_KH_XS.*, JCGL_WZWH.WZMC, T_KH_CP_XSJL.N_PRO_SL, T_KH_CP_XSJL.N_CS_MONEY,"
                           " T_KH_CP_XSJL.N_PRO_JE from T_KH_XS"
                           " left join T_KH_CP_XSJL on T_KH_CP_XSJL.N_XS_ID_FK = T_KH_XS.N_ID"
                           " left join JCGL_WZWH on JCGL_WZWH.WZCODE = T_KH_CP_XSJL.N_PRO_ID_FK"
                           " where T_KH_XS.N_KH_ID_FK = %1 and %2 order by T_KH_XS.D_DATE_S, T_KH_XS.N_ID, "
                           "T_KH_CP_XSJL.N_ID")
                .arg(sqlQuote(customer), period));
        CDSDateDetail->Open();
    });
}

void TfrmCustomerTongJi::openRankingDetail()
{
    const QString customer = currentText(CDSXS, QStringLiteral("N_KH_ID_FK"));
    // The key is the customer alone, because these lines do not depend on the period.
    if (customer == m_rankingDetailShown && CDSXSDetail->Active())
        return;
    m_rankingDetailShown = customer;
    GroupBoxXSDetail->setTitle(detailCaption(currentText(CDSXS, QStringLiteral("N_KH_NAME"))));
    if (customer.isEmpty()) {
        CDSXSDetail->Close();
        return;
    }
    // All the customer's sale lines, with the customer's salesperson.
    RunShowingFailure(this, QStringLiteral("销售清单读取失败！"), [&] {
        // There is no date condition, so the list holds every line the customer has bought.
        CDSXSDetail->setCommandText(QStringLiteral(
            "select T_KH_XS.D_DATE_S, JCGL_WZWH.WZMC, T_KH_INFO.N_YWYG_ID, T_KH_CP_XSJL.*"
            " from T_KH_CP_XSJL left join T_KH_INFO on T_KH_INFO.N_ID = T_KH_CP_XSJL.N_KH_ID_FK"
            " left join JCGL_WZWH on JCGL_WZWH.WZCODE = T_KH_CP_XSJL.N_PRO_ID_FK"
            " left join T_KH_XS on T_KH_XS.N_ID = T_KH_CP_XSJL.N_XS_ID_FK"
            " where T_KH_CP_XSJL.N_KH_ID_FK = %1"
            " order by T_KH_XS.D_DATE_S, T_KH_CP_XSJL.N_XS_ID_FK, T_KH_CP_XSJL.N_ID")
                                        .arg(sqlQuote(customer)));
        CDSXSDetail->Open();
    });
}

void TfrmCustomerTongJi::exportList()
{
    // A visible Panel1 means a ranking is on screen. isHidden also catches a ranking run while the
    // dialog itself is not yet shown, when isVisible would be false. Otherwise the customer list
    // is exported, even from the chart tab.
    DataGrid* grid = Panel1->isVisible() || PageControl1->isHidden() ? DBGridEhXS : DBGridEhDate;
    // The user is told there is nothing to export, rather than getting an export of an empty or
    // closed list.
    if (!grid->dataSet()->Active() || grid->dataSet()->IsEmpty()) {
        Dialogs::information(this, QStringLiteral("没有可导出的数据！"));
        return;
    }
    GridToExcel(grid, windowTitle(), this);
}

} // namespace qxd
