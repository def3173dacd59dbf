/*
 * Builds a sales funnel from the opportunities table. pipelineSql groups opportunities by stage,
 * pipelineFigures merges those groups with the open dictionary stages into cent totals, and
 * PipelinePanel shows them as a grid and a chart. A double-click on a funnel row lists that
 * stage's opportunities, and a double-click on one of those emits opportunityChosen. refresh must
 * run before showStage, since both index m_figures, whose order is also the funnel grid's row
 * order.
 */
#include "client/sales/SalesPipeline.h"

#include "common/chart/ChartPanel.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/RowSet.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace qxd {

namespace {
// Shown for opportunities whose stage is blank; stageOpportunitiesSql recognises it and selects
// blank or null stages instead of matching it as a name.
const QString kNoStage = QStringLiteral("（未填阶段）");

// Each filter that is set adds one condition: the customer, the trimmed salesperson, and a
// completion date on or after `from` and on or before `to`. With none set the result is empty, so
// callers can open their own where.
QString conditions(const PipelineFilter& filter)
{
    QStringList where;
    if (!filter.customerKey.isEmpty())
        where << QStringLiteral("T_KH_XSJH.N_KH_ID = ") + sqlQuote(filter.customerKey);
    if (!filter.salesperson.trimmed().isEmpty())
        where << QStringLiteral("T_KH_XSJH.N_YWYG_ID = ") + sqlQuote(filter.salesperson.trimmed());
    if (filter.from.isValid())
        where << QStringLiteral("datediff('d', T_KH_XSJH.D_WC_DATE, %1) <= 0")
                     .arg(sqlQuote(filter.from.toString(QStringLiteral("yyyy-MM-dd"))));
    if (filter.to.isValid())
        where << QStringLiteral("datediff('d', T_KH_XSJH.D_WC_DATE, %1) >= 0")
                     .arg(sqlQuote(filter.to.toString(QStringLiteral("yyyy-MM-dd"))));
    return where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
}

bool isClosed(const OpportunityStage& stage)
{
    if (!stage.probability)
        return false;
    const double percent = stage.probability->toDouble();
    return percent <= 0 || percent >= 100;
}

// Sums of whole cents come back as numbers; they are whole already.
qint64 wholeCents(const QVariant& value)
{
    // A null sum is taken as 0, and rounding removes any fraction the double representation adds.
    return value.isNull() ? 0 : qint64(std::llround(value.toDouble()));
}
} // namespace

QString pipelineSql(const PipelineFilter& filter)
{
    // CENTS rounds each yuan amount to cents before summing. WCENTS is F_JE times F_JL rounded per
    // row; with F_JL in percent that is weighted cents, so 1000.00 at 30 gives 30000 cents, shown
    // as 300.00.
    return QStringLiteral("select N_JD, count(*) as I_COUNT, sum(round(F_JE * 100)) as CENTS, "
                          "sum(round(F_JE * F_JL)) as WCENTS from T_KH_XSJH")
        + conditions(filter) + QStringLiteral(" group by N_JD");
}

QList<PipelineStage> pipelineFigures(const QList<OpportunityStage>& stages, const RowSet& grouped)
{
    QList<PipelineStage> figures;
    // The open dictionary stages come first in dictionary order, even those with no opportunities;
    // blank names are skipped.
    for (const OpportunityStage& stage : stages)
        if (!stage.name.trimmed().isEmpty() && !isClosed(stage)
            && findStage(stages, stage.name) == &stage) // a name listed twice counts once
            figures.append({ stage.name });
    QList<PipelineStage> unlisted;
    const int name = grouped.columnIndex(QStringLiteral("N_JD"));
    const int count = grouped.columnIndex(QStringLiteral("I_COUNT"));
    const int cents = grouped.columnIndex(QStringLiteral("CENTS"));
    const int weighted = grouped.columnIndex(QStringLiteral("WCENTS"));
    for (const Row& row : grouped.rows) {
        // Group names are trimmed and matched case-insensitively, so groups such as "Offer" and
        // "offer " fold into one figure under the dictionary's spelling.
        const QString stageName = row.value(name).toString().trimmed();
        const OpportunityStage* listed = stageName.isEmpty() ? nullptr : findStage(stages, stageName);
        // Opportunities in a closed stage are left out entirely.
        if (listed && isClosed(*listed))
            continue;
        PipelineStage* target = nullptr;
        // Stage names absent from the dictionary, and blank ones under kNoStage, collect in a
        // separate list.
        QList<PipelineStage>& into = listed ? figures : unlisted;
        const QString shown = listed ? listed->name : stageName.isEmpty() ? kNoStage : stageName;
        for (PipelineStage& figure : into)
            if (figure.stage.compare(shown, Qt::CaseInsensitive) == 0)
                target = &figure;
        if (!target) {
            into.append({ shown });
            target = &into.last();
        }
        // Counts and cents add up across every group that folded into this figure.
        target->count += row.value(count).toLongLong();
        target->expectedCents += wholeCents(row.value(cents));
        target->weightedCents += wholeCents(row.value(weighted));
    }
    // Unlisted stages follow the listed ones, in QString order of their names.
    std::sort(unlisted.begin(), unlisted.end(),
        [](const PipelineStage& a, const PipelineStage& b) { return a.stage < b.stage; });
    return figures + unlisted;
}

