// The chart panel: one series from a data set as bars or as a pie.
#include "common/chart/ChartPanel.h"
#include "common/data/ClientDataSet.h"
#include "tests/support/Screenshot.h"

#include <QBarSeries>
#include <QChart>
#include <QPieSeries>
#include <QTest>

using namespace qxd;

class TestChartPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchingKeepsThePoints();
    void repeatedAndEmptyLabelsStayApart();
    void followsTheDataSet();

private:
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
    dataSet.loadRows(sales({ { QStringLiteral("远大科技"), 1250.5 },
        { QStringLiteral("华北律所"), qint64(750) }, { QStringLiteral("无金额"), QVariant() },
        { QStringLiteral("文本金额"), QStringLiteral("500") } }));
    ChartPanel panel;
    panel.resize(640, 420);
    panel.setTitle(QStringLiteral("按客户统计销售金额前20名"));
    panel.setDataSet(&dataSet, QStringLiteral("d_r_date"), QStringLiteral("N_SUM"));
    const QStringList labels { QStringLiteral("远大科技"), QStringLiteral("华北律所"),
        QStringLiteral("无金额"), QStringLiteral("文本金额") };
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
    QVERIFY(panel.chart()->axes().isEmpty());
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), values);
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("远大科技：1250.5（50.0%）"));
    QVERIFY(pie->slices().first()->isLabelVisible());
    screenshot(&panel, QStringLiteral("chart-pie.png"));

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
    const QStringList labels { QStringLiteral("诉讼"), QStringLiteral("诉讼"), QString(), QString() };
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), (QList<double> { 3, 5, 2, 1 }));
    panel.setChartType(ChartPanel::ChartType::Pie);
    QCOMPARE(panel.labels(), labels);
    QCOMPARE(panel.values(), (QList<double> { 3, 5, 2, 1 }));
}

void TestChartPanel::followsTheDataSet()
{
    auto dataSet = std::make_unique<ClientDataSet>();
    dataSet->loadRows(sales({ { QStringLiteral("2024年-03月-31日"), qint64(2) } }));
    ChartPanel panel;
    panel.setDataSet(dataSet.get(), QStringLiteral("D_R_DATE"), QStringLiteral("N_SUM"));
    QCOMPARE(panel.values(), QList<double> { 2 });

    dataSet->loadRows(sales({ { QStringLiteral("A"), 1.0 }, { QStringLiteral("B"), 4.0 } }));
    QTRY_COMPARE(panel.values(), (QList<double> { 1, 4 }));

    // An empty result is an empty chart, in both kinds.
    dataSet->loadRows(sales({}));
    QTRY_VERIFY(panel.chart()->series().isEmpty());
    panel.setChartType(ChartPanel::ChartType::Pie);
    QVERIFY(panel.chart()->series().isEmpty());
    QVERIFY(panel.labels().isEmpty());

    dataSet->loadRows(sales({ { QStringLiteral("C"), 0.0 } }));
    QTRY_COMPARE(panel.values(), QList<double> { 0 }); // a pie of nothing but zeros
    QCOMPARE(qobject_cast<QPieSeries*>(panel.chart()->series().value(0))->slices().first()->label(),
        QStringLiteral("C：0"));

    dataSet.reset();
    QTRY_VERIFY(panel.chart()->series().isEmpty());
}

QTEST_MAIN(TestChartPanel)
#include "tst_chartpanel.moc"
