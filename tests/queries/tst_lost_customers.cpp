// The lost-customer analysis (流失客户管理) on a small book of lost, stalled
// and active customers: the three pages, the stalled customers at their
// boundaries, and the register opened by the customer's key.
#include "client/customers/CustomerXinXi.h"
#include "client/queries/khgl_lskh.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

namespace {

// Today minus `days`, as stored ('yyyy-mm-dd'), with a time of day when given.
QString daysAgo(int days, const QString& time = {})
{
    const QString date = QDate::currentDate().addDays(-days).toString(Qt::ISODate);
    return time.isEmpty() ? date : date + u' ' + time;
}

// Reads one column from every row and sorts the values, so comparisons do not depend on the order
// the data set returns rows in. Duplicates are kept, so a customer listed twice shows up twice and
// fails a comparison against a list that has it once.
QStringList keys(ClientDataSet* rows, const char* field = "N_ID")
{
    QStringList values;
    const int index = rows->columnIndex(QLatin1String(field));
    for (int row = 0; row < rows->RecordCount(); ++row)
        values << valueText(rows->value(row, index));
    values.sort();
    return values;
}

// Finds the grid column by field name and returns that column's footer text, which the tests
// compare against formatted totals and counts.
QString footer(DataGrid* grid, const char* field)
{
    return grid->footerText(grid->columnOf(QLatin1String(field)));
}

} // namespace

