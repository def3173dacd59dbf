#include "common/chart/ChartPanel.h"

#include "common/data/ClientDataSet.h"
#include "common/grid/GridFormat.h"
#include "common/ui/Dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLegend>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qxd {

namespace {

// A category axis drops repeated and empty names, but two rows with the same
// label are two bars: such labels get invisible zero-width spaces to stay apart.
constexpr QChar zeroWidthSpace(0x200B);

QStringList distinctCategories(const QStringList& labels)
{
    QStringList categories;
    QHash<QString, int> repeats; // label -> how many times it came already
    for (const QString& label : labels) {
        int& seen = repeats[label];
        categories << label + QString(seen + (label.isEmpty() ? 1 : 0), zeroWidthSpace);
        ++seen;
    }
    return categories;
}

// A value as a chart's point: numbers as they are, texts when they read as a
// number, anything else (NULL) as 0.
double pointValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return valueText(value).trimmed().toDouble();
    default:
        return 0;
    }
}

QString percentText(double value, double total)
{
    return QString::number(value * 100.0 / total, 'f', 1) + u'%';
}

QString otherLabel()
{
    return QStringLiteral("其他");
}

// Longest label drawn in full: about eight Chinese characters.
int labelWidthLimit(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QString(8, QChar(0x4E2D)));
}

// The height a lying bar needs for its name not to touch the next one.
int lineHeight(const QFontMetrics& metrics)
{
    return metrics.height() * 3 / 2;
}