QString stageOpportunitiesSql(const PipelineFilter& filter, const QString& stage)
{
    // Appends the stage condition after the filter's, opening the where clause when the filter set
    // none.
    QString where = conditions(filter);
    where += where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
    where += stage == kNoStage ? QStringLiteral("(T_KH_XSJH.N_JD is null or trim(T_KH_XSJH.N_JD) = '')")
                               : QStringLiteral("T_KH_XSJH.N_JD = ") + sqlQuote(stage);
    // A listed stage is matched by its dictionary spelling; rows are ordered by completion date,
    // then id.
    return QStringLiteral("select T_KH_XSJH.N_ID, T_KH_XSJH.N_KH_ID, T_KH_INFO.N_KH_NAME, "
                          "T_KH_INFO.N_KY_TYPE, T_KH_XSJH.N_JD, T_KH_XSJH.N_QX, T_KH_XSJH.F_JE, "
                          "T_KH_XSJH.F_JL, T_KH_XSJH.N_YWYG_ID, T_KH_XSJH.D_WC_DATE from T_KH_XSJH "
                          "left join T_KH_INFO on T_KH_INFO.N_ID = T_KH_XSJH.N_KH_ID")
        + where + QStringLiteral(" order by T_KH_XSJH.D_WC_DATE, T_KH_XSJH.N_ID");
}

