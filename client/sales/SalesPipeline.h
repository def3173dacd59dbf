#pragma once
// The sales pipeline: the open opportunities per stage, in the dictionary's
// stage order, with their count, expected amount and the amount weighted by
// probability; as a bar chart and a list. A double-click on a stage lists its
// opportunities; a double-click on one of those reports it through
// opportunityChosen (the owner opens the customer).
//
// A stage at 100% is won and one at 0% is lost: both are closed and not shown.
// Stages typed by hand that the dictionary lacks follow the dictionary's.
#include "client/sales/OpportunityStages.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QLabel;

namespace qxd {

class ChartPanel;
class ClientDataSet;
class DataGrid;
struct RowSet;

struct PipelineFilter {
    QString customerKey; // one customer's opportunities; empty: the whole firm
    QString salesperson; // N_YWYG_ID; empty: everybody
    QDate from, to; // completion date D_WC_DATE; invalid: open
};

struct PipelineStage {
    QString stage;
    qint64 count = 0;
    qint64 expectedCents = 0;
    qint64 weightedCents = 0; // the expected amount times the stored probability
};

// The statement that groups the filtered opportunities by stage (N_JD,
// I_COUNT, CENTS, WCENTS).
QString pipelineSql(const PipelineFilter& filter);
// The figures in stage order from that statement's rows.
QList<PipelineStage> pipelineFigures(const QList<OpportunityStage>& stages, const RowSet& grouped);
// The filtered opportunities of one stage with their customer.
QString stageOpportunitiesSql(const PipelineFilter& filter, const QString& stage);

class PipelinePanel : public QWidget {
    Q_OBJECT
public:
    explicit PipelinePanel(QWidget* parent = nullptr);

    void setFilter(const PipelineFilter& filter) { m_filter = filter; }
    // Reads the figures again (and the listed stage's opportunities); false
    // after showing why not.
    bool refresh();
    // Lists the opportunities of the stage in row `row` of the list.
    bool showStage(int row);
    void clear();
    const QList<PipelineStage>& figures() const { return m_figures; }

    QComboBox* ComboBoxMeasure; // what the bars show
    ChartPanel* DBChartFunnel;
    DataGrid* DBGridFunnel;
    QLabel* LabelStage;
    DataGrid* DBGridStage;
    ClientDataSet* CDSFunnel; // one row per stage
    ClientDataSet* CDSStage; // the opportunities of the chosen stage

Q_SIGNALS:
    void opportunityChosen(qint64 opportunity, const QString& customerKey, const QString& customerKind);

private:
    void chooseMeasure();
    void chooseOpportunity(int row);

    PipelineFilter m_filter;
    QList<PipelineStage> m_figures;
    QString m_shownStage; // listed in DBGridStage
};

} // namespace qxd
