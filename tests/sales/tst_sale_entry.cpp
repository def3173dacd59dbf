// Sales on a real server: the money of a sale exact to the cent (a table of
// cases through the sale form and the repayment dialog), a sale saved,
// modified, repaid and deleted from a customer register with every figure
// agreeing with the database, a repayment saved on another workstation while
// the sale is open, and failed statements that are shown and store nothing.
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerXinXi.h"
#include "client/sales/CustomerProductSale.h"
#include "client/sales/CustomerProductSaleHistory.h"
#include "client/sales/CustomerProductSaleMX.h"
#include "client/sales/CustomerReturnMoney.h"
#include "client/sales/customerADDSaleProduct.h"
#include "client/sales/customerSelectSaleProduct.h"

#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/PrintMenu.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

namespace {

// Key of the one customer row that initTestCase inserts; every sale in these tests is made for it,
// and kCustomerName must match that row's N_KH_NAME for the form's checks.
const QString kCustomer = QStringLiteral("KH90000001");
const QString kCustomerName = QStringLiteral("远大科技有限公司");

// "2*2.5" -> a line of service FW0001 with quantity 2 and price 2.5.
sales::SaleLine lineOf(const QString& text)
{
    // "2*2.5" splits into "2" and "2.5"; QStringList::value gives an empty string for a missing
    // part, so text without '*' yields an empty price.
    const QStringList parts = text.split(u'*');
    sales::SaleLine line;
    line.code = QStringLiteral("FW0001");
    line.name = QStringLiteral("法律咨询");
    line.unit = QStringLiteral("次");
    line.quantity = parts.value(0);
    line.price = parts.value(1);
    // The amount is derived from the same quantity and price text by lineAmountCents, so line and
    // form agree; if that yields nothing, the line carries 0. The "several lines" row expects 7.81
    // for 3*2.5 + 2*0.15 + 0.5*0.01, so the 0.005 line must count as one cent.
    line.amount = money::text(sales::lineAmountCents(line.quantity, line.price).value_or(0));
    return line;
}

} // namespace

