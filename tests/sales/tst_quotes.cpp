// Price quotes on a real server: a quote through the entry template (new with
// the pickers and the key filters, save, modify, print, delete) with its daily
// numbers and log rows, and the quote opened from a contact record, whose
// failed save keeps the typed quote on screen and which prints as stored,
// also over the open register.
#include "client/customers/CustomerLaiWang.h"
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerXinXi.h"
#include "client/customers/PriceQuoteLink.h"
#include "client/sales/customer_price.h"
#include "client/sales/select_Product2.h"

#include "common/data/ClientDataSet.h"
#include "common/report/ReportRunner.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"
#include "tests/sales/DealsFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/UserInput.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace qxd;

class TstQuotes : public QObject {
    Q_OBJECT

private:
    DealsFixture m_firm;

    QString value(const QString& sql) { return m_firm.value(sql); }
    // The service picker's answer: the item with code `code`.
    static void pickService(const QString& code)
    {
        whenModal<TfrmSelect_Product2>([code](TfrmSelect_Product2* picker) {
            QVERIFY(picker->ADOQrySelect->Locate(QStringLiteral("WZCODE"), code));
            picker->choose();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_firm.start(), qPrintable(m_firm.client().lastError()));
        const QString folder = m_firm.client().clientFolder();
        QDir(folder).mkpath(QStringLiteral("report"));
        QVERIFY(QFile::copy(QStringLiteral(QXD_SOURCE_DIR "/resources/report/customer_price.fr3"),
            folder + QStringLiteral("report/customer_price.fr3")));
    }

    void init()
    {
        QVERIFY(m_firm.run(QStringLiteral("delete from T_KH_PRO_PRICE")));
        Dialogs::clearShown();
    }

    void quoteThroughTheTemplate()
    {
        Tfrmcustomer_price quote;
        quote.show();
        // Created in its new state, with today's first free daily number.
        QVERIFY(quote.card()->state() == RecordState::New);
        const QString number = quote.quoteNumber();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QVERIFY2(
            number.startsWith(QStringLiteral("CPBJ") + today) && number.size() == 15, qPrintable(number));
        QVERIFY(!quote.ToolBtnIn->isVisible());

        // The checks in their order.
        click(quote.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("客户编号不能为空!"));
        quote.setCustomer(QStringLiteral("C-001"), QStringLiteral("甲公司"));
        click(quote.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("产品编号不能为空!"));
        pickService(QStringLiteral("S1"));
        click(quote.BtnProductNum);
        QCOMPARE(quote.EditProductName->text(), QStringLiteral("咨询"));
        QCOMPARE(quote.EditSize->text(), QStringLiteral("标准"));
        click(quote.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("价格不能为空!"));
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));