// A pie whose labels would crowd: many slices, or two small ones side by side
// (their labels would sit on each other). Such a pie shows a legend instead.
bool crowdedPie(const QList<double>& shares)
{
    constexpr int mostLabels = 8;
    if (shares.size() > mostLabels)
        return true;
    if (shares.size() < 2)
        return false;
    for (qsizetype i = 0; i < shares.size(); ++i)
        if (shares[i] + shares[(i + 1) % shares.size()] < 0.08)
            return true;
    return false;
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
    // A chart of many lying bars is taller than the panel and scrolls.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ChartScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ChartPanel::showContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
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

ClientDataSet* ChartPanel::dataSet() const
{
    return m_dataSet;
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

void ChartPanel::setValueFormat(const QString& mask)
{
    m_valueFormat = mask;
    refresh();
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

void ChartPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // How labels fit (elided, turned, legend) depends on the width.
    if (!m_labels.isEmpty())
        scheduleRefresh();
}

void ChartPanel::refresh()
{
    m_refreshPending = false;
    m_hoverText.clear();
    m_labels.clear();
    m_values.clear();
    m_otherMembers.clear();
    m_total = 0;
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_chart->legend()->hide();
    m_view->setMinimumHeight(0);
    QStringList labels;
    QList<double> values;
    if (m_dataSet) {
        const ClientDataSet& rows = *m_dataSet;
        const int labelColumn = rows.columnIndex(m_labelField);
        const int valueColumn = rows.columnIndex(m_valueField);
        if (labelColumn >= 0 && valueColumn >= 0) {
            // More points than a chart can show one by one: the points of one
            // label are summed as they are read, in the order the labels first
            // come, so that a long result draws at once and reads as the share
            // of each label.
            const int count = rows.RecordCount();
            const bool summing = count > kMostPoints;
            QHash<QString, qsizetype> at;
            for (int r = 0; r < count; ++r) {
                QString label = valueText(rows.value(r, labelColumn));
                const double value = pointValue(rows.value(r, valueColumn));
                if (summing) {
                    const auto found = at.constFind(label);
                    if (found != at.cend()) {
                        values[*found] += value;
                        continue;
                    }
                    at.insert(label, values.size());
                }
                labels << std::move(label);
                values << value;
            }
        } else if (!rows.columns().isEmpty()) {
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

QString ChartPanel::formatValue(double value) const
{
    if (m_valueFormat.isEmpty())
        return numberText(value);
    return DisplayFormat(m_valueFormat).numberText(value);
}

void ChartPanel::drawBars(const QStringList& labels, const QList<double>& values)
{
    m_labels = labels;
    m_values = values;
    auto* categories = new QBarCategoryAxis;
    // One readable size for the names, whatever the theme's default.
    QFont labelFont = categories->labelsFont();
    labelFont.setPointSize(kLabelPointSize);
    categories->setLabelsFont(labelFont);
    const QFontMetrics metrics(labelFont);
    const int count = int(labels.size());
    // Room per bar: the plot is the visible area less the value axis and margins.
    const QSize visible = size(); // the scroll area fills the panel
    const double room = qMax(40, visible.width() - kAxisRoom) / double(count);
    const int limit = labelWidthLimit(metrics);
    QStringList shown;
    int widest = 0;
    for (const QString& label : labels) {
        shown << metrics.elidedText(label, Qt::ElideMiddle, limit);
        widest = qMax(widest, metrics.horizontalAdvance(shown.last()));
    }
    // Names too wide to stand side by side: the bars lie down, one name per
    // line on the left, the first point on top. The axis hides a name that
    // touches its neighbour, so each line gets the height of a name and the
    // chart grows beyond the visible area (which then scrolls) when needed.
    m_barsLying = widest > room - 8;
    QList<double> drawn = values;
    int height = 0; // as tall as the visible area
    if (m_barsLying) {
        const int needed = count * lineHeight(metrics) + kAxisRoom;
        if (needed > visible.height())
            height = needed;
        std::reverse(shown.begin(), shown.end());
        std::reverse(drawn.begin(), drawn.end());
    }
    m_view->setMinimumHeight(height);
    auto* set = new QBarSet(m_valueField);
    set->append(drawn);
    set->setLabelColor(QColor(0x33, 0x33, 0x33)); // the theme's white is meant for labels inside the bar
    QAbstractBarSeries* series = m_barsLying ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                             : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    m_chart->addSeries(series);
    // The names are shortened here already; the axis would cut them to "…".
    categories->setTruncateLabels(false);
    categories->append(distinctCategories(shown));
    m_chart->addAxis(categories, m_barsLying ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(categories);

    // Values beside the bars only while each fits over its own bar.
    int widestValue = 0;
    for (double value : values)
        widestValue = qMax(widestValue, metrics.horizontalAdvance(numberText(value)));
    series->setLabelsVisible(m_barsLying || widestValue < room - 4);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(15);

    auto* valueAxis = new QValueAxis;
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    // Room beyond the longest bar for its label; a zero line always shown.
    valueAxis->setRange(qMin(0.0, *low * 1.15), qMax(*high * 1.15, *low < 0 ? 0.0 : 1.0));
    valueAxis->applyNiceNumbers();
    valueAxis->setLabelFormat(QStringLiteral("%.10g"));
    m_chart->addAxis(valueAxis, m_barsLying ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(valueAxis);
    setAxesVisible(m_axesVisible);

    connect(series, &QAbstractBarSeries::hovered, this, [this, count](bool status, int index, QBarSet*) {
        showHover(m_barsLying ? count - 1 - index : index, status);
    });
}

void ChartPanel::drawPie(const QStringList& labels, const QList<double>& values)
{
    for (double value : values)
        m_total += qMax(value, 0.0);
    // Slices under 2% are gathered into "其他" when there are two or more of
    // them; a single one keeps its own name.
    QList<int> small;
    if (m_total > 0)
        for (qsizetype i = 0; i < values.size(); ++i)
            if (qMax(values[i], 0.0) < m_total * kOtherShare)
                small << int(i);
    if (small.size() < 2)
        small.clear();
    // A legend names as many slices as it has lines; the smallest of the
    // others join "其他" too.
    QFont legendFont = m_chart->legend()->font();
    legendFont.setPointSize(kLabelPointSize);
    m_chart->legend()->setFont(legendFont);
    const int legendLines = qMax(4, (qMax(height(), 200) - 120) / (QFontMetrics(legendFont).height() + 6));
    const qsizetype slices = values.size() - small.size() + (small.isEmpty() ? 0 : 1);
    if (slices > 8 && slices > legendLines) {
        QList<int> bySize;
        for (int i = 0; i < values.size(); ++i)
            if (!small.contains(i))
                bySize << i;
        // Smallest first; of equal slices the later ones first, so that a
        // ranking with ties keeps its head named.
        std::sort(bySize.begin(), bySize.end(),
            [&](int a, int b) { return values[a] < values[b] || (values[a] == values[b] && a > b); });
        const qsizetype named = legendLines - 1;
        small << bySize.mid(0, bySize.size() - named);
    }
    double other = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (small.contains(int(i))) {
            other += qMax(values[i], 0.0);
            m_otherMembers << labels[i];
            continue;
        }
        m_labels << labels[i];
        m_values << values[i];
    }
    if (!m_otherMembers.isEmpty()) {
        m_labels << otherLabel();
        m_values << other;
    }

    auto* series = new QPieSeries;
    QList<double> shares;
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        shares << (m_total > 0 ? qMax(m_values[i], 0.0) / m_total : 0);
    const bool crowded = crowdedPie(shares);
    // Beside a slice: name, value and share. In the legend, whose width the
    // chart limits (it would cut the text), the value goes when the longest
    // line would not fit; hovering still shows it.
    const QFontMetrics metrics(crowded ? legendFont : m_chart->font());
    const auto text = [&](qsizetype i, bool withValue) {
        QString line = metrics.elidedText(m_labels[i], Qt::ElideMiddle, labelWidthLimit(metrics));
        if (withValue)
            line += QStringLiteral("：") + formatValue(m_values[i]);
        if (m_total > 0)
            line += QStringLiteral("（%1）").arg(percentText(qMax(m_values[i], 0.0), m_total));
        return line;
    };
    bool withValues = true;
    if (crowded) {
        const int legendRoom = width() / 4; // what the chart leaves the legend, less its marker
        for (qsizetype i = 0; i < m_labels.size() && withValues; ++i)
            withValues = metrics.horizontalAdvance(text(i, true)) <= legendRoom;
    }
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        QPieSlice* slice = series->append(text(i, withValues), m_values[i]);
        slice->setLabelVisible(!crowded);
    }
    series->setPieSize(crowded ? 0.8 : 0.5); // labels beside the slices need room
    m_chart->addSeries(series);
    if (crowded) {
        m_chart->legend()->setAlignment(Qt::AlignRight);
        m_chart->legend()->show();
    }
    connect(series, &QPieSeries::hovered, this, [this, series](QPieSlice* slice, bool state) {
        slice->setExploded(state);
        showHover(int(series->slices().indexOf(slice)), state);
    });
}

QString ChartPanel::pointText(int index) const
{
    if (index < 0 || index >= m_labels.size())
        return {};
    QString text = (m_labels[index].isEmpty() ? QStringLiteral("（空）") : m_labels[index])
        + QStringLiteral("：") + formatValue(m_values[index]);
    if (m_type == ChartType::Pie && m_total > 0)
        text += QStringLiteral("（%1）").arg(percentText(qMax(m_values[index], 0.0), m_total));
    if (m_type == ChartType::Pie && !m_otherMembers.isEmpty() && index == m_labels.size() - 1) {
        constexpr int shownMembers = 10;
        QStringList members = m_otherMembers.mid(0, shownMembers);
        if (m_otherMembers.size() > shownMembers)
            members << QStringLiteral("…共 %1 项").arg(m_otherMembers.size());
        text += u'\n' + members.join(QStringLiteral("、"));
    }
    return text;
}

void ChartPanel::showHover(int index, bool hovering)
{
    m_hoverText = hovering ? pointText(index) : QString();
    if (m_hoverText.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), m_hoverText, m_view);
}

QImage ChartPanel::image() const
{
    constexpr int scale = 2;
    QImage picture(m_view->size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->render(&painter);
    return picture;
}

bool ChartPanel::writePng(const QString& fileName) const
{
    return image().save(fileName, "PNG");
}

bool ChartPanel::writePdf(const QString& fileName) const
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setTitle(title());
    writer.setCreator(QStringLiteral("QXD_ZIDE"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The view as shown, scaled to the page; text stays text (searchable).
    m_view->render(&painter, QRectF(painter.viewport()), m_view->viewport()->rect(), Qt::KeepAspectRatio);
    return painter.end();
}

QString ChartPanel::suggestedFileName(const QString& suffix) const
{
    QString name = title().trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("图表");
    return QDir::home().filePath(name + u'.' + suffix);
}

void ChartPanel::savePngAs()
{
    const QString fileName = Dialogs::saveFileName(this, QStringLiteral("保存图表"),
        suggestedFileName(QStringLiteral("png")), QStringLiteral("PNG 图片 (*.png)"));
    if (fileName.isEmpty())
        return;
    if (!writePng(fileName))
        Dialogs::warning(this, QStringLiteral("图表未能保存到 %1").arg(QDir::toNativeSeparators(fileName)));
}

void ChartPanel::savePdfAs()
{
    const QString fileName = Dialogs::saveFileName(this, QStringLiteral("保存图表"),
        suggestedFileName(QStringLiteral("pdf")), QStringLiteral("PDF 文件 (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!writePdf(fileName))
        Dialogs::warning(this, QStringLiteral("图表未能保存到 %1").arg(QDir::toNativeSeparators(fileName)));
}

void ChartPanel::copyToClipboard()
{
    QGuiApplication::clipboard()->setImage(image());
}

void ChartPanel::showContextMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("复制图表"), this, &ChartPanel::copyToClipboard);
    menu.addAction(QStringLiteral("保存为图片(PNG)..."), this, &ChartPanel::savePngAs);
    menu.addAction(QStringLiteral("保存为PDF..."), this, &ChartPanel::savePdfAs);
    menu.exec(m_view->mapToGlobal(position));
}

} // namespace qxd
