// The sales pipeline on a small fixture of opportunities across stages,
// salespeople and completion dates: the firm-wide "销售漏斗" with its
// filters, the drill-down to a stage and on to the customer, and one
// customer's pipeline on the register page.
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerXinXi.h"
#include "client/sales/SalesPipeline.h"
#include "client/statistics/SalesFunnel.h"

#include "common/chart/ChartPanel.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"
#include "tests/sales/DealsFixture.h"
#include "tests/support/ModalSteps.h"

#include <QDate>

using namespace qxd;

namespace {
// "stage count expected weighted" per stage, amounts in yuan with two decimals.
QStringList shown(const QList<PipelineStage>& figures)
{
    // Builds one line per stage by splitting each cent amount into yuan and a two-digit,
    // zero-padded remainder. For example, 20050 cents becomes 200.50 and 10025 becomes 100.25. The
    // lines keep the order of figures(), which the expected lists depend on.
    QStringList lines;
    for (const PipelineStage& f : figures)
        lines << QStringLiteral("%1 %2 %3.%4 %5.%6")
                     .arg(f.stage)
                     .arg(f.count)
                     .arg(f.expectedCents / 100)
                     .arg(f.expectedCents % 100, 2, 10, QLatin1Char('0'))
                     .arg(f.weightedCents / 100)
                     .arg(f.weightedCents % 100, 2, 10, QLatin1Char('0'));
    return lines;
}
} // namespace

