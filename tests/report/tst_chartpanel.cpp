// The chart panel: one series from a data set as bars or as a pie.
#include "common/chart/ChartPanel.h"
#include "common/data/ClientDataSet.h"
#include "tests/support/Screenshot.h"

#include "common/ui/Dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QClipboard>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLegend>
#include <QPieSeries>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qxd;

// Each test builds its own data set and panel. Setting the data set draws the chart, and changing
// the chart type redraws it from the same points.
class TestChartPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchingKeepsThePoints();
    void repeatedAndEmptyLabelsStayApart();
    void tooManyPointsSummedPerLabel();
    void followsTheDataSet();
    void smallSlicesGatheredIntoOther();
    void hoverShowsTheValue();
    void crowdedLabelsStayApart();
    void manyBarsNameEveryCategory();
    void savedAndCopied();

private:
    // Builds a text label column and a number column from label and value pairs, in order. A value
    // may be a number, text or null.
    static RowSet sales(const QList<std::pair<QString, QVariant>>& points);
};

RowSet TestChartPanel::sales(const QList<std::pair<QString, QVariant>>& points)
{
    RowSet rows;
    rows.columns
        = { { QStringLiteral("D_R_DATE"), FieldType::Text }, { QStringLiteral("N_SUM"), FieldType::Number } };
    for (const auto& [label, value] : points)
        rows.rows.append({ label, value });
    return rows;
}

void TestChartPanel::switchingKeepsThePoints()
{
    ClientDataSet dataSet;
    // Mixed value kinds: a double, an integer, a null and numeric text.
    dataSet.loadRows(sales({ { QStringLiteral("远大科技"), 1250.5 },
        { QStringLiteral("华北律所"), qint64(750) }, { QStringLiteral("无金额"), QVariant() },
        { QStringLiteral("文本金额"), QStringLiteral("500") } }));
    ChartPanel panel;
    panel.resize(640, 420);
    panel.setTitle(QStringLiteral("按客户统计销售金额前20名"));
    // The lower-case field name still finds the D_R_DATE column.
    panel.setDataSet(&dataSet, QStringLiteral("d_r_date"), QStringLiteral("N_SUM"));
    const QStringList labels { QStringLiteral("远大科技"), QStringLiteral("华北律所"),
        QStringLiteral("无金额"), QStringLiteral("文本金额") };
    // The null value reads as 0 and the text "500" as 500.
    const QList<double> values { 1250.5, 750, 0, 500 };

    QCOMPARE(panel.chartType(), ChartPanel::ChartType::Bar);
    QVERIFY(qobject_cast<QBarSeries*>(panel.chart()->series().value(0)));
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), values);
    screenshot(&panel, QStringLiteral("chart-bar.png"));

    panel.setChartType(ChartPanel::ChartType::Pie);
    auto* pie = qobject_cast<QPieSeries*>(panel.chart()->series().value(0));
    QVERIFY(pie);
    QCOMPARE(panel.chart()->series().size(), 1);
    // The pie replaces the bars entirely: a single series and no axes left behind.
    QVERIFY(panel.chart()->axes().isEmpty());
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), values);
    // The percentage is of the total 2500.5: 1250.5 / 2500.5 is 50.01%, shown as 50.0%.
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("远大科技：1250.5（50.0%）"));
    QVERIFY(pie->slices().first()->isLabelVisible());
    screenshot(&panel, QStringLiteral("chart-pie.png"));

    // Switching back to bars keeps the same labels and values.
    panel.setChartType(ChartPanel::ChartType::Bar);
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), values);
}

void TestChartPanel::repeatedAndEmptyLabelsStayApart()
{
    // Two sale lines of one category are two bars, and a line without a category is one more.
    ClientDataSet dataSet;
    dataSet.loadRows(sales({ { QStringLiteral("诉讼"), 3.0 }, { QStringLiteral("诉讼"), 5.0 },
        { QString(), 2.0 }, { QString(), 1.0 } }));
    ChartPanel panel;
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    // Below the point limit nothing is merged, so equal labels stay separate points, and so do
    // empty ones.
    const QStringList labels { QStringLiteral("诉讼"), QStringLiteral("诉讼"), QString(), QString() };
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), (QList<double> { 3, 5, 2, 1 }));
    panel.setChartType(ChartPanel::ChartType::Pie);
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), (QList<double> { 3, 5, 2, 1 }));
}