        // Letters never reach the quantity, letters and "-" never the price.
        QTest::keyClicks(quote.EditNumber, QStringLiteral("3a"));
        QTest::keyClicks(quote.EditPrice, QStringLiteral("-12a.5"));
        QCOMPARE(quote.EditNumber->text(), QStringLiteral("3"));
        QCOMPARE(quote.EditPrice->text(), QStringLiteral("12.5"));
        quote.MemoRemark->setPlainText(QStringLiteral("含税 'O'"));
        click(quote.ToolBtnSave);
        QVERIFY2(!quote.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        const QString where = QStringLiteral(" from T_KH_PRO_PRICE where N_PJ_ID = '%1'").arg(number);
        QCOMPARE(value(QStringLiteral(
                           "select N_KH_ID_FK || '|' || N_KH_NAME || '|' || N_PRO_ID || '|' || N_PRO_SL "
                           "|| '|' || F_PRO_DJ || '|' || N_REMARK || '|' || N_REG_NAME")
                     + where),
            QStringLiteral("C-001|甲公司|S1|3.0|12.5|含税 'O'|admin"));
        QCOMPARE(m_firm.logCount(QStringLiteral("新增产品报价") + number, QStringLiteral("新增")), 1);
        QVERIFY(quote.statusText(0).endsWith(QStringLiteral("admin")));

        // Modified in place: the number stays.
        click(quote.ToolBtnMod);
        quote.EditPrice->setText(QStringLiteral("20"));
        click(quote.ToolBtnSave);
        QCOMPARE(value(QStringLiteral("select F_PRO_DJ") + where), QStringLiteral("20"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_PRO_PRICE")), QStringLiteral("1"));
        QCOMPARE(m_firm.logCount(QStringLiteral("修改产品报价") + number, QStringLiteral("修改")), 1);

        click(quote.ToolBtnPrint);
        const auto printed = ReportRunner::lastPreview();
        QCOMPARE(printed.templateName, QStringLiteral("customer_price.fr3"));
        QVERIFY(printed.report.body.contains(number));
        QVERIFY(printed.report.body.contains(QStringLiteral("20.00")));

        // The next quote of the day takes the next number.
        click(quote.ToolBtnNew);
        QCOMPARE(quote.quoteNumber().right(3).toInt(), number.right(3).toInt() + 1);
        Dialogs::setNextAnswer(QMessageBox::Ok);
        click(quote.ToolBtnCancel);
        QCOMPARE(quote.quoteNumber(), number);

        click(quote.ToolBtnDel);
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_PRO_PRICE")), QStringLiteral("0"));
        QCOMPARE(m_firm.logCount(QStringLiteral("删除产品报价") + number, QStringLiteral("删除")), 1);
    }

    // From a contact record: a new quote is for the record's customer; a failed
    // save keeps the form open with the typed quote and the reason; the saved
    // number comes back, and opening it again shows that quote for modifying.
    void quoteFromAContactRecord()
    {
        QVERIFY(m_firm.run(QStringLiteral("create trigger REFUSE_QUOTE before insert on T_KH_PRO_PRICE "
                                          "begin select raise(abort, '报价暂不允许'); end")));
        bool checked = false;
        insideModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
            QCOMPARE(quote->EditCustomerNum->text(), QStringLiteral("C-001"));
            QCOMPARE(quote->EditCustomerName->text(), QStringLiteral("甲公司"));
            pickService(QStringLiteral("S3"));
            click(quote->BtnProductNum);
            quote->EditPrice->setText(QStringLiteral("88"));
            click(quote->ToolBtnSave);
            QVERIFY(quote->isVisible());
            QVERIFY(quote->card()->isEditing());
            QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败!\n报价暂不允许"));
            QCOMPARE(quote->EditPrice->text(), QStringLiteral("88"));
            QCOMPARE(quote->EditProductName->text(), QStringLiteral("诉讼"));
            QVERIFY(m_firm.run(QStringLiteral("drop trigger REFUSE_QUOTE")));
            click(quote->ToolBtnSave);
            QVERIFY(!quote->isVisible());
            checked = true;
        });
        const std::optional<QString> saved
            = openPriceQuote(nullptr, QString(), QString::fromLatin1(DealsFixture::kFirm));
        QVERIFY(checked);
        QVERIFY(saved.has_value());
        QCOMPARE(value(QStringLiteral("select N_PJ_ID || '|' || F_PRO_DJ from T_KH_PRO_PRICE")),
            *saved + QStringLiteral("|88.0"));

        checked = false;
        insideModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
            QVERIFY(quote->card()->state() == RecordState::Modify);
            QCOMPARE(quote->quoteNumber(), *saved);
            QCOMPARE(quote->EditPrice->text(), QStringLiteral("88"));
            // Printed as stored; a changed quote is saved first.
            quote->EditPrice->setText(QStringLiteral("90"));
            click(quote->ToolBtnPrint);
            QCOMPARE(Dialogs::lastShown().text, QStringLiteral("报价单已修改，请先保存再打印"));
            quote->EditPrice->setText(QStringLiteral("88"));
            click(quote->ToolBtnPrint);
            const auto printed = ReportRunner::lastPreview();
            QVERIFY(printed.report.body.contains(*saved));
            QVERIFY(printed.report.body.contains(QStringLiteral("88.00")));
            Dialogs::setNextAnswer(QMessageBox::Ok);
            click(quote->ToolBtnCancel); // given up: the form closes, nothing saved
            QVERIFY(!quote->isVisible());
            checked = true;
        });
        QVERIFY(!openPriceQuote(nullptr, *saved).has_value());
        QVERIFY(checked);
    }

    // The quote form borrows the register's browse set: over the open register
    // a new "客户报价" record gets its quote linked, the register stays on its
    // customer, and "详细信息" opens that same quote again.
    void quoteFromTheRegistersContactRecord()
    {
        QVERIFY(m_firm.run(QStringLiteral("delete from T_KH_TOCH")));
        const QString firm = QString::fromLatin1(DealsFixture::kFirm);
        TFrmCustomerXinXi customers(nullptr, firm);
        customers.show();
        CustomerPages* pages = customers.PageControl1;
        pages->setCurrentWidget(pages->TabSheet3);

        QString quoted;
        whenModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
            pickService(QStringLiteral("S3"));
            click(quote->BtnProductNum);
            quote->EditPrice->setText(QStringLiteral("66"));
            quoted = quote->quoteNumber();
            click(quote->ToolBtnSave);
        });
        whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* record) {
            click(record->RadioButton4);
            click(record->CheckBox1);
            click(record->BtnSave);
        });
        click(pages->ToolButtonNewLaiWang);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
        QVERIFY(!quoted.isEmpty());
        QCOMPARE(value(QStringLiteral("select N_TYPE || '|' || N_XQ from T_KH_TOCH")),
            QStringLiteral("客户报价|") + quoted);
        QCOMPARE(customers.customerKey(), firm);
        QCOMPARE(customers.card()->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString(), firm);
        QCOMPARE(pages->ADOQueryLaiWang->RecordCount(), 1);

        QString reopened;
        insideModal<TFrmCustomerLaiWang>([&](TFrmCustomerLaiWang* record) {
            insideModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
                QVERIFY(quote->card()->state() == RecordState::Modify);
                reopened = quote->quoteNumber();
                QCOMPARE(quote->EditPrice->text(), QStringLiteral("66"));
            });
            click(record->Button1);
        });
        click(pages->ToolButtonModLaiWang);
        QCOMPARE(reopened, quoted);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(customers.card()->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString(), firm);
    }
};

QTEST_MAIN(TstQuotes)
#include "tst_quotes.moc"