PipelinePanel::PipelinePanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PipelinePanel"));
    // CDSFunnel is filled locally by refresh and needs no provider; CDSStage opens SQL, so it is
    // attached.
    CDSFunnel = new ClientDataSet(QStringLiteral("CDSFunnel"), this);
    CDSStage = new ClientDataSet(QStringLiteral("CDSStage"), this);
    frmDataModule->attach(CDSStage, ProviderName);

    ComboBoxMeasure = new QComboBox(this);
    ComboBoxMeasure->setObjectName(QStringLiteral("ComboBoxMeasure"));
    ComboBoxMeasure->setAccessibleName(QStringLiteral("图示"));
    // The order of these items matches the field list in chooseMeasure.
    ComboBoxMeasure->addItems(
        { QStringLiteral("预期金额"), QStringLiteral("加权金额"), QStringLiteral("机会数") });
    DBChartFunnel = new ChartPanel(this);
    DBChartFunnel->setObjectName(QStringLiteral("DBChartFunnel"));
    DBChartFunnel->setValueFormat(QStringLiteral("#,##0.00"));
    DBGridFunnel = new DataGrid(this);
    DBGridFunnel->setObjectName(QStringLiteral("DBGridFunnel"));
    DBGridFunnel->setAccessibleName(QStringLiteral("销售漏斗"));
    DBGridFunnel->setDataSet(CDSFunnel);
    DBGridFunnel->addColumn(QStringLiteral("N_JD"), QStringLiteral("机会阶段"), 110);
    DBGridFunnel->addColumn(QStringLiteral("I_COUNT"), QStringLiteral("机会数"), 60);
    // F_JE and F_JQ here are the yuan columns that refresh builds, not the table's own columns.
    DBGridFunnel->addColumn(QStringLiteral("F_JE"), QStringLiteral("预期金额"), 100, kAmountFormat);
    DBGridFunnel->addColumn(QStringLiteral("F_JQ"), QStringLiteral("加权金额"), 100, kAmountFormat);
    LabelStage = new QLabel(this);
    LabelStage->setObjectName(QStringLiteral("LabelStage"));
    DBGridStage = new DataGrid(this);
    DBGridStage->setObjectName(QStringLiteral("DBGridStage"));
    DBGridStage->setAccessibleName(QStringLiteral("阶段的销售机会"));
    DBGridStage->setDataSet(CDSStage);
    DBGridStage->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("客户名称"), 140);
    DBGridStage->addColumn(QStringLiteral("N_QX"), QStringLiteral("服务信息"), 140);
    DBGridStage->addColumn(QStringLiteral("F_JE"), QStringLiteral("预期金额"), 90, kAmountFormat);
    DBGridStage->addColumn(QStringLiteral("F_JL"), QStringLiteral("预期机率"), 60);
    DBGridStage->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 70);
    DBGridStage->addColumn(QStringLiteral("D_WC_DATE"), QStringLiteral("现阶段完成日期"), 100, kDateFormat);

    auto* chartSide = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* measure = new QHBoxLayout;
    measure->addWidget(new QLabel(QStringLiteral("图示："), chartSide));
    measure->addWidget(ComboBoxMeasure);
    measure->addStretch(1);
    chartLayout->addLayout(measure);
    chartLayout->addWidget(DBChartFunnel, 1);
    auto* listSide = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(DBGridFunnel, 1);
    listLayout->addWidget(LabelStage);
    listLayout->addWidget(DBGridStage, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(chartSide);
    split->addWidget(listSide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(ComboBoxMeasure, &QComboBox::currentIndexChanged, this, &PipelinePanel::chooseMeasure);
    connect(DBGridFunnel, &DataGrid::rowDoubleClicked, this, &PipelinePanel::showStage);
    connect(DBGridStage, &DataGrid::rowDoubleClicked, this, &PipelinePanel::chooseOpportunity);
    // Binds the chart to the first measure before any data is loaded.
    chooseMeasure();
}

void PipelinePanel::chooseMeasure()
{
    static const char* const fields[] = { "F_JE", "F_JQ", "I_COUNT" };
    // A current index of -1, when no item is chosen, falls back to the first measure; counts get
    // no money format.
    const int index = qBound(0, ComboBoxMeasure->currentIndex(), 2);
    DBChartFunnel->setTitle(ComboBoxMeasure->currentText());
    DBChartFunnel->setValueFormat(index == 2 ? QString() : QStringLiteral("#,##0.00"));
    DBChartFunnel->setDataSet(CDSFunnel, QStringLiteral("N_JD"), QLatin1String(fields[index]));
}

bool PipelinePanel::refresh()
{
    QList<PipelineStage> figures;
    // Figures are collected in a local list, so a failed read leaves m_figures and both grids as
    // they were and refresh returns false.
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
            ClientDataSet grouped;
            frmDataModule->attach(&grouped, ProviderName);
            OpenSQLText(grouped, pipelineSql(m_filter));
            figures = pipelineFigures(opportunityStages(), grouped.toRowSet());
        }))
        return false;
    m_figures = figures;
    RowSet rows;
    rows.columns
        = { { QStringLiteral("N_JD"), FieldType::Text }, { QStringLiteral("I_COUNT"), FieldType::Integer },
              { QStringLiteral("F_JE"), FieldType::Number }, { QStringLiteral("F_JQ"), FieldType::Number } };
    // Yuan for the grid and the chart, from the exact cents.
    for (const PipelineStage& figure : m_figures)
        rows.rows.append({ figure.stage, figure.count, double(figure.expectedCents) / 100.0,
            double(figure.weightedCents) / 100.0 });
    CDSFunnel->loadRows(rows);
    // The stage shown before is looked up again by name and reopened, and its result becomes
    // refresh's result; when it is gone, the stage list is emptied.
    for (int row = 0; row < m_figures.size(); ++row)
        if (m_figures.at(row).stage == m_shownStage)
            return showStage(row);
    m_shownStage.clear();
    CDSStage->Close();
    LabelStage->clear();
    return true;
}

void PipelinePanel::clear()
{
    // Also forgets the shown stage, so the next refresh reopens none.
    m_figures.clear();
    m_shownStage.clear();
    CDSFunnel->Close();
    CDSStage->Close();
    LabelStage->clear();
}

bool PipelinePanel::showStage(int row)
{
    // row indexes m_figures, which refresh loaded into CDSFunnel in the same order, so a funnel
    // grid row maps to its figure.
    if (row < 0 || row >= m_figures.size())
        return false;
    const QString stage = m_figures.at(row).stage;
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"),
            [&] { OpenSQLText(*CDSStage, stageOpportunitiesSql(m_filter, stage)); }))
        return false;
    // Set only after the query opened, so after a failure the previous stage stays the one that
    // refresh reopens.
    m_shownStage = stage;
    LabelStage->setText(QStringLiteral("“%1”的销售机会：%2 条").arg(stage).arg(CDSStage->RecordCount()));
    return true;
}

void PipelinePanel::chooseOpportunity(int row)
{
    // Ignored until a stage has been opened, or when the row lies outside it.
    if (!CDSStage->Active() || row < 0 || row >= CDSStage->RecordCount())
        return;
    // The row becomes current before its fields are read.
    CDSStage->setCurrentRow(row);
    const auto text
        = [this](const char* field) { return CDSStage->FieldByName(QLatin1String(field)).AsString(); };
    Q_EMIT opportunityChosen(
        CDSStage->FieldByName(QStringLiteral("N_ID")).AsInteger(), text("N_KH_ID"), text("N_KY_TYPE"));
}

} // namespace qxd
