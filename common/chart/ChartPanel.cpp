#include "common/chart/ChartPanel.h"

#include "common/data/ClientDataSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qxd {

namespace {

// A category axis drops repeated and empty names, but two rows with the same
// label are two bars: such labels get invisible zero-width spaces to stay apart.
constexpr QChar zeroWidthSpace(0x200B);
constexpr const char* pointLabelProperty = "pointLabel";

QStringList distinctCategories(const QStringList& labels)
{
    QStringList categories;
    for (const QString& label : labels) {
        QString category = label;
        while (category.isEmpty() || categories.contains(category))
            category += zeroWidthSpace;
        categories << category;
    }
    return categories;
}

QString percentText(double value, double total)
{
    return QString::number(value * 100.0 / total, 'f', 1) + u'%';
}

} // namespace

ChartPanel::ChartPanel(QWidget* parent)
    : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->hide();
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void ChartPanel::setTitle(const QString& title)
{
    m_chart->setTitle(title);
    m_view->setAccessibleName(title);
}

QString ChartPanel::title() const
{
    return m_chart->title();
}

void ChartPanel::setDataSet(ClientDataSet* dataSet, const QString& labelField, const QString& valueField)
{
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    m_labelField = labelField;
    m_valueField = valueField;
    if (dataSet) {
        m_connections << connect(dataSet, &ClientDataSet::dataReset, this, &ChartPanel::scheduleRefresh)
                      << connect(dataSet, &ClientDataSet::rowInserted, this, &ChartPanel::scheduleRefresh)
                      << connect(dataSet, &ClientDataSet::rowRemoved, this, &ChartPanel::scheduleRefresh)
                      << connect(dataSet, &ClientDataSet::rowUpdated, this, &ChartPanel::scheduleRefresh)
                      << connect(dataSet, &QObject::destroyed, this, &ChartPanel::scheduleRefresh);
    }
    refresh();
}

void ChartPanel::setChartType(ChartType type)
{
    if (type == m_type)
        return;
    m_type = type;
    refresh();
}

void ChartPanel::setAxesVisible(bool visible)
{
    m_axesVisible = visible;
    for (QAbstractAxis* axis : m_chart->axes())
        axis->setVisible(visible);
}

void ChartPanel::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void ChartPanel::refresh()
{
    m_refreshPending = false;
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    QStringList labels;
    QList<double> values;
    if (m_dataSet) {
        const RowSet& rows = m_dataSet->rowSet();
        const int labelColumn = rows.columnIndex(m_labelField);
        const int valueColumn = rows.columnIndex(m_valueField);
        if (labelColumn >= 0 && valueColumn >= 0) {
            for (const Row& row : rows.rows) {
                labels << valueText(row.value(labelColumn));
                values << valueText(row.value(valueColumn)).trimmed().toDouble(); // NULL and text: 0
            }
        } else if (!rows.columns.isEmpty()) {
            qWarning("ChartPanel: the data set has no column %s or %s", qPrintable(m_labelField),
                qPrintable(m_valueField));
        }
    }
    if (labels.isEmpty())
        return;
    if (m_type == ChartType::Bar)
        drawBars(labels, values);
    else
        drawPie(labels, values);
}

void ChartPanel::drawBars(const QStringList& labels, const QList<double>& values)
{
    auto* set = new QBarSet(m_valueField);
    set->append(values);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(15);
    set->setLabelColor(QColor(0x33, 0x33, 0x33)); // the theme's white is meant for labels inside the bar
    m_chart->addSeries(series);

    auto* categories = new QBarCategoryAxis;
    categories->append(distinctCategories(labels));
    m_chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    auto* valueAxis = new QValueAxis;
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    // Room above the highest bar for its label; a zero line always shown.
    valueAxis->setRange(qMin(0.0, *low * 1.15), qMax(*high * 1.15, *low < 0 ? 0.0 : 1.0));
    valueAxis->applyNiceNumbers();
    valueAxis->setLabelFormat(QStringLiteral("%.10g"));
    m_chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(valueAxis);
    setAxesVisible(m_axesVisible);
}

void ChartPanel::drawPie(const QStringList& labels, const QList<double>& values)
{
    auto* series = new QPieSeries;
    double total = 0;
    for (double value : values)
        total += qMax(value, 0.0);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QPieSlice* slice = series->append(labels[i], values[i]);
        slice->setProperty(pointLabelProperty, labels[i]); // the shown label also carries the value
        QString text = labels[i] + QStringLiteral("：") + numberText(values[i]);
        if (total > 0)
            text += QStringLiteral("（%1）").arg(percentText(qMax(values[i], 0.0), total));
        slice->setLabel(text);
        slice->setLabelVisible(true);
    }
    series->setPieSize(0.5); // room for the labels beside the slices
    m_chart->addSeries(series);
}

QStringList ChartPanel::labels() const
{
    QStringList result;
    for (QAbstractSeries* series : m_chart->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (QPieSlice* slice : pie->slices())
                result << slice->property(pointLabelProperty).toString();
        } else if (!m_chart->axes(Qt::Horizontal).isEmpty()) {
            if (auto* axis = qobject_cast<QBarCategoryAxis*>(m_chart->axes(Qt::Horizontal).first()))
                for (QString category : axis->categories())
                    result << category.remove(zeroWidthSpace);
        }
    }
    return result;
}

QList<double> ChartPanel::values() const
{
    QList<double> result;
    for (QAbstractSeries* series : m_chart->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (QPieSlice* slice : pie->slices())
                result << slice->value();
        } else if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    result << set->at(i);
        }
    }
    return result;
}

} // namespace qxd