// Qt Test class run against a live server: initTestCase logs in once and seeds the customer, a
// category and three services, and init empties the sale, line and repayment tables before each
// test function, so every test starts with no sales and no shown messages.
class TestSaleEntry : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase; every helper below reads and writes the database through it.
    std::unique_ptr<ClientFixture> m_client;

    // The first cell of the select as text.
    QString value(const QString& sql) { return m_client->value(sql); }
    // -999999 stands in when the text is not a valid amount, so any comparison against a real
    // amount fails.
    qint64 cents(const QString& sql) { return money::parseCents(value(sql)).value_or(-999999); }
    void run(const QString& sql)
    {
        // QVERIFY2 returns only from run, not from the calling test, but the failure is still
        // recorded with the server's error text.
        QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(m_client->lastError()));
    }
    // The column name is pasted into the SQL unquoted, so callers pass only column names; the sale
    // number is quoted.
    qint64 saleCents(const QString& number, const char* column)
    {
        return cents(QStringLiteral("select %1 from T_KH_XS where N_ID = %2")
                         .arg(QLatin1String(column), sqlQuote(number)));
    }

    // A new sale through the form: its lines, discount and received amount,
    // answering the save's question Yes. Returns the sale number.
    QString saveSale(const QStringList& lines, const QString& discount, const QString& received)
    {
        TFrmCustomerProductSale form;
        // A refused newSale gives an empty number, the same result as a refused save.
        if (!form.newSale(kCustomer, kCustomerName, QStringLiteral("张三")))
            return {};
        // Lines go straight into the form, without the chooser and line dialogs that
        // saleThroughTheRegister drives.
        for (const QString& line : lines)
            form.appendLine(lineOf(line));
        // Empty discount text is entered as is; the test side treats it as zero when computing
        // owed.
        form.LabeledEditYFJE->setText(discount);
        form.LabeledEditSSJE->setText(received);
        // An empty result means the save was refused; its message stays in Dialogs::lastShown for
        // the caller to check.
        return form.save() ? form.saleNumber() : QString();
    }

    // A repayment through the dialog, as the details form opens it. True when saved.
    bool repay(const QString& number, const QString& amount, const QString& shownOwed = {})
    {
        TFrmCustomerReturnMoney dialog;
        // With no shownOwed the dialog gets the owed amount now stored; passing one lets a test
        // open it with a stale figure, as repaymentElsewhereIsKept does with "115".
        const QString owed = shownOwed.isEmpty() ? money::text(saleCents(number, "N_QF_MONEY")) : shownOwed;
        if (!dialog.prepare(number, QStringLiteral("远大科技"), owed))
            return false;
        dialog.LabeledEditHKJE->setText(amount);
        dialog.LabeledEditYWY->setText(QStringLiteral("李四"));
        // True only when the dialog stored the repayment; a refusal leaves its message in Dialogs.
        return dialog.save();
    }

    // What another workstation's repayment leaves in the books.
    void repayElsewhere(const QString& number, const QString& repaymentKey, qint64 amount)
    {
        // Writes straight to the tables, bypassing every client check: one repayment row, then the
        // amount moved from owed to received and a note appended to the remark.
        const QString key = sqlQuote(number);
        run(QStringLiteral(
            "insert into T_KH_XSHK(N_ID, N_XS_ID, F_HK_MONEY, D_HK_DATE, N_YWRY_ID) values(%1, %2, "
            "%3, '2024-05-02', '王五')")
                .arg(sqlQuote(repaymentKey), key, money::text(amount)));
        // Both %1 take the amount and %2 the quoted number; with 5000 cents the remark gains "
        // [2024-05-02 还款50]", which repaymentElsewhereIsKept looks for.
        run(QStringLiteral("update T_KH_XS set N_F_MONEY = N_F_MONEY + %1, N_QF_MONEY = N_QF_MONEY - %1, "
                           "N_REMARK = N_REMARK || ' [2024-05-02 还款%1]' where N_ID = %2")
                .arg(money::text(amount), key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        // Every later test needs the admin login; on failure the fixture's error is shown.
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // The print preview in saleThroughTheRegister looks for CustomerCPSaleMX.fr3 under the
        // client's report folder, so the template is copied there from the sources.
        QDir(m_client->clientFolder()).mkpath(QStringLiteral("report"));
        QVERIFY(QFile::copy(QStringLiteral(QXD_SOURCE_DIR "/resources/report/CustomerCPSaleMX.fr3"),
            m_client->clientFolder() + QStringLiteral("report/CustomerCPSaleMX.fr3")));
        // The customer all sales refer to, with salesperson 张三, whom the sale form shows by
        // default.
        run(QStringLiteral(
            "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME, N_YWYG_ID) "
            "values(%1, 'C001', '集团客户', '远大科技', %2, '张三')")
                .arg(sqlQuote(kCustomer), sqlQuote(kCustomerName)));
        run(QStringLiteral(
            "insert into JCGL_WZLBWH(WZLBCODE, WZLBMC, PARENTCODE) values('L01', '法律服务', 'CPLB')"));
        // Three services; the register test picks FW0001 x3, FW0002 x1 and FW0003 x2, which at
        // these prices is 0.3 + 0.2 + 199.4 = 199.9.
        run(QStringLiteral(
            "insert into JCGL_WZWH(WZCODE, WZMC, WZDW, WZDJ, WZLBCODE) values"
            "('FW0001', '法律咨询', '次', 0.1, 'L01'), ('FW0002', '合同审查', '份', 0.2, 'L01'), "
            "('FW0003', '诉讼代理', '件', 99.7, 'L01')"));
    }

    void init()
    {
        // Only sale data is cleared; the customer and services from initTestCase stay for all
        // tests.
        for (const char* table : { "T_KH_XS", "T_KH_CP_XSJL", "T_KH_XSHK" })
            run(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // So Dialogs::lastShown can only be a message of the current test.
        Dialogs::clearShown();
    }

    // Every amount in whole cents: what is stored, asked and noted is exact,
    // and repayments reach exactly what is owed but never a cent more.
    void moneyIsExact_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("received");
        // The other entries are accepted repayments, made in order after the sale is saved.
        QTest::addColumn<QStringList>("repayments"); // "!" before an amount: refused
        QTest::addColumn<QString>("receivable");
        QTest::addColumn<QString>("owed");

        // 0.3 - 0.1 - 0.2 is not zero in binary floating point; in cents it is 30 - 10 - 20 = 0,
        // so the sale must be stored as paid up.
        QTest::newRow("float trap") << QStringList { "1*0.3" } << "0.1"
                                    << "0.2" << QStringList() << "0.3"
                                    << "0";
        QTest::newRow("lines of tenths") << QStringList { "1*0.1", "1*0.2" } << ""
                                         << "0.3" << QStringList() << "0.3"
                                         << "0";
        // 100 due, 10 discount, 80 received: 10 owed, so the save asks with "欠款10元".
        QTest::newRow("discount, owing") << QStringList { "1*100" } << "10"
                                         << "80" << QStringList() << "100"
                                         << "10";
        // Due 7.5 + 0.3 + 0.01 = 7.81; owed 7.81 - 0.3 - 7 = 0.51.
        QTest::newRow("several lines") << QStringList { "3*2.5", "2*0.15", "0.5*0.01" } << "0.3"
                                       << "7" << QStringList() << "7.81"
                                       << "0.51";
        // Owed 60 after 40 received; 20.10 + 39.90 brings it to exactly 0.
        QTest::newRow("repaid to exactly owed") << QStringList { "1*100" } << ""
                                                << "40" << QStringList { "20.10", "39.90" } << "100"
                                                << "0";
        // Owed 60; 60.01 exceeds it by one cent and is refused, then 60 is stored.
        QTest::newRow("one cent too many") << QStringList { "1*100" } << "0"
                                           << "40" << QStringList { "!60.01", "60" } << "100"
                                           << "0";
        // Paid in full with 100 received; -100.01 would leave received below zero and is refused,
        // while -30 takes received to 70 and owed to 30.
        QTest::newRow("correction within received") << QStringList { "1*100" } << ""
                                                    << "100" << QStringList { "!-100.01", "-30" } << "100"
                                                    << "30";
        // Nothing received, 0.3 owed; 0.1 then 0.2 repaid must reach 0 exactly.
        QTest::newRow("tenths repaid") << QStringList { "3*0.1" } << ""
                                       << "0" << QStringList { "0.1", "0.2" } << "0.3"
                                       << "0";
    }

    void moneyIsExact()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, discount);
        QFETCH(QString, received);
        QFETCH(QStringList, repayments);
        QFETCH(QString, receivable);
        QFETCH(QString, owed);

        const QString number = saveSale(lines, discount, received);
        QVERIFY2(!number.isEmpty(), qPrintable(Dialogs::lastShown().text));
        // Empty discount counts as 0 through value_or; receivable and received are dereferenced
        // without a check, so each row must give them as valid amounts.
        const qint64 owedAtSale = *money::parseCents(receivable) - money::parseCents(discount).value_or(0)
            - *money::parseCents(received);
        // The save's question names the owed amount only when something is owed; 0 gives the plain
        // question.
        QCOMPARE(Dialogs::lastShown().text,
            owedAtSale == 0
                ? QStringLiteral("确定要保存吗？")
                : QStringLiteral("该销售单客户，欠款%1元！\n确定要保存吗？").arg(money::text(owedAtSale)));
        // N_S_MONEY holds the full amount due, before the discount.
        QCOMPARE(saleCents(number, "N_S_MONEY"), *money::parseCents(receivable));
        QCOMPARE(saleCents(number, "N_QF_MONEY"), owedAtSale);
        // One stored line per entered line.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_CP_XSJL where N_XS_ID_FK = %1")
                           .arg(sqlQuote(number))),
            QString::number(lines.size()));

        int stored = 0;
        // The loop variable is a copy, so removing '!' leaves the table's list unchanged.
        for (QString amount : repayments) {
            const bool refused = amount.startsWith(u'!');
            amount.remove(u'!');
            // Cleared so a refusal is matched against this repayment's message only.
            Dialogs::clearShown();
            QCOMPARE(repay(number, amount), !refused);
            if (refused)
                QVERIFY2(Dialogs::lastShown().text.contains(QStringLiteral("金额(")),
                    qPrintable(Dialogs::lastShown().text));
            else
                ++stored;
        }
        // Refused repayments must leave no row.
        QCOMPARE(
            value(QStringLiteral("select count(*) from T_KH_XSHK where N_XS_ID = %1").arg(sqlQuote(number))),
            QString::number(stored));
        QCOMPARE(saleCents(number, "N_QF_MONEY"), *money::parseCents(owed));
        // Received and owed always add up to what is due.
        QCOMPARE(saleCents(number, "N_F_MONEY") + saleCents(number, "N_QF_MONEY")
                + saleCents(number, "N_YH_MONEY"),
            saleCents(number, "N_S_MONEY"));
        const QString remark
            = value(QStringLiteral("select N_REMARK from T_KH_XS where N_ID = %1").arg(sqlQuote(number)));
        // A paid-up sale's remark ends with " 完成付款]"; one still owing ends with " 欠费<owed>元]".
        QVERIFY2(remark.endsWith(owed == QLatin1String("0") ? QStringLiteral(" 完成付款]")
                                                            : QStringLiteral(" 欠费%1元]").arg(owed)),
            qPrintable(remark));
        // A sale paid up is not listed as owing.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XS where N_QF_MONEY <> 0")),
            owed == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // Amounts that cannot be stored exactly, or that would owe less than
    // nothing, are refused with a message and store nothing.
    void badAmountsAreRefused_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("message");
        QTest::newRow("received empty") << ""
                                        << ""
                                        << "实收金额，不能为空！";
        // 1.005 cannot be kept in whole cents.
        QTest::newRow("three decimals") << ""
                                        << "1.005"
                                        << "实收金额不是有效的金额（最多两位小数）！";
        // 96 + 5 = 101 exceeds the 100 due, which would owe less than nothing.
        QTest::newRow("overpaid") << "5"
                                  << "96"
                                  << "实收金额(96元)与优惠金额(5元)之和大于应收金额(100元)，不能保存！";
    }

    void badAmountsAreRefused()
    {
        QFETCH(QString, discount);
        QFETCH(QString, received);
        QFETCH(QString, message);
        // Each row saves one line of 100, so "overpaid" is checked against 100 due.
        QVERIFY(saveSale({ "1*100" }, discount, received).isEmpty());
        QCOMPARE(Dialogs::lastShown().text, message);
        // The refused save stored no sale row.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XS")), QStringLiteral("0"));

        Dialogs::clearShown();
        // A second form, not a second save of the first: with no lines at all the save is refused
        // before anything is written.
        TFrmCustomerProductSale form;
        QVERIFY(form.newSale(kCustomer, kCustomerName, QStringLiteral("张三")));
        QVERIFY(!form.save());
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("没有产品记录，请添加销售产品！"));
    }

    // The second workstation repays while the first has the sale open; the
    // first then modifies it: the repayments stay, and received and owed
    // count them. A repayment checked against a stale owed amount is refused.
    void repaymentElsewhereIsKept()
    {
        // Due 100 + 2*50 + 100 = 300; owed 300 - 30 - 70 = 200, stored as 20000 cents.
        const QString number = saveSale({ "1*100", "2*50", "1*100" }, "30", "70");
        QVERIFY(!number.isEmpty());
        QCOMPARE(saleCents(number, "N_QF_MONEY"), 20000);

        TFrmCustomerProductSale first;
        // The form loads the sale while received is still 70.
        QVERIFY(first.modifySale(number, kCustomerName));
        QCOMPARE(first.LabeledEditSSJE->text(), QStringLiteral("70"));
        // The remark is not editable while modifying; the save writes its own notes there.
        QVERIFY(first.LabeledEditBZ->isReadOnly());

        // After these two the database shows received 150 and owed 120, while the open form still
        // shows 70.
        repayElsewhere(number, QStringLiteral("HK90000001"), 5000);
        repayElsewhere(number, QStringLiteral("HK90000002"), 3000);

        // The first workstation took 10 more at the counter and lowers the discount by 5.
        first.LabeledEditSSJE->setText(QStringLiteral("80"));
        first.LabeledEditYFJE->setText(QStringLiteral("25"));
        Dialogs::clearShown();
        QVERIFY(first.save());
        // first() is the owing question: 300 - 25 - 160 = 115; other messages may follow it.
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("该销售单客户，欠款115元！\n确定要保存吗？"));
        QCOMPARE(saleCents(number, "N_F_MONEY"), 16000);
        QCOMPARE(saleCents(number, "N_YH_MONEY"), 2500);
        QCOMPARE(saleCents(number, "N_QF_MONEY"), 11500);
        // The modify keeps both repayments made elsewhere.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XSHK")), QStringLiteral("2"));
        // Re-saving replaces nothing twice: still three lines.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_CP_XSJL where N_XS_ID_FK = %1")
                           .arg(sqlQuote(number))),
            QStringLiteral("3"));
        const QString remark
            = value(QStringLiteral("select N_REMARK from T_KH_XS where N_ID = %1").arg(sqlQuote(number)));
        // Notes written by repayElsewhere survive the modify.
        QVERIFY2(remark.contains(QStringLiteral("还款50]")) && remark.contains(QStringLiteral("还款30]")),
            qPrintable(remark));
        // The modify's note shows the discount and the stored received amount before and after.
        QVERIFY2(remark.endsWith(QStringLiteral("优惠金额(30->25) 实收金额(150->160)  欠费115元]")),
            qPrintable(remark));

        // A dialog still showing 115 owed, after 100 more was repaid elsewhere.
        repayElsewhere(number, QStringLiteral("HK90000003"), 10000);
        Dialogs::clearShown();
        // The dialog still shows 115, but the check uses the stored 15, so 20 is refused.
        QVERIFY(!repay(number, QStringLiteral("20"), QStringLiteral("115")));
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("还款金额(20元)大于欠款金额(15元)，不能保存！"));
        // 15 equals what is really owed and brings it to 0.
        QVERIFY(repay(number, QStringLiteral("15"), QStringLiteral("115")));
        QCOMPARE(saleCents(number, "N_QF_MONEY"), 0);
    }

    // A failing statement rolls the whole save back, is shown with the
    // server's reason, and the form keeps the entry.
    void failedSaveIsShown()
    {
        // Every insert into the line table aborts with this reason, so the save fails after its
        // first statements and must roll them back.
        run(QStringLiteral("create trigger sale_line_refused before insert on T_KH_CP_XSJL "
                           "begin select raise(abort, '服务行被拒绝'); end"));
        TFrmCustomerProductSale form;
        QVERIFY(form.newSale(kCustomer, kCustomerName, QStringLiteral("张三")));
        form.appendLine(lineOf(QStringLiteral("1*100")));
        form.LabeledEditSSJE->setText(QStringLiteral("100"));
        QVERIFY(!form.save());
        // Dropped right after the failing save and before the checks, so a failed check cannot
        // leave it for later tests.
        run(QStringLiteral("drop trigger sale_line_refused"));
        QVERIFY2(Dialogs::lastShown().text.startsWith(QStringLiteral("保存失败!"))
                && Dialogs::lastShown().text.contains(QStringLiteral("服务行被拒绝")),
            qPrintable(Dialogs::lastShown().text));
        // The sale header row was rolled back too.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XS")), QStringLiteral("0"));
        // The failed save leaves the entered line and received amount in the form.
        QCOMPARE(form.ClientDataSetSaleM->RecordCount(), 1);
        QCOMPARE(form.LabeledEditSSJE->text(), QStringLiteral("100"));
        // The same form saves once the trigger is gone, storing its one line.
        QVERIFY(form.save()); // the same entry, once the books take it
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_CP_XSJL")), QStringLiteral("1"));
    }

    // A user's whole path on the register's page "服务销售": three services
    // chosen with a discount, the bill printed, modified, repaid from the
    // details and deleted there with its repayment; the page, the details
    // and the database agree at every step.
    void saleThroughTheRegister()
    {
        TFrmCustomerXinXi form(nullptr, kCustomer);
        // Shown so the page and its buttons behave as for a user.
        form.show();
        CustomerPages* pages = form.PageControl1;
        // TabSheet5 is the "服务销售" page this test drives.
        pages->setCurrentWidget(pages->TabSheet5);
        // Buttons are found by object name; a renamed button fails the QVERIFY below instead of
        // crashing.
        auto* add = pages->findChild<QToolButton*>(QStringLiteral("ToolButton2"));
        auto* modify = pages->findChild<QToolButton*>(QStringLiteral("ToolButton6"));
        auto* details = pages->findChild<QToolButton*>(QStringLiteral("ToolButton8"));
        auto* history = pages->findChild<QToolButton*>(QStringLiteral("ToolButton14"));
        QVERIFY(add && modify && details && history);
        QCOMPARE(pages->Label8->text(), QStringLiteral("     欠款总额：0元"));
        // With no sale on the page there is nothing to modify.
        QVERIFY(!modify->isEnabled());

        // Three services through the chooser and the line dialog.
        const auto chooseService
            = [](TfrmcustomerSelectSaleProduct* chooser, const QString& code, const QString& quantity) {
                  // Moves the chooser's query to the service; the handler for the line dialog is
                  // given before the click on Button7 that opens it.
                  QVERIFY(chooser->ADOQrySelect->Locate(QStringLiteral("WZCODE"), code));
                  insideModal<TfrmcustomerADDSaleProduct>([quantity](TfrmcustomerADDSaleProduct* line) {
                      line->Editnum->setText(quantity);
                      click(line->ButtonOK);
                  });
                  click(chooser->Button7);
              };
        QString number;
        // This handler runs when click(add) below opens the sale form.
        insideModal<TFrmCustomerProductSale>([&](TFrmCustomerProductSale* sale) {
            number = sale->saleNumber();
            QCOMPARE(sale->LabeledEditKHMC->text(), kCustomerName);
            QCOMPARE(sale->LabeledEditYWY->text(), QStringLiteral("张三"));
            // Runs when ButtonADD opens the chooser; Button4 closes it with the three chosen
            // lines.
            insideModal<TfrmcustomerSelectSaleProduct>([&](TfrmcustomerSelectSaleProduct* chooser) {
                chooseService(chooser, QStringLiteral("FW0001"), QStringLiteral("3"));
                chooseService(chooser, QStringLiteral("FW0002"), QStringLiteral("1"));
                chooseService(chooser, QStringLiteral("FW0003"), QStringLiteral("2"));
                QCOMPARE(chooser->chosenLines().size(), 3);
                click(chooser->Button4);
            });
            click(sale->ButtonADD);
            QCOMPARE(sale->ClientDataSetSaleM->RecordCount(), 3);
            QCOMPARE(sale->LabeledEditYSJE->text(), QStringLiteral("199.9")); // 0.3 + 0.2 + 199.4
            // Owed 199.9 - 9.9 - 100 = 90.
            sale->LabeledEditYFJE->setText(QStringLiteral("9.9"));
            sale->LabeledEditSSJE->setText(QStringLiteral("100"));

            // The report must carry the amount due in words and figures, the discount, the owed
            // 90.00, a service name and the sale number.
            sale->PrintSale->NPreviewPrint->trigger();
            const auto printed = ReportRunner::lastPreview();
            QCOMPARE(printed.templateName, QStringLiteral("CustomerCPSaleMX.fr3"));
            QCOMPARE(printed.report.warnings, QStringList());
            for (const QString& expected : { QStringLiteral("壹佰玖拾玖元玖角"), QStringLiteral("199.90"),
                     QStringLiteral("9.90"), QStringLiteral("90.00"), QStringLiteral("诉讼代理"), number })
                QVERIFY2(printed.report.body.contains(expected), qPrintable(expected));
            // Saves and closes the form, which returns control to click(add).
            click(sale->ButtonOK);
        });
        click(add);
        QCOMPARE(value(QStringLiteral("select N_ID from T_KH_XS")), number);
        // The page total now shows the 90 owed.
        QCOMPARE(pages->Label8->text(), QStringLiteral("     欠款总额：90元"));
        QCOMPARE(pages->ClientDataSetSale->FieldByName(QStringLiteral("N_ID")).AsString(), number);
        // The grid shows the amount due with two decimals.
        QCOMPARE(pages->DBGridEhSale->cellText(0, pages->DBGridEhSale->columnOf(QStringLiteral("N_S_MONEY"))),
            QStringLiteral("199.90"));

        // Modified: ten more received.
        insideModal<TFrmCustomerProductSale>([](TFrmCustomerProductSale* sale) {
            // mode() is 2 when the form is opened by the modify button.
            QCOMPARE(sale->mode(), 2);
            QCOMPARE(sale->ClientDataSetSaleM->RecordCount(), 3);
            // Owed becomes 199.9 - 9.9 - 110 = 80.
            sale->LabeledEditSSJE->setText(QStringLiteral("110"));
            click(sale->ButtonOK);
        });
        click(modify);
        QCOMPARE(saleCents(number, "N_QF_MONEY"), 8000);
        QCOMPARE(pages->Label8->text(), QStringLiteral("     欠款总额：80元"));

        // Repaid from the details, then deleted there with its repayment.
        insideModal<TFrmCustomerProductSaleMX>([&](TFrmCustomerProductSaleMX* mx) {
            QCOMPARE(mx->ClientDataSetSale->FieldByName(QStringLiteral("N_ID")).AsString(), number);
            QCOMPARE(mx->DBGridEhSale->cellText(0, mx->DBGridEhSale->columnOf(QStringLiteral("N_QF_MONEY"))),
                QStringLiteral("80.00"));
            insideModal<TFrmCustomerReturnMoney>([](TFrmCustomerReturnMoney* dialog) {
                // The dialog shows the 80 owed from the details.
                QCOMPARE(dialog->Label3->text(), QStringLiteral("80"));
                dialog->LabeledEditHKJE->setText(QStringLiteral("30"));
                dialog->LabeledEditYWY->setText(QStringLiteral("李四"));
                click(dialog->Button1);
            });
            // ToolBtnBill opens the repayment dialog handled above; 80 - 30 leaves 50 owed.
            click(mx->ToolBtnBill);
            QCOMPARE(mx->ClientDataSetSale->FieldByName(QStringLiteral("N_QF_MONEY")).AsString(),
                QStringLiteral("50"));
            // Button 1 of the radio group lists the repayments: the one just made.
            mx->RadioGroup1Items->button(1)->click();
            QCOMPARE(mx->ClientDataSetHK->RecordCount(), 1);
            QVERIFY(mx->Memo1->toPlainText().contains(QStringLiteral("还款30 欠费50元]")));
        });
        click(details);
        QCOMPARE(pages->Label8->text(), QStringLiteral("     欠款总额：50元"));
        // Received is 110 + 30 = 140.
        QCOMPARE(pages->ClientDataSetSale->FieldByName(QStringLiteral("N_F_MONEY")).AsString(),
            QStringLiteral("140"));

        insideModal<TFrmCustomerProductSaleMX>([](TFrmCustomerProductSaleMX* mx) {
            Dialogs::clearShown();
            // The No is taken by the first delete's question, so the sale stays; the second click
            // deletes it.
            Dialogs::setNextAnswer(QMessageBox::No);
            click(mx->ToolBtnDel);
            // The question counts the sale's repayments and their total before deleting them with
            // it.
            QCOMPARE(Dialogs::lastShown().text,
                QStringLiteral(
                    "该销售单已有1笔还款，共30元，删除销售单将同时删除这些还款记录。\n确实要删除吗？"));
            QCOMPARE(mx->ClientDataSetSale->RecordCount(), 1);
            click(mx->ToolBtnDel);
            QCOMPARE(mx->ClientDataSetSale->RecordCount(), 0);
        });
        click(details);
        // The sale, its lines and its repayment are all gone.
        for (const char* table : { "T_KH_XS", "T_KH_CP_XSJL", "T_KH_XSHK" })
            QCOMPARE(value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                QStringLiteral("0"));
        QCOMPARE(pages->Label8->text(), QStringLiteral("     欠款总额：0元"));
        // Back to no sale, so modify is disabled again.
        QVERIFY(!modify->isEnabled());
    }

    // The price history lists the customer's lines with the prices charged.
    void priceHistory()
    {
        // Two lines, 5 + 0.3 = 5.3 due, all received.
        QVERIFY(!saveSale({ "2*2.5", "1*0.3" }, "", "5.3").isEmpty());
        TFrmCustomerProductSaleHistory history(nullptr, kCustomer, QStringLiteral("远大科技的历史售价信息"));
        history.show();
        QCOMPARE(history.ADOQryTotal->RecordCount(), 2);
        // No sale has this number; setting the sale-number edit filters at once, without calling
        // onQuery.
        history.LabeledEditXSDH->setText(QStringLiteral("CPXS-NONE"));
        QCOMPARE(history.ADOQryTotal->RecordCount(), 0);
        history.LabeledEditXSDH->clear();
        // Here the filter is applied through onQuery, leaving one of the two lines.
        history.ComboBox1->setCurrentText(QStringLiteral("1"));
        history.onQuery();
        QCOMPARE(history.ADOQryTotal->RecordCount(), 1);
    }
};

// Builds the test application's main, which runs every private slot in order.
QTEST_MAIN(TestSaleEntry)
#include "tst_sale_entry.moc"
