#pragma once
#include <QPointer>
#include <QWidget>

class QChart;
class QChartView;
class QImage;
class QScrollArea;

namespace qxd {

class ClientDataSet;

// One series drawn from a data set: a label column and a value column, one
// point per row, as bars or as a pie. The binding survives switching between
// the two, and the chart is redrawn whenever the data set changes.
//
// Every chart reads the same way: hovering a bar or slice shows its label and
// value; pie slices under 2% of the whole are gathered into "其他"; long or
// many labels are elided and turned (bars) or move into a legend (pie), so no
// two labels overlap. The context menu copies the chart or saves it as PNG or
// PDF.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    enum class ChartType { Bar, Pie };
    static constexpr double kOtherShare = 0.02; // smaller pie slices go into "其他"
    static constexpr int kMostPoints = 500; // beyond this, the points of one label are summed
    static constexpr int kLabelPointSize = 9; // names on the axes and in the legend

    explicit ChartPanel(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    void setDataSet(ClientDataSet* dataSet, const QString& labelField, const QString& valueField);
    ClientDataSet* dataSet() const;
    void setChartType(ChartType type);
    ChartType chartType() const { return m_type; }
    void setAxesVisible(bool visible);
    // A grid number mask ('#,##0.00') for the values in hover texts and on the
    // value axis; empty: the general form.
    void setValueFormat(const QString& mask);

    // Redraws now; changes of the data set are otherwise drawn once, when
    // control returns to the event loop.
    void refresh();

    // What is drawn, one entry per bar or slice in data set order ("其他" last).
    QStringList labels() const { return m_labels; }
    QList<double> values() const { return m_values; }
    // The hover text of drawn point `index`; empty when there is none.
    QString pointText(int index) const;
    // The text shown while the pointer rests on a point; empty otherwise.
    QString hoverText() const { return m_hoverText; }
    QChart* chart() const { return m_chart; }

    // The chart as it is shown, at twice the screen's resolution.
    QImage image() const;
    bool writePng(const QString& fileName) const;
    bool writePdf(const QString& fileName) const; // one landscape A4 page, vector drawing

public Q_SLOTS:
    // The context menu's commands: ask for a file, write it, say when it failed.
    void savePngAs();
    void savePdfAs();
    void copyToClipboard();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void drawBars(const QStringList& labels, const QList<double>& values);
    void drawPie(const QStringList& labels, const QList<double>& values);
    QString formatValue(double value) const;
    void showHover(int index, bool hovering);
    void showContextMenu(const QPoint& position);
    QString suggestedFileName(const QString& suffix) const;

    static constexpr int kAxisRoom = 110; // a chart's title, value axis and margins, in pixels
    QScrollArea* m_scroll = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QString m_labelField;
    QString m_valueField;
    QString m_valueFormat;
    ChartType m_type = ChartType::Bar;
    bool m_axesVisible = true;
    bool m_refreshPending = false;
    bool m_barsLying = false; // long names: horizontal bars
    QStringList m_labels;
    QList<double> m_values;
    double m_total = 0; // of the pie's positive values
    QStringList m_otherMembers; // the labels gathered into "其他"
    QString m_hoverText;
};

} // namespace qxd