// The seven opportunities are inserted once in initTestCase and shared by every test below. No
// test changes them, so each expected figure is worked out from that one fixture.
class TstPipeline : public QObject {
    Q_OBJECT

private:
    DealsFixture m_firm;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_firm.start(), qPrintable(m_firm.client().lastError()));
        // Won and lost deals are closed; a stage typed by hand has no probability.
        const QStringList rows {
            QStringLiteral("'KH90000001', '初步接洽', 100, 10, '张三', '2024-03-01'"),
            QStringLiteral("'KH90000001', '方案报价', 200.1, 50, '李四', '2024-04-15'"),
            QStringLiteral("'KH90000002', '方案报价', 0.3, 50, '张三', '2024-05-01'"),
            QStringLiteral("'KH90000002', '方案报价', 0.1, 50, '张三', '2024-05-02'"),
            QStringLiteral("'KH90000002', '签约成交', 999, 100, '张三', '2024-04-01'"),
            QStringLiteral("'KH90000001', '失败', 5, 0, '李四', '2024-04-01'"),
            QStringLiteral("'KH90000002', '自拟阶段', 10, null, '张三', '2024-03-10'"),
        };
        for (const QString& row : rows)
            QVERIFY(m_firm.run(QStringLiteral(
                "insert into T_KH_XSJH(N_KH_ID, N_JD, F_JE, F_JL, N_YWYG_ID, D_WC_DATE) values(%1)")
                                   .arg(row)));
    }

    void figures_data()
    {
        QTest::addColumn<QString>("salesperson");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        // The three 方案报价 rows sum to 200.1 + 0.3 + 0.1 = 200.50, which at 50% weights to 100.25.
        // 初步接洽 is 100 at 10%, giving 10.00. The null probability leaves 自拟阶段 weighted 0.00. 签约成交
        // and 失败 appear in no row.
        QTest::newRow("the whole firm")
            << QString() << QDate() << QDate()
            << QStringList { QStringLiteral("初步接洽 1 100.00 10.00"),
                   QStringLiteral("方案报价 3 200.50 100.25"), QStringLiteral("自拟阶段 1 10.00 0.00") };
        // Only 张三's rows count here. 方案报价 loses 李四's 200.1 and keeps 0.3 + 0.1 = 0.40, weighted
        // 0.20.
        QTest::newRow("one salesperson")
            << QStringLiteral("张三") << QDate() << QDate()
            << QStringList { QStringLiteral("初步接洽 1 100.00 10.00"),
                   QStringLiteral("方案报价 2 0.40 0.20"), QStringLiteral("自拟阶段 1 10.00 0.00") };
        // For 2024-04-01 to 2024-05-01, 方案报价 keeps 04-15 and 05-01 (200.1 + 0.3 = 200.40) and
        // loses 05-02, so the end date is inclusive. 初步接洽, dated 03-01, is still listed with
        // zeros, while 自拟阶段, dated 03-10, is not listed at all.
        QTest::newRow("completion dates") << QString() << QDate(2024, 4, 1) << QDate(2024, 5, 1)
                                          << QStringList { QStringLiteral("初步接洽 0 0.00 0.00"),
                                                 QStringLiteral("方案报价 2 200.40 100.20") };
    }
    void figures()
    {
        QFETCH(QString, salesperson);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        TfrmSalesFunnel funnel;
        QCOMPARE(funnel.windowTitle(), QStringLiteral("销售漏斗"));
        funnel.EditYWY->setText(salesperson);
        // An invalid date in the data row leaves that picker as the funnel opened it, so the first
        // two rows apply no date filter.
        if (from.isValid())
            funnel.DateFrom->setDateValue(from);
        if (to.isValid())
            funnel.DateTo->setDateValue(to);
        // query() must succeed before the figures, the data set and the chart are read; all three
        // must agree on the number of stages.
        QVERIFY(funnel.query());
        QCOMPARE(shown(funnel.Pipeline->figures()), expected);
        QCOMPARE(funnel.Pipeline->CDSFunnel->RecordCount(), expected.size());
        // The chart is refreshed before its labels are counted, so the count reflects the stages
        // just queried.
        funnel.Pipeline->DBChartFunnel->refresh();
        QCOMPARE(funnel.Pipeline->DBChartFunnel->labels().size(), expected.size());
    }

    // A stage lists its opportunities; one of them opens its customer's register.
    void drillDownToTheCustomer()
    {
        TfrmSalesFunnel funnel;
        // No query is run first. Stage 1 lists three records, matching the three open 方案报价 rows,
        // with KH90000001 first and KH90000002 second.
        QVERIFY(funnel.Pipeline->showStage(1));
        QCOMPARE(funnel.Pipeline->CDSStage->RecordCount(), 3);
        QCOMPARE(funnel.Pipeline->CDSStage->FieldByName(QStringLiteral("N_KH_NAME")).AsString(),
            QStringLiteral("甲公司有限责任公司"));
        QString opened;
        // The handler is registered before the double-click that opens the register, and it
        // records the key the register was opened on.
        insideModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* reg) { opened = reg->customerKey(); });
        Q_EMIT funnel.Pipeline->DBGridStage->rowDoubleClicked(0);
        QCOMPARE(opened, QStringLiteral("KH90000001"));
        // An individual customer opens in the individual register.
        insideModal<TFrmCustomerXinXi_GeRen>(
            [&](TFrmCustomerXinXi_GeRen* reg) { opened = reg->customerKey(); });
        Q_EMIT funnel.Pipeline->DBGridStage->rowDoubleClicked(1);
        QCOMPARE(opened, QStringLiteral("KH90000002"));
    }

    // The page "销售机会" shows the shown customer's pipeline only.
    void customerPage()
    {
        CustomerPages pages;
        // The expected figures are KH90000001's open rows: 初步接洽 100 at 10%, and 方案报价 200.1 at 50%
        // = 100.05. Its 失败 row is left out.
        pages.loadFor(QString::fromLatin1(DealsFixture::kFirm), QStringLiteral("甲公司"));
        pages.setCurrentWidget(pages.TabSheet6);
        auto* pipeline = pages.findChild<PipelinePanel*>();
        QVERIFY(pipeline);
        QCOMPARE(shown(pipeline->figures()),
            (QStringList {
                QStringLiteral("初步接洽 1 100.00 10.00"), QStringLiteral("方案报价 1 200.10 100.05") }));
    }
};

QTEST_MAIN(TstPipeline)
#include "tst_pipeline.moc"