// Thousands of sale lines cannot be drawn one by one (each would be a hair, and
// the chart would take seconds): beyond the limit a label's points are summed.
void TestChartPanel::tooManyPointsSummedPerLabel()
{
    QList<std::pair<QString, QVariant>> points;
    // Indexes 0 to kMostPoints; multiples of 3 are 诉讼.
    for (int i = 0; i < ChartPanel::kMostPoints + 1; ++i)
        points.append({ i % 3 == 0 ? QStringLiteral("诉讼") : QStringLiteral("顾问"), 1.5 });
    ClientDataSet dataSet;
    dataSet.loadRows(sales(points));
    ChartPanel panel;
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    QCOMPARE(panel.labels(), (QStringList { QStringLiteral("诉讼"), QStringLiteral("顾问") }));
    // The 167 and 334 points add up to kMostPoints + 1, each worth 1.5, listed in the order the
    // labels first appear.
    QCOMPARE(panel.values(), (QList<double> { 167 * 1.5, 334 * 1.5 }));
    panel.setChartType(ChartPanel::ChartType::Pie);
    QCOMPARE(panel.labels(), (QStringList { QStringLiteral("诉讼"), QStringLiteral("顾问") }));
}

void TestChartPanel::followsTheDataSet()
{
    // Held by a pointer so it can be destroyed while the panel lives.
    auto dataSet = std::make_unique<ClientDataSet>();
    dataSet->loadRows(sales({ { QStringLiteral("2024年-03月-31日"), qint64(2) } }));
    ChartPanel panel;
    panel.setDataSet(dataSet.get(), QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    QCOMPARE(panel.values(), QList<double> { 2 });

    dataSet->loadRows(sales({ { QStringLiteral("A"), 1.0 }, { QStringLiteral("B"), 4.0 } }));
    // QTRY allows for the panel updating after the reload rather than at once.
    QTRY_COMPARE(panel.values(), (QList<double> { 1, 4 }));

    // An empty result is an empty chart, in both kinds.
    dataSet->loadRows(sales({}));
    QTRY_VERIFY(panel.chart()->series().isEmpty());
    panel.setChartType(ChartPanel::ChartType::Pie);
    QVERIFY(panel.chart()->series().isEmpty());
    QVERIFY(panel.labels().isEmpty());

    dataSet->loadRows(sales({ { QStringLiteral("C"), 0.0 } }));
    QTRY_COMPARE(panel.values(), QList<double> { 0 }); // a pie of nothing but zeros
    // With a total of 0 the slice label has no percentage.
    QCOMPARE(qobject_cast<QPieSeries*>(panel.chart()->series().value(0))->slices().first()->label(),
        QStringLiteral("C：0"));

    // Destroying the data set empties the chart.
    dataSet.reset();
    QTRY_VERIFY(panel.chart()->series().isEmpty());
}

void TestChartPanel::smallSlicesGatheredIntoOther()
{
    // Three slices under 2% of 100 go into "其他"; the bars keep every point.
    ClientDataSet dataSet;
    // The total is 100. The three small slices of 1, 1.5 and 1 are each under 2% and sum to 3.5.
    dataSet.loadRows(sales({ { QStringLiteral("诉讼"), 50.0 }, { QStringLiteral("顾问"), 30.0 },
        { QStringLiteral("小额甲"), 1.0 }, { QStringLiteral("仲裁"), 16.5 },
        { QStringLiteral("小额乙"), 1.5 }, { QStringLiteral("小额丙"), 1.0 } }));
    ChartPanel panel;
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    QCOMPARE(panel.values().size(), 6);
    panel.setChartType(ChartPanel::ChartType::Pie);
    QCOMPARE(panel.labels(),
        (QStringList { QStringLiteral("诉讼"), QStringLiteral("顾问"), QStringLiteral("仲裁"),
            QStringLiteral("其他") }));
    QCOMPARE(panel.values(), (QList<double> { 50, 30, 16.5, 3.5 }));
    // The gathered slice's text gives its sum and share, then the names it holds, in data order.
    QCOMPARE(panel.pointText(3), QStringLiteral("其他：3.5（3.5%）\n小额甲、小额乙、小额丙"));

    // A slice of exactly 2% stays itself, and one small slice alone keeps its name.
    dataSet.loadRows(sales(
        { { QStringLiteral("甲"), 97.0 }, { QStringLiteral("乙"), 2.0 }, { QStringLiteral("丙"), 1.0 } }));
    QTRY_COMPARE(
        panel.labels(), (QStringList { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") }));
}

void TestChartPanel::hoverShowsTheValue()
{
    ClientDataSet dataSet;
    dataSet.loadRows(
        sales({ { QStringLiteral("远大科技"), 1250.5 }, { QStringLiteral("华北律所"), 750.0 } }));
    ChartPanel panel;
    // The value format gives the grouping and two decimals seen in the hover text.
    panel.setValueFormat(QStringLiteral("#,##0.00"));
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    auto* bars = qobject_cast<QBarSeries*>(panel.chart()->series().value(0));
    QVERIFY(bars);
    // The hover signal is emitted by hand, so no real mouse is needed.
    Q_EMIT bars->hovered(true, 0, bars->barSets().first());
    QCOMPARE(panel.hoverText(), QStringLiteral("远大科技：1,250.50"));
    Q_EMIT bars->hovered(false, 0, bars->barSets().first());
    QVERIFY(panel.hoverText().isEmpty());

    panel.setChartType(ChartPanel::ChartType::Pie);
    auto* pie = qobject_cast<QPieSeries*>(panel.chart()->series().value(0));
    Q_EMIT pie->hovered(pie->slices().at(1), true);
    // The total is 2000.5, and 750 / 2000.5 is 37.49%, shown as 37.5%. The hovered slice is also
    // pulled out.
    QCOMPARE(panel.hoverText(), QStringLiteral("华北律所：750.00（37.5%）"));
    QVERIFY(pie->slices().at(1)->isExploded());
}

void TestChartPanel::crowdedLabelsStayApart()
{
    // Twenty long names under narrow bars: shortened and turned; as a pie, a legend.
    QList<std::pair<QString, QVariant>> points;
    for (int i = 1; i <= 20; ++i)
        points.append({ QStringLiteral("北京市朝阳区第%1号律师事务所").arg(i), double(100 + i) });
    ClientDataSet dataSet;
    dataSet.loadRows(sales(points));
    ChartPanel panel;
    panel.resize(640, 420);
    panel.setTitle(QStringLiteral("按客户统计销售金额前20名"));
    panel.show();
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    // labels() keeps the full name even where the axis shortens it.
    QCOMPARE(panel.labels().first(), QStringLiteral("北京市朝阳区第1号律师事务所")); // in full
    // The bars lie down: one name per line, the first on top, shortened.
    QVERIFY(qobject_cast<QHorizontalBarSeries*>(panel.chart()->series().value(0)));
    auto* axis = qobject_cast<QBarCategoryAxis*>(panel.chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QVERIFY(axis->categories().last().startsWith(QStringLiteral("北京市")));
    // Shortened names end in an ellipsis character.
    QVERIFY(axis->categories().last().contains(QChar(0x2026)));
    auto* bars = qobject_cast<QAbstractBarSeries*>(panel.chart()->series().value(0));
    // Lying bars run from the bottom up, so bar 19 at the top is the first point, with value 101.
    Q_EMIT bars->hovered(true, 19, bars->barSets().first()); // the top bar
    QCOMPARE(panel.hoverText(), QStringLiteral("北京市朝阳区第1号律师事务所：101"));
    screenshot(&panel, QStringLiteral("chart-bar-crowded.png"));

    panel.setChartType(ChartPanel::ChartType::Pie);
    auto* pie = qobject_cast<QPieSeries*>(panel.chart()->series().value(0));
    QVERIFY(panel.chart()->legend()->isVisible());
    // With a crowded pie, names move to the legend and slice labels are hidden.
    QVERIFY(!pie->slices().first()->isLabelVisible());
    // No more slices than the legend has lines: the smallest go into "其他".
    QCOMPARE(panel.labels().last(), QStringLiteral("其他"));
    QVERIFY(panel.labels().contains(QStringLiteral("北京市朝阳区第20号律师事务所")));
    QVERIFY(!panel.labels().contains(QStringLiteral("北京市朝阳区第1号律师事务所")));
    screenshot(&panel, QStringLiteral("chart-pie-crowded.png"));

    // A ranking with ties: of equal slices, the last of the list go into
    // "其他", the first stay named.
    for (auto& point : points)
        point.second = 18.0;
    dataSet.loadRows(sales(points));
    QTRY_COMPARE(panel.labels().first(), QStringLiteral("北京市朝阳区第1号律师事务所"));
    QCOMPARE(panel.labels().last(), QStringLiteral("其他"));
    QVERIFY(!panel.labels().contains(QStringLiteral("北京市朝阳区第20号律师事务所")));
}

// Qt hides an axis name that touches its neighbour: with many categories the
// lying bars get a line each, the chart grows taller than the panel and scrolls,
// and every name is drawn.
void TestChartPanel::manyBarsNameEveryCategory()
{
    QList<std::pair<QString, QVariant>> points;
    QStringList names;
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("业务类别%1").arg(i);
        points.append({ names.last(), double(i) });
    }
    ClientDataSet dataSet;
    dataSet.loadRows(sales(points));
    ChartPanel panel;
    panel.resize(480, 360);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    QVERIFY(qobject_cast<QHorizontalBarSeries*>(panel.chart()->series().value(0)));
    // The scrolling chart view is found by its object name.
    auto* view = panel.findChild<QWidget*>(QStringLiteral("ChartView"));
    // The view asks for more height than the panel has, so it scrolls.
    QVERIFY(view->minimumHeight() > panel.height());
    // QTRY waits for the layout to give the view its minimum height.
    QTRY_COMPARE(view->height(), view->minimumHeight());
    // Lets pending layout run so the axis text items are placed before they are read.
    QCoreApplication::processEvents();
    QStringList drawn;
    // Collects the visible text items, which include the axis category names.
    for (QGraphicsItem* item : panel.chart()->scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible())
            drawn << text->toPlainText();
    }
    for (const QString& name : names)
        QVERIFY2(drawn.contains(name), qPrintable(name));
    screenshot(&panel, QStringLiteral("chart-bar-many.png"));

    // Back to a pie: the chart fits the panel again.
    panel.setChartType(ChartPanel::ChartType::Pie);
    // A pie drops the extra height request.
    QCOMPARE(view->minimumHeight(), 0);
}

void TestChartPanel::savedAndCopied()
{
    // In test mode the file dialogs take their answer from setNextFileName.
    Dialogs::setTestMode(true);
    ClientDataSet dataSet;
    dataSet.loadRows(sales({ { QStringLiteral("诉讼代理"), 60.0 }, { QStringLiteral("法律顾问"), 40.0 } }));
    ChartPanel panel;
    panel.resize(640, 420);
    panel.setTitle(QStringLiteral("按金额统计"));
    panel.setChartType(ChartPanel::ChartType::Pie);
    panel.setDataSet(&dataSet, QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    panel.show();
    QTemporaryDir folder;

    const QString png = folder.filePath(QStringLiteral("图表.png"));
    Dialogs::setNextFileName(png);
    panel.savePngAs();
    const QImage picture(png);
    QVERIFY(!picture.isNull());
    // The saved image is twice the panel's size in each direction.
    QCOMPARE(picture.size(), panel.size() * 2);

    const QString pdf = folder.filePath(QStringLiteral("图表.pdf"));
    Dialogs::setNextFileName(pdf);
    panel.savePdfAs();
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-".
    QVERIFY(written.read(5) == "%PDF-");
    // The Chinese text is text in the PDF, not boxes.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    // Allows the converter up to 30 seconds.
    QVERIFY(text.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(
        extracted.contains(QStringLiteral("按金额统计")) && extracted.contains(QStringLiteral("诉讼代理")),
        qPrintable(extracted));

    // A file that cannot be written is said so.
    Dialogs::clearShown();
    // The folder does not exist, so saving fails and a message is shown.
    Dialogs::setNextFileName(folder.filePath(QStringLiteral("无此目录/图表.pdf")));
    panel.savePdfAs();
    QVERIFY(Dialogs::lastShown().text.startsWith(QStringLiteral("图表未能保存到")));

    panel.copyToClipboard();
    // The clipboard image is also twice the panel's size.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), panel.size() * 2);
}

QTEST_MAIN(TestChartPanel)
#include "tst_chartpanel.moc"