// initTestCase seeds one shared book of customers, sales and contacts once for the whole class.
// Each test then opens its own form on that data, and init clears the recorded dialogs before each
// test.
class TestLostCustomers : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and shared by every test, so all tests see the same seeded rows.
    std::unique_ptr<ClientFixture> m_client;

    // Runs one statement through the fixture. On failure the statement itself becomes the message,
    // but QVERIFY2 here returns only from this helper.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    // An empty value becomes SQL null and anything else is quoted. So L3's empty salesperson is
    // stored as null, which later gives the per-salesperson page its row without a salesperson.
    static QString q(const QString& v) { return v.isEmpty() ? QStringLiteral("null") : sqlQuote(v); }
    // key, code, kind, name, state, salesperson, registered, lost on, reason, stage
    void customer(const QStringList& v)
    {
        // Needs at least seven values; v.value() yields an empty string past the end, so active
        // customers get null loss date, reason and stage. The first arg call fills %1 to %9, the
        // second fills %10, and %4 is reused as the short name.
        run(QStringLiteral(
            "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_NAME, N_STATE, N_YWYG_ID, D_R_DATE, "
            "D_LS_DATE, N_LSYY, N_KY_PHASE, N_KH_S_NAME) values(%1, %2, %3, %4, %5, %6, %7, %8, %9, "
            "%10, %4)")
                .arg(q(v[0]), q(v[1]), q(v[2]), q(v[3]), q(v[4]), q(v[5]), q(v[6]), q(v.value(7)),
                    q(v.value(8)))
                .arg(q(v.value(9))));
    }
    // The unpaid amount is owed minus paid, e.g. X1 with 100 and 70 stores 30. The amounts go in
    // unquoted through arg(double).
    void sale(const QString& key, const QString& customer, const QString& date, double owed, double paid)
    {
        run(QStringLiteral(
            "insert into T_KH_XS(N_ID, N_KH_ID_FK, D_DATE_S, N_S_MONEY, N_F_MONEY, N_QF_MONEY, "
            "N_YH_MONEY) values(%1, %2, %3, %4, %5, %6, 0)")
                .arg(q(key), q(customer), q(date))
                .arg(owed)
                .arg(paid)
                .arg(owed - paid));
    }
    // The date goes through q, so an empty date is stored as null; the contact type and person are
    // fixed.
    void contact(const QString& customer, const QString& date, const QString& title = QStringLiteral("联系"))
    {
        run(QStringLiteral("insert into T_KH_TOCH(N_KH_ID, D_T_DATE, N_TYPE, N_TITLE, N_PER_ID_FK) "
                           "values(%1, %2, '业务联系', %3, '张三')")
                .arg(q(customer), q(date), q(title)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        // Stops the whole class when the fixture cannot connect or log in, showing the fixture's
        // last error.
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // Registration date for most customers, far enough back that every stall window below
        // except the 999999-day one includes it.
        const QString longAgo = QStringLiteral("2020-01-01");
        // Lost customers.
        customer({ "L1", "LS01", "集团客户", "流失甲公司", "流失", "张三", longAgo, daysAgo(0), "价格太高",
            "成交" });
        customer({ "L2", "LS02", "个人客户", "流失乙先生", "流失", "李四", longAgo, "2023-06-15", "搬迁",
            "意向" });
        // The empty salesperson is stored as null, giving L3 no salesperson.
        customer(
            { "L3", "LS03", "集团客户", "流失丙公司", "流失", "", longAgo, "2023-07-01", "倒闭", "成交" });
        // L1 owes 100 + 200 = 300 with 30 + 50 = 80 unpaid, and L3 owes 500 with 100 unpaid. The
        // lost customers' totals are therefore 800 and 180.
        sale("X1", "L1", "2023-05-01", 100, 70);
        sale("X2", "L1", "2023-05-20", 200, 150);
        sale("X3", "L3", "2023-03-01", 500, 400);
        contact("L1", "2023-05-10", "最后一次联系");
        // An active customer whose code is also L2's: the register must go by the key.
        customer({ "A1", "LS02", "集团客户", "活跃公司", "正常", "张三", longAgo });
        // A1 is contacted and buys yesterday, so it is stalled only when the window is 0 days.
        contact("A1", daysAgo(1));
        sale("X4", "A1", daysAgo(1), 50, 50);
        // The stalled customers' boundaries (with 5 days).
        customer({ "S_EQ", "S01", "集团客户", "正好五天", "正常", "王五", longAgo });
        // Contacted exactly 5 days ago: not stalled at 5 days, stalled at 0.
        contact("S_EQ", daysAgo(5));
        sale("X5", "S_EQ", daysAgo(5), 10, 10);
        customer({ "S_N1", "S02", "集团客户", "六天未联系", "正常", "王五", longAgo });
        // Contacted 6 days ago: stalled at 5 days, not at 6.
        contact("S_N1", daysAgo(6));
        sale("X6", "S_N1", daysAgo(1), 10, 10); // bought yesterday, still stalled
        // Never contacted and never sold to, so its old registration date counts: stalled even at
        // 6 days.
        customer({ "S_NONE", "S03", "集团客户", "从未往来", "正常", "王五", longAgo });
        // Registered today, so it appears in no window.
        customer({ "S_NEW", "S04", "集团客户", "今天登记", "正常", "王五", daysAgo(0) });
        // A sale yesterday but no contact and an old registration: stalled at 5 and 6 days, so a
        // sale alone does not count as contact.
        customer({ "S_SALE_OLD", "S05", "集团客户", "有销售无联系老", "正常", "王五", longAgo });
        sale("X7", "S_SALE_OLD", daysAgo(1), 10, 10);
        // Registered 3 days ago with no contact: not stalled at 5 days but stalled at 0, so the
        // registration date stands in for a missing contact.
        customer({ "S_SALE_NEW", "S06", "集团客户", "有销售无联系新", "正常", "王五", daysAgo(3) });
        sale("X8", "S_SALE_NEW", daysAgo(1), 10, 10);
        customer({ "S_TIME6", "S07", "集团客户", "六天前深夜", "正常", "王五", longAgo });
        // The late time of day does not move it out of the 6-day-old date: stalled at 5 days, not
        // at 6, so the days compare by date, not time.
        contact("S_TIME6", daysAgo(6, QStringLiteral("23:59:00")));
        sale("X9", "S_TIME6", daysAgo(0), 10, 10);
        customer({ "S_TIME5", "S08", "集团客户", "五天前深夜", "正常", "王五", longAgo });
        // Same as S_TIME6 a day later: not stalled at 5 days, stalled at 0.
        contact("S_TIME5", daysAgo(5, QStringLiteral("23:59:00")));
        sale("X10", "S_TIME5", daysAgo(0), 10, 10);
        customer({ "S_MIXED", "S09", "集团客户", "有无日期联系", "正常", "王五", longAgo });
        contact("S_MIXED", daysAgo(1));
        // The dated contact yesterday keeps it out of the 5-day list. At 0 days it must still be
        // listed only once despite two contacts.
        contact("S_MIXED", QString()); // a contact record without a date
        sale("X11", "S_MIXED", daysAgo(1), 10, 10);
    }

    // Clears the record of shown dialogs, so each test's "no dialog" check sees only its own
    // dialogs.
    void init() { Dialogs::clearShown(); }

    // Opening lists every lost customer, whatever the loss date; "查询"
    // narrows by the conditions, the period included.
    void lostCustomers()
    {
        // Opening the form lists without a click.
        Tfrmkhgl_lskh form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("流失客户管理"));
        QVERIFY(form.ComboBox1->findText(QStringLiteral("个人客户")) >= 0);
        // Only customers in the lost state, whatever their loss dates; A1 and the stalled
        // customers are active.
        QCOMPARE(keys(form.CDSLSKH), QStringList({ "L1", "L2", "L3" }));
        QCOMPARE(footer(form.DBGridEhLSKH, "D_R_DATE"), QStringLiteral(" 合计："));
        // The loss-date footer counts rows (3). The amount footers sum 300 + 0 + 500 = 800 and 80
        // + 0 + 100 = 180.
        QCOMPARE(footer(form.DBGridEhLSKH, "D_LS_DATE"), QStringLiteral("3"));
        QCOMPARE(footer(form.DBGridEhLSKH, "N_KH_ZE"), QStringLiteral("￥800.00"));
        QCOMPARE(footer(form.DBGridEhLSKH, "N_KH_QE"), QStringLiteral("￥180.00"));

        // The current lost customer's sales and contact records below it.
        QVERIFY(form.CDSLSKH->Locate(QStringLiteral("N_ID"), QStringLiteral("L1")));
        // The raw fields give plain numbers; the grid formats them as currency.
        QCOMPARE(form.CDSLSKH->FieldByName(QStringLiteral("N_KH_ZE")).AsString(), QStringLiteral("300"));
        QCOMPARE(form.CDSLSKH->FieldByName(QStringLiteral("N_KH_QE")).AsString(), QStringLiteral("80"));
        // The sales and contact details follow the current row chosen by Locate.
        QCOMPARE(keys(form.CDSKHLSXS), QStringList({ "X1", "X2" }));
        QCOMPARE(footer(form.DBGridEhKHLSXS, "N_S_MONEY"), QStringLiteral("￥300.00"));
        QCOMPARE(keys(form.CDSKHLSLX, "N_TITLE"), QStringList { "最后一次联系" });
        screenshot(&form, QStringLiteral("lost-customers"));
        QVERIFY(form.CDSLSKH->Locate(QStringLiteral("N_ID"), QStringLiteral("L2")));
        // A lost customer without sales totals 0 here, not null, and has no detail rows.
        QCOMPARE(form.CDSLSKH->FieldByName(QStringLiteral("N_KH_ZE")).AsString(), QStringLiteral("0"));
        QCOMPARE(form.CDSKHLSXS->RecordCount(), 0);

        // "查询" with this month's period (the default): only L1 was lost in it.
        form.ToolButtonQry->click();
        // The default period is this month, and only L1 was lost in it, today.
        QCOMPARE(keys(form.CDSLSKH), QStringList { "L1" });
        const auto query = [&form](const QString& from, const QString& to, const QString& code,
                               const QString& salesperson, const QString& kind, const QString& stage) {
            // A blank date edit drops that bound from the query.
            if (from.isEmpty())
                form.DBDateTimeEditEh1->setBlank();
            else
                form.DBDateTimeEditEh1->setDateValue(QDate::fromString(from, Qt::ISODate));
            if (to.isEmpty())
                form.DBDateTimeEditEh2->setBlank();
            else
                form.DBDateTimeEditEh2->setDateValue(QDate::fromString(to, Qt::ISODate));
            form.LabeledEdit1->setText(code);
            form.LabeledEdit2->setText(salesperson);
            form.ComboBox1->setEditText(kind);
            form.ComboBox2->setEditText(stage);
            form.ToolButtonQry->click();
            return keys(form.CDSLSKH);
        };
        // Both bounds are inclusive: L2 and L3 were lost exactly on them.
        QCOMPARE(query("2023-06-15", "2023-07-01", "", "", "", ""), QStringList({ "L2", "L3" }));
        // With no start date only the end bound applies, leaving L2.
        QCOMPARE(query("", "2023-06-30", "", "", "", ""), QStringList { "L2" });
        // " 02 " is trimmed to "02" and matched anywhere in the code. A1 shares the code LS02 but
        // is not lost, so only L2 remains.
        QCOMPARE(query("", "", " 02 ", "", "", ""), QStringList { "L2" }); // trimmed, contains
        QCOMPARE(query("", "", "", "张三", "", ""), QStringList { "L1" });
        QCOMPARE(query("", "", "", "", "个人客户", ""), QStringList { "L2" });
        QCOMPARE(query("", "", "", "", "", "成交"), QStringList({ "L1", "L3" }));
        // The conditions combine: only L1 is group, in the deal stage, with 张三 and a code
        // containing "LS".
        QCOMPARE(query("", "", "LS", "张三", "集团客户", "成交"), QStringList { "L1" });
        // The quotes are matched as part of the text, giving no rows. The check after the queries
        // confirms no error dialog appeared.
        QCOMPARE(query("", "", "x' or '1'='1", "", "", ""), QStringList {});
        QCOMPARE(query("", "", "", "O'Neil", "", ""), QStringList {});
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
    }

    // One row per salesperson; the current one's lost customers below.
    void perSalesperson()
    {
        Tfrmkhgl_lskh form;
        form.show();
        form.PageControl1->setCurrentIndex(1);
        ClientDataSet* rows = form.CDSYWYQRY;
        // Null salespeople form one group of their own.
        QCOMPARE(rows->RecordCount(), 4); // 张三, 李四, 王五 and the customers without one
        // Picks the row whose salesperson equals who, or for a null who the row whose column 0 is
        // null. It returns that row's four counts and totals as text.
        const auto row = [rows](const QVariant& who) {
            QStringList values;
            for (int r = 0; r < rows->RecordCount(); ++r)
                if (rows->value(r, rows->columnIndex(QStringLiteral("N_YWYG_ID"))) == who
                    || (who.isNull() && rows->value(r, 0).isNull()))
                    for (const char* f : { "N_TJ_NUM", "N_LS_NUM", "N_KH_ZE", "N_KH_QE" })
                        values << valueText(rows->value(r, rows->columnIndex(QLatin1String(f))));
            return values;
        };
        // 张三 has L1 and A1 (2), one of them lost. The totals are only the lost L1's 300 and 80;
        // A1's sale of 50 is not counted.
        QCOMPARE(row(QStringLiteral("张三")), QStringList({ "2", "1", "300", "80" }));
        // A lost customer without sales gives totals of 0, unlike 王五 below.
        QCOMPARE(row(QStringLiteral("李四")), QStringList({ "1", "1", "0", "0" }));
        QCOMPARE(row(QVariant()), QStringList({ "1", "1", "500", "100" }));
        // With customers but no lost one: 0 lost, empty totals.
        QCOMPARE(row(QStringLiteral("王五")), QStringList({ "9", "0", "", "" }));
        // The footer counts the 4 rows, not the sum of the customer counts (2 + 1 + 1 + 9 = 13).
        QCOMPARE(footer(form.DBGridEhYWYQRY, "N_TJ_NUM"), QStringLiteral("4"));
        QCOMPARE(footer(form.DBGridEhYWYQRY, "N_KH_ZE"), QStringLiteral("￥800.00"));

        QVERIFY(rows->Locate(QStringLiteral("N_YWYG_ID"), QStringLiteral("张三")));
        // The lower list follows the salesperson row made current by Locate.
        QCOMPARE(keys(form.CDSLSQD), QStringList { "L1" });
        QCOMPARE(form.CDSLSQD->FieldByName(QStringLiteral("N_KH_ZE")).AsString(), QStringLiteral("300"));
        screenshot(&form, QStringLiteral("lost-per-salesperson"));
        QVERIFY(rows->Locate(QStringLiteral("N_YWYG_ID"), QStringLiteral("王五")));
        QCOMPARE(form.CDSLSQD->RecordCount(), 0);
        // Locate cannot find a null salesperson, so the row is made current by index.
        for (int r = 0; r < rows->RecordCount(); ++r)
            if (rows->value(r, 0).isNull())
                rows->setCurrentRow(r);
        QCOMPARE(keys(form.CDSLSQD), QStringList { "L3" });
    }

    void stalled_data()
    {
        // Days are text because they go straight into the edit.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("customers");
        const QStringList lost { "L1", "L2", "L3" };
        QTest::newRow("5 days") << "5" << lost + QStringList { "S_N1", "S_NONE", "S_SALE_OLD", "S_TIME6" };
        QTest::newRow("6 days") << "6" << lost + QStringList { "S_NONE", "S_SALE_OLD" };
        QTest::newRow("0 days: anything before today") << "0"
                                                       << lost
                + QStringList { "A1", "S_EQ", "S_MIXED", "S_N1", "S_NONE", "S_SALE_NEW", "S_SALE_OLD",
                      "S_TIME5", "S_TIME6" };
        // An emptied edit becomes "0" and lists like the 0-day row.
        QTest::newRow("emptied: 0") << ""
                                    << lost
                + QStringList { "A1", "S_EQ", "S_MIXED", "S_N1", "S_NONE", "S_SALE_NEW", "S_SALE_OLD",
                      "S_TIME5", "S_TIME6" };
        // Every customer, lost ones included, has some date inside this window, so nothing is
        // stalled.
        QTest::newRow("more days than the book is old") << "999999" << QStringList {};
    }

    void stalled()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, customers);
        Tfrmkhgl_lskh form;
        form.show();
        // The stalled page starts at 5 days.
        QCOMPARE(form.Edit1->text(), QStringLiteral("5"));
        form.PageControl1->setCurrentIndex(2);
        form.Edit1->setText(days); // every change lists again
        QCOMPARE(form.Edit1->text(), days.isEmpty() ? QStringLiteral("0") : days);
        QStringList expected = customers;
        expected.sort();
        // keys keeps duplicates, so equality with the sorted expectation proves that no customer,
        // such as S_MIXED with two contacts, is listed twice.
        QCOMPARE(keys(form.CDSTDKH), expected); // each customer once
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
    }

    void stalledColumns()
    {
        Tfrmkhgl_lskh form;
        form.show();
        form.PageControl1->setCurrentIndex(2);
        // The non-digit key is rejected and the edit keeps "5".
        QTest::keyClicks(form.Edit1, QStringLiteral("x")); // digits only
        QCOMPARE(form.Edit1->text(), QStringLiteral("5"));
        ClientDataSet* rows = form.CDSTDKH;
        QVERIFY(rows->Locate(QStringLiteral("N_ID"), QStringLiteral("S_NONE")));
        // With no contact or sale, both last-date columns fall back to the registration date, the
        // total is null, and there are no sales rows.
        QCOMPARE(rows->FieldByName(QStringLiteral("D_LX_DATE_END")).AsString(), QStringLiteral("2020-01-01"));
        QCOMPARE(rows->FieldByName(QStringLiteral("D_XS_DATE_END")).AsString(), QStringLiteral("2020-01-01"));
        QVERIFY(rows->FieldByName(QStringLiteral("N_KH_ZE")).IsNull());
        QCOMPARE(form.ClientDataSetTDXS->RecordCount(), 0);
        QVERIFY(rows->Locate(QStringLiteral("N_ID"), QStringLiteral("S_N1")));
        // The last contact and last sale are tracked separately: 6 days ago and yesterday.
        QCOMPARE(rows->FieldByName(QStringLiteral("D_LX_DATE_END")).AsString(), daysAgo(6));
        QCOMPARE(rows->FieldByName(QStringLiteral("D_XS_DATE_END")).AsString(), daysAgo(1));
        QCOMPARE(keys(form.ClientDataSetTDXS), QStringList { "X6" });
        QCOMPARE(form.ClientDataSetTDLX->RecordCount(), 1);
        QVERIFY(rows->Locate(QStringLiteral("N_ID"), QStringLiteral("L1")));
        QCOMPARE(rows->FieldByName(QStringLiteral("N_KH_ZE")).AsString(), QStringLiteral("300"));
        // The last sale is the later of L1's two sales, X2.
        QCOMPARE(rows->FieldByName(QStringLiteral("D_XS_DATE_END")).AsString(), QStringLiteral("2023-05-20"));
        // The grid shows the raw 300 as currency.
        QCOMPARE(form.DBGridEhTDKH->cellText(
                     rows->currentRow(), form.DBGridEhTDKH->columnOf(QStringLiteral("N_KH_ZE"))),
            QStringLiteral("￥300.00"));
        screenshot(&form, QStringLiteral("lost-stalled"));
    }

    // A double-click opens the register of the customer's kind on its key,
    // even where another customer has the same code.
    void doubleClickOpensRegister()
    {
        Tfrmkhgl_lskh form;
        form.show();
        // Waits until the window is on screen, so the cell geometry and mouse events are real.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.CDSLSKH->Locate(QStringLiteral("N_ID"), QStringLiteral("L2")));
        QString shown;
        bool individual = false;
        // The handler is registered before the double-click opens the modal register. It records
        // what was shown, then closes the register so the click returns.
        whenModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* reg) {
            shown = reg->customerKey();
            individual = reg->kind() == CustomerKind::Individual;
            reg->ToolBtnClose->click();
        });
        DataGrid* grid = form.DBGridEhLSKH;
        const QPoint cell = grid->visualRect(grid->model()->index(form.CDSLSKH->currentRow(), 0)).center();
        // The single click lands on L2's row too, so the current row stays L2, as the last check
        // confirms.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        // QTRY waits while the event loop runs the modal register.
        QTRY_COMPARE(shown, QStringLiteral("L2"));
        // L2 is an individual customer. Since A1 shares L2's code, a key of L2 shows the register
        // went by key, not code.
        QVERIFY(individual);
        QCOMPARE(form.CDSLSKH->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("L2"));
    }
};

QTEST_MAIN(TestLostCustomers)
#include "tst_lost_customers.moc"
