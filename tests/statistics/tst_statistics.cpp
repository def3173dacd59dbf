// The customer statistics and the sales statistics on a real server: periods
// counted back from the server's date, rankings with ties, money to the cent,
// and the sales lines by service category with their conditions.
#include "client/statistics/CustomerSaleStat.h"
#include "client/statistics/CustomerTongJi.h"

#include "common/chart/ChartPanel.h"
#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace qxd;
using Statistic = TfrmCustomerTongJi::Statistic;

namespace {

QString iso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// One column of a data set, row by row, as text.
QStringList column(ClientDataSet* rows, const QString& field)
{
    QStringList texts;
    const int index = rows->columnIndex(field);
    for (int row = 0; row < rows->RecordCount(); ++row)
        texts << valueText(rows->value(row, index));
    return texts;
}

double number(ClientDataSet* rows, int row, const QString& field)
{
    return rows->value(row, rows->columnIndex(field)).toDouble();
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;
    QDate m_today;

    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    void addCustomer(const QString& key, const QString& name, const QString& registered,
        const QString& salesperson = QStringLiteral("王业务"))
    {
        run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_NAME, N_KH_S_NAME, D_R_DATE, N_KY_TYPE,"
                           " N_STATE, N_YWYG_ID) values(%1, %1, %2, %2, %3, '集团客户', '正常', %4)")
                .arg(sqlQuote(key), sqlQuote(name), sqlQuote(registered), sqlQuote(salesperson)));
    }
    // A sale: receivable, paid, discount, owed.
    void addSale(const QString& key, const QString& customer, const QString& date, double receivable,
        double paid = 0, double owed = 0, const QString& salesperson = QStringLiteral("张三"))
    {
        run(QStringLiteral("insert into T_KH_XS(N_ID, N_KH_ID_FK, D_DATE_S, N_YWYG_ID, N_S_MONEY, N_F_MONEY,"
                           " N_YH_MONEY, N_QF_MONEY) values(%1, %2, %3, %4, %5, %6, 0, %7)")
                .arg(sqlQuote(key), sqlQuote(customer), sqlQuote(date), sqlQuote(salesperson))
                .arg(receivable, 0, 'g', 15)
                .arg(paid, 0, 'g', 15)
                .arg(owed, 0, 'g', 15));
    }
    void addLine(const QString& sale, const QString& line, const QString& customer, const QString& service,
        double quantity, double price)
    {
        run(QStringLiteral("insert into T_KH_CP_XSJL(N_XS_ID_FK, N_ID, N_KH_ID_FK, N_PRO_ID_FK, N_PRO_SL,"
                           " N_PRO_DW, N_CS_MONEY, N_PRO_JE) values(%1, %2, %3, %4, %5, '次', %6, %7)")
                .arg(sqlQuote(sale), sqlQuote(line), sqlQuote(customer),
                    service.isNull() ? QStringLiteral("null") : sqlQuote(service))
                .arg(quantity, 0, 'g', 15)
                .arg(price, 0, 'g', 15)
                .arg(quantity * price, 0, 'g', 15));
    }
    void addServices()
    {
        run(QStringLiteral("insert into JCGL_WZLBWH(WZLBCODE, WZLBMC) values('01', '诉讼代理')"));
        run(QStringLiteral("insert into JCGL_WZLBWH(WZLBCODE, WZLBMC) values('02', '法律顾问')"));
        run(QStringLiteral(
            "insert into JCGL_WZWH(WZCODE, WZMC, WZLBCODE, WZDW) values('S1', '民事诉讼', '01', '次')"));
        run(QStringLiteral(
            "insert into JCGL_WZWH(WZCODE, WZMC, WZLBCODE, WZDW) values('S2', '常年顾问', '02', '年')"));
    }
    QDate day(int months, int days = 0) const { return m_today.addMonths(months).addDays(days); }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        m_today = QDate::fromString(ServerDateText(QStringLiteral("Date")), Qt::ISODate);
        QVERIFY(m_today.isValid());
    }

    void init()
    {
        for (const char* table : { "T_KH_CP_XSJL", "T_KH_XS", "T_KH_INFO", "JCGL_WZWH", "JCGL_WZLBWH" })
            run(QStringLiteral("delete from ") + QLatin1String(table));
        Dialogs::clearShown();
    }

    // New customers and sales over a day, a month and twelve months back from
    // the server's date, both ends included; twelve months always cross a year end.
    void periodsCountBackFromToday()
    {
        // Registered / sold: today twice (once with a time of day), a month
        // back (in), a day earlier (out of the month), twelve months back (in),
        // a day earlier (out), tomorrow (out).
        const QList<std::pair<QString, double>> days {
            { iso(day(0)), 0.1 },
            { iso(day(0)) + QStringLiteral(" 23:59:00"), 0.2 },
            { iso(day(-1)), 10.05 },
            { iso(day(-1, -1)), 100.01 },
            { iso(day(-12)), 1000.1 },
            { iso(day(-12, -1)), 5000 },
            { iso(day(0, 1)), 7000 },
        };
        for (int i = 0; i < days.size(); ++i) {
            const QString key = QStringLiteral("KH%1").arg(i);
            addCustomer(key, QStringLiteral("客户%1").arg(i), days[i].first);
            addSale(QStringLiteral("XS%1").arg(i), key, days[i].first, days[i].second);
        }

        TfrmCustomerTongJi form;
        form.show();
        // Opening shows today's new customers: one bar, both boxes on today.
        QCOMPARE(form.DBChart1->title(), QStringLiteral("按日统计新增客户"));
        QCOMPARE(form.DBDateTimeEditEh1->date(), m_today);
        QCOMPARE(form.DBDateTimeEditEh2->date(), m_today);
        QTRY_COMPARE(form.DBChart1->values(), QList<double> { 2 });
        QCOMPARE(
            form.DBChart1->labels(), QStringList { m_today.toString(QStringLiteral("yyyy年-MM月-dd日")) });

        struct Case {
            Statistic statistic;
            QDate from;
            QString label;
            double value;
        };
        const QString month = day(-1).toString(QStringLiteral("yyyy年-MM月"));
        const QString year = day(-12).toString(QStringLiteral("yyyy年"));
        const QList<Case> cases {
            { Statistic::NewMonthly, day(-1), month, 3 },
            { Statistic::NewYearly, day(-12), year, 5 },
            { Statistic::SalesDaily, m_today, m_today.toString(QStringLiteral("yyyy年-MM月-dd日")), 0.3 },
            { Statistic::SalesMonthly, day(-1), month, 10.35 },
            { Statistic::SalesYearly, day(-12), year, 1110.46 },
        };
        for (const Case& c : cases) {
            form.selectStatistic(c.statistic);
            QCOMPARE(form.DBDateTimeEditEh1->date(), c.from);
            QCOMPARE(form.DBDateTimeEditEh2->date(), m_today);
            QCOMPARE(form.CDSTable->RecordCount(), 1);
            QCOMPARE(column(form.CDSTable, QStringLiteral("D_R_DATE")), QStringList { c.label });
            // Exact: 0.1 + 0.2 summed in cents is 0.3, not 0.30000000000000004.
            QVERIFY2(number(form.CDSTable, 0, QStringLiteral("N_SUM")) == c.value,
                qPrintable(QString::number(number(form.CDSTable, 0, QStringLiteral("N_SUM")), 'g', 17)));
        }

        // The customer list of the twelve months, highest total first, with its footer.
        QCOMPARE(column(form.CDSDate, QStringLiteral("N_KH_NAME")),
            (QStringList { QStringLiteral("客户4"), QStringLiteral("客户3"), QStringLiteral("客户2"),
                QStringLiteral("客户1"), QStringLiteral("客户0") }));
        const int totalColumn = form.DBGridEhDate->columnOf(QStringLiteral("N_KH_ZE"));
        QCOMPARE(form.DBGridEhDate->footerText(totalColumn), QStringLiteral("￥1,110.46"));
        QCOMPARE(form.DBGridEhDate->footerText(form.DBGridEhDate->columnOf(QStringLiteral("N_KH_NAME"))),
            QStringLiteral("5"));

        // A typed period is overwritten by a chart statistic's own.
        form.DBDateTimeEditEh1->setDateValue(QDate(2001, 1, 1));
        form.SpeedBtnTJ->click();
        QCOMPARE(form.DBDateTimeEditEh1->date(), day(-12));
        screenshot(&form, QStringLiteral("customer-statistics-bar"));

        // No customer registered today: the daily chart is empty.
        run(QStringLiteral("delete from T_KH_INFO where D_R_DATE >= ") + sqlQuote(iso(m_today)));
        form.selectStatistic(Statistic::NewDaily);
        QVERIFY(form.CDSTable->IsEmpty());
        QTRY_VERIFY(form.DBChart1->values().isEmpty());
    }

    // Top 20 by amount and by quantity: highest first, ties in key order,
    // customers beyond twenty left out.
    void topTwentyRanked()
    {
        // 22 customers, sales today of i + 0.01 (customers 21 and 22 tie at 30.01);
        // quantities: customer i sells i pieces in two lines.
        for (int i = 1; i <= 22; ++i) {
            const QString key = QStringLiteral("KH%1").arg(i, 2, 10, QLatin1Char('0'));
            addCustomer(
                key, QStringLiteral("客户%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("2001-01-01"));
            const QString sale = QStringLiteral("XS%1").arg(i, 2, 10, QLatin1Char('0'));
            addSale(sale, key, iso(m_today), i >= 21 ? 30.01 : i + 0.01);
            addLine(sale, QStringLiteral("1"), key, QStringLiteral("S1"), i - 0.5, 1);
            addLine(sale, QStringLiteral("2"), key, QStringLiteral("S1"), 0.5, 1);
        }
        addCustomer(QStringLiteral("KH99"), QStringLiteral("无销售客户"), iso(m_today));

        TfrmCustomerTongJi form;
        form.selectStatistic(Statistic::TopAmount);
        QStringList expected { QStringLiteral("客户21"), QStringLiteral("客户22") };
        for (int i = 20; i >= 3; --i)
            expected << QStringLiteral("客户%1").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(column(form.CDSTable, QStringLiteral("D_R_DATE")), expected);
        QVERIFY(number(form.CDSTable, 2, QStringLiteral("N_SUM")) == 20.01);

        form.selectStatistic(Statistic::TopQuantity);
        QCOMPARE(form.DBChart1->title(), QStringLiteral("按客户统计销售数量前20名"));
        QCOMPARE(form.CDSTable->RecordCount(), 20);
        QCOMPARE(column(form.CDSTable, QStringLiteral("D_R_DATE")).first(), QStringLiteral("客户22"));
        QCOMPARE(column(form.CDSTable, QStringLiteral("N_SUM")).mid(0, 3),
            (QStringList { QStringLiteral("22"), QStringLiteral("21"), QStringLiteral("20") }));
        QVERIFY(!column(form.CDSDate, QStringLiteral("N_KH_NAME")).contains(QStringLiteral("无销售客户")));

        form.RadioButton2->click();
        QCOMPARE(form.DBChart1->chartType(), ChartPanel::ChartType::Pie);
        screenshot(&form, QStringLiteral("customer-statistics-pie"));
    }

    // The all-time rankings by receivable and by debt: sums to the cent, ties
    // in key order, customers without sales left out; the lines of the current
    // customer below, with the customer's salesperson.
    void rankingsAndTheirLines()
    {
        addServices();
        addCustomer(QStringLiteral("KH1"), QStringLiteral("甲公司"), QStringLiteral("2001-01-01"),
            QStringLiteral("李业务"));
        addCustomer(QStringLiteral("KH2"), QStringLiteral("乙公司"), QStringLiteral("2001-01-01"));
        addCustomer(QStringLiteral("KH3"), QStringLiteral("丙公司"), QStringLiteral("2001-01-01"));
        addCustomer(QStringLiteral("KH4"), QStringLiteral("无销售"), QStringLiteral("2001-01-01"));
        addSale(QStringLiteral("XS1"), QStringLiteral("KH2"), QStringLiteral("2010-05-01"), 0.1, 0.1, 0);
        addSale(QStringLiteral("XS2"), QStringLiteral("KH2"), QStringLiteral("2011-05-01"), 0.2, 0.1, 0.1);
        addSale(QStringLiteral("XS3"), QStringLiteral("KH1"), QStringLiteral("2012-05-01"), 0.3, 0, 0.3);
        addSale(QStringLiteral("XS4"), QStringLiteral("KH3"), QStringLiteral("2013-05-01"), 0.25, 0.25, 0);
        addLine(
            QStringLiteral("XS3"), QStringLiteral("1"), QStringLiteral("KH1"), QStringLiteral("S1"), 1, 0.1);
        addLine(
            QStringLiteral("XS3"), QStringLiteral("2"), QStringLiteral("KH1"), QStringLiteral("S2"), 2, 0.1);

        TfrmCustomerTongJi form;
        form.show();
        form.selectStatistic(Statistic::SalesRanking);
        QVERIFY(form.Panel1->isVisible() && !form.PageControl1->isVisible());
        // KH1 and KH2 both owe 0.3 in receivables: key order.
        QCOMPARE(column(form.CDSXS, QStringLiteral("N_KH_ID_FK")),
            (QStringList { QStringLiteral("KH1"), QStringLiteral("KH2"), QStringLiteral("KH3") }));
        QVERIFY(number(form.CDSXS, 1, QStringLiteral("N_S_MONEY")) == 0.3);
        QCOMPARE(form.DBGridEhXS->footerText(form.DBGridEhXS->columnOf(QStringLiteral("N_S_MONEY"))),
            QStringLiteral("￥0.85"));
        QCOMPARE(form.DBGridEhXS->footerText(form.DBGridEhXS->columnOf(QStringLiteral("N_QF_MONEY"))),
            QStringLiteral("￥0.40"));
        QCOMPARE(form.GroupBoxXSDetail->title(), QStringLiteral("甲公司 - 销售清单"));
        QCOMPARE(column(form.CDSXSDetail, QStringLiteral("WZMC")),
            (QStringList { QStringLiteral("民事诉讼"), QStringLiteral("常年顾问") }));
        QCOMPARE(column(form.CDSXSDetail, QStringLiteral("N_YWYG_ID")),
            (QStringList { QStringLiteral("李业务"), QStringLiteral("李业务") }));
        QCOMPARE(
            form.DBGridEhXSDetail->footerText(form.DBGridEhXSDetail->columnOf(QStringLiteral("N_PRO_JE"))),
            QStringLiteral("￥0.30"));
        screenshot(&form, QStringLiteral("customer-statistics-ranking"));

        form.selectStatistic(Statistic::DebtRanking);
        QCOMPARE(column(form.CDSXS, QStringLiteral("N_KH_ID_FK")),
            (QStringList { QStringLiteral("KH1"), QStringLiteral("KH2"), QStringLiteral("KH3") }));
        QCOMPARE(column(form.CDSXS, QStringLiteral("N_QF_MONEY")),
            (QStringList { QStringLiteral("0.3"), QStringLiteral("0.1"), QStringLiteral("0") }));

        // The period boxes stay as typed and serve the customer list; a blank
        // box is no limit.
        form.DBDateTimeEditEh1->setDateValue(QDate(2011, 1, 1));
        form.DBDateTimeEditEh2->setDateValue(QDate(2012, 5, 1));
        form.SpeedBtnTJ->click();
        QCOMPARE(form.DBDateTimeEditEh1->date(), QDate(2011, 1, 1));
        QCOMPARE(column(form.CDSDate, QStringLiteral("N_ID")),
            (QStringList { QStringLiteral("KH1"), QStringLiteral("KH2") }));
        QCOMPARE(form.GroupBoxDateDetail->title(), QStringLiteral("甲公司 - 销售清单"));
        QCOMPARE(form.CDSDateDetail->RecordCount(), 2);
        form.CDSDate->setCurrentRow(1);
        QCOMPARE(form.GroupBoxDateDetail->title(), QStringLiteral("乙公司 - 销售清单"));
        QCOMPARE(column(form.CDSDateDetail, QStringLiteral("N_ID")), QStringList { QStringLiteral("XS2") });
        form.DBDateTimeEditEh2->setBlank();
        form.selectStatistic(Statistic::Sales);
        QCOMPARE(column(form.CDSDate, QStringLiteral("N_ID")),
            (QStringList { QStringLiteral("KH1"), QStringLiteral("KH3"), QStringLiteral("KH2") }));
    }

    // Sale lines with their category: the row limit, the conditions (a quote
    // in a box stays a value), lines without a service code left out, lines
    // of a service no longer registered kept with an empty category; one chart
    // point per line; "清空条件" then "统计" covers every date.
    void salesByServiceCategory()
    {
        addServices();
        addCustomer(QStringLiteral("KH1"), QStringLiteral("O'Hara律所"), QStringLiteral("2001-01-01"));
        addCustomer(QStringLiteral("KH2"), QStringLiteral("华北公司"), QStringLiteral("2001-01-01"));
        const QDate first(m_today.year(), m_today.month(), 1);
        addSale(QStringLiteral("XS01"), QStringLiteral("KH1"), iso(first), 0, 0, 0, QStringLiteral("张三"));
        addSale(QStringLiteral("XS02"), QStringLiteral("KH2"), iso(QDate::currentDate()), 0, 0, 0,
            QStringLiteral("李四"));
        addSale(QStringLiteral("XS00"), QStringLiteral("KH2"), iso(first.addDays(-1)), 0, 0, 0,
            QStringLiteral("李四"));
        addLine(
            QStringLiteral("XS01"), QStringLiteral("1"), QStringLiteral("KH1"), QStringLiteral("S1"), 1, 0.1);
        addLine(
            QStringLiteral("XS01"), QStringLiteral("2"), QStringLiteral("KH1"), QStringLiteral("S1"), 2, 0.1);
        addLine(QStringLiteral("XS02"), QStringLiteral("1"), QStringLiteral("KH2"), QStringLiteral("S2"), 1,
            1000.05);
        addLine(
            QStringLiteral("XS02"), QStringLiteral("2"), QStringLiteral("KH2"), QStringLiteral("GONE"), 1, 5);
        addLine(QStringLiteral("XS02"), QStringLiteral("3"), QStringLiteral("KH2"), QString(), 9, 9);
        addLine(
            QStringLiteral("XS00"), QStringLiteral("1"), QStringLiteral("KH2"), QStringLiteral("S2"), 4, 1);

        TFrmCustomerSaleStat form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("律师业务分析"));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("20"));
        // This month: newest sale first, the line without a service code left out.
        QCOMPARE(column(form.ADOQryResult, QStringLiteral("N_XS_ID_FK")),
            (QStringList { QStringLiteral("XS02"), QStringLiteral("XS02"), QStringLiteral("XS01"),
                QStringLiteral("XS01") }));
        const QStringList categories = column(form.ADOQryResult, QStringLiteral("WZLBMC"));
        QCOMPARE(categories.count(QStringLiteral("诉讼代理")), 2);
        QCOMPARE(categories.count(QString()), 1); // the service that no longer exists
        QCOMPARE(form.DBGridResult->footerText(form.DBGridResult->columnOf(QStringLiteral("N_PRO_JE"))),
            QStringLiteral("1,005.35"));
        QCOMPARE(form.DBGridResult->footerText(form.DBGridResult->columnOf(QStringLiteral("D_DATE_S"))),
            QStringLiteral("4"));
        // One point per line: two lines of one category are two slices.
        QTRY_COMPARE(form.DBChart1->labels().size(), 4);
        QCOMPARE(form.DBChart1->labels().count(QStringLiteral("诉讼代理")), 2);
        QCOMPARE(form.DBChart1->chartType(), ChartPanel::ChartType::Pie);
        screenshot(&form, QStringLiteral("sales-statistics-pie"));

        form.ComboBox1->setCurrentText(QStringLiteral("1"));
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 1);

        form.ComboBox1->setCurrentText(QStringLiteral("全部"));
        form.EditKH->setText(QStringLiteral("O'Hara"));
        form.ToolBtnQry->click();
        QCOMPARE(column(form.ADOQryResult, QStringLiteral("N_KH_S_NAME")),
            (QStringList { QStringLiteral("O'Hara律所"), QStringLiteral("O'Hara律所") }));
        form.EditKH->clear();
        form.EditYWY->setText(QStringLiteral("李"));
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 2);

        form.ToolBtnClear->click();
        QVERIFY(form.EditYWY->text().isEmpty() && form.DBDateTimeEditEh1->isBlank());
        QCOMPARE(form.ADOQryResult->RecordCount(), 2); // "清空条件" does not run "统计"
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 5); // last month's line too

        form.findChild<QAbstractButton*>(QStringLiteral("RadioGroup1_1"))->click();
        QCOMPARE(form.DBChart2->chartType(), ChartPanel::ChartType::Bar);
        QTRY_COMPARE(form.DBChart2->values().size(), 5);
        form.PageControl1->setCurrentIndex(0);
        screenshot(&form, QStringLiteral("sales-statistics-bar"));
    }

    // More lines than a chart shows one by one: the charts draw the sums per
    // category that the server adds up, amounts to the cent, and they agree
    // with the list's footer; the conditions (a quote too) hold for the sums.
    void longResultChartsSumPerCategory()
    {
        addServices();
        addCustomer(QStringLiteral("KH1"), QStringLiteral("O'Hara律所"), QStringLiteral("2001-01-01"));
        addCustomer(QStringLiteral("KH2"), QStringLiteral("华北公司"), QStringLiteral("2001-01-01"));
        addSale(QStringLiteral("XS01"), QStringLiteral("KH1"), iso(m_today), 0);
        addSale(QStringLiteral("XS00"), QStringLiteral("KH2"), iso(day(-12)), 0);
        // 600 lines of 0.1 each: every third one a consultancy.
        run(QStringLiteral(
            "insert into T_KH_CP_XSJL(N_XS_ID_FK, N_ID, N_KH_ID_FK, N_PRO_ID_FK, N_PRO_SL,"
            " N_PRO_DW, N_CS_MONEY, N_PRO_JE)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < 600)"
            " select 'XS01', i, 'KH1', iif(i mod 3 = 0, 'S2', 'S1'), 1, '次', 0.1, 0.1 from n"));
        addLine(
            QStringLiteral("XS00"), QStringLiteral("1"), QStringLiteral("KH2"), QStringLiteral("S2"), 4, 1);

        TFrmCustomerSaleStat form;
        form.ComboBox1->setCurrentText(QStringLiteral("全部"));
        form.DBDateTimeEditEh1->setBlank();
        form.DBDateTimeEditEh2->setBlank();
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 601);
        QCOMPARE(form.DBChart2->dataSet(), form.ADOQryCategory);
        QCOMPARE(form.DBChart1->labels(),
            (QStringList { QStringLiteral("法律顾问"), QStringLiteral("诉讼代理") }));
        QCOMPARE(form.DBChart1->values(), (QList<double> { 204, 400 }));
        QCOMPARE(form.DBChart2->values(), (QList<double> { 24, 40 }));
        QCOMPARE(form.DBGridResult->footerText(form.DBGridResult->columnOf(QStringLiteral("N_PRO_JE"))),
            QStringLiteral("64.00"));

        form.EditKH->setText(QStringLiteral("O'Hara"));
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 600);
        QCOMPARE(form.DBChart2->values(), (QList<double> { 20, 40 }));

        // The sale's date is a condition of the sums too.
        form.EditKH->clear();
        form.DBDateTimeEditEh1->setDateValue(day(-12).addDays(-1));
        form.DBDateTimeEditEh2->setDateValue(day(-12));
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryResult->RecordCount(), 1);
        // Few lines again: one point per line, from the list.
        QCOMPARE(form.DBChart1->dataSet(), form.ADOQryResult);
        QTRY_COMPARE(form.DBChart1->values(), QList<double> { 4 });
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
