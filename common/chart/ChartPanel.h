#pragma once
#include <QPointer>
#include <QWidget>

class QChart;
class QChartView;

namespace qxd {

class ClientDataSet;

// One series drawn from a data set: a label column and a value column, one
// point per row, as bars or as a pie. The binding survives switching between
// the two, and the chart is redrawn whenever the data set changes.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    enum class ChartType { Bar, Pie };

    explicit ChartPanel(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    void setDataSet(ClientDataSet* dataSet, const QString& labelField, const QString& valueField);
    void setChartType(ChartType type);
    ChartType chartType() const { return m_type; }
    void setAxesVisible(bool visible);

    // Redraws now; changes of the data set are otherwise drawn once, when
    // control returns to the event loop.
    void refresh();

    // What is drawn, one entry per point in data set order.
    QStringList labels() const;
    QList<double> values() const;
    QChart* chart() const { return m_chart; }

private:
    void scheduleRefresh();
    void drawBars(const QStringList& labels, const QList<double>& values);
    void drawPie(const QStringList& labels, const QList<double>& values);

    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QString m_labelField;
    QString m_valueField;
    ChartType m_type = ChartType::Bar;
    bool m_axesVisible = true;
    bool m_refreshPending = false;
};

} // namespace qxd
