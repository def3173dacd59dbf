// The contacts, contact-record and feedback pages of a customer register on a
// real server: each dialog's add, modify and delete; the contact-record type
// and its link to a feedback row or a price quote; a refused save shown, the
// dialog kept open and nothing stored.
#include "client/customers/CustomerFanKui.h"
#include "client/customers/CustomerLaiWang.h"
#include "client/customers/CustomerPages.h"
#include "client/customers/PersonXinXi.h"
#include "client/sales/customer_price.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

namespace {
// Key of the single customer inserted in initTestCase. The pages load it, and each detail row
// saved must carry it back.
const QString kCustomer = QStringLiteral("KH00000042");
}

// All slots share one fixture, one login and one customer row. Before each slot, init empties the
// three detail tables and builds new pages, so no rows or dialog state carry over between slots.
class TstCustomerDetails : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;
    std::unique_ptr<CustomerPages> m_pages;

    QString value(const QString& sql) { return m_client->value(sql); }
    // Appends the table name to select count(*). Text that is not a number gives 0 through toInt.
    int count(const QString& table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Statements run as user code 1. QVERIFY2 inside a helper returns only from the helper: a
    // failed statement marks the test failed, but the caller keeps going.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        // Logged in as admin, the name later expected in N_REG_NAME of a saved contact.
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // The N_KH_ID C1 given here is what the quote form shows as the customer code in
        // quoteRecordLinksItsQuote.
        run(QStringLiteral(
            "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME) values(%1, "
            "'C1', '集团客户', '甲', '甲公司')")
                .arg(sqlQuote(kCustomer)));
    }

    void init()
    {
        // Only the detail tables are emptied; the customer from initTestCase stays for the whole
        // run.
        for (const char* table : { "T_KH_OTHER", "T_KH_TOCH", "T_KH_STATE" })
            run(QStringLiteral("delete from ") + QLatin1String(table));
        // Cleared so lastShown can only return a message shown during this slot.
        Dialogs::clearShown();
        m_pages = std::make_unique<CustomerPages>();
        // Loaded last, after the tables are empty, so every page starts with no rows.
        m_pages->loadFor(kCustomer, QStringLiteral("甲"));
    }

    // 新增, 修改, 删除 of a contact: the stored row, what each box writes, the list after each step.
    void contactAddModifyDelete()
    {
        // With no contact yet, adding is possible and modifying is not.
        QVERIFY(m_pages->ToolButtonNewPerson->isEnabled());
        QVERIFY(!m_pages->ToolButtonModPerson->isEnabled());
        // The steps for the dialog are given before the click that opens it. They check its
        // defaults, then fill the boxes and save.
        whenModal<TFrmPersonXinXi>([](TFrmPersonXinXi* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("人员信息"));
            QCOMPARE(d->ComboBoxMinZu->currentText(), QStringLiteral("汉族 "));
            // The nation box holds 56 entries and starts on 汉族 with a trailing blank, exactly as
            // the item text reads.
            QCOMPARE(d->ComboBoxMinZu->count(), 56);
            QCOMPARE(d->ComboBoxWenHua->currentText(), QStringLiteral("大专"));
            // A quote in the name tests quoting on the way to the database; 29 February of a leap
            // year tests date writing.
            d->LabeledEditName->setText(QStringLiteral("王'五"));
            d->DateTimePickerBirth->setDateValue(QDate(1980, 2, 29));
            d->LabeledEditBuMen->setText(QStringLiteral("采购部"));
            d->LabeledEditZhiWu->setText(QStringLiteral("经理"));
            d->LabeledEditQQ->setText(QStringLiteral("12345"));
            d->BtnSave->click();
        });
        m_pages->ToolButtonNewPerson->click();
        QCOMPARE(count(QStringLiteral("T_KH_OTHER")), 1);
        // The generated key is 8 characters long. It is kept to address the row in the later
        // update check.
        const QString key = value(QStringLiteral("select N_ID from T_KH_OTHER"));
        QCOMPARE(key.size(), 8);
        // One query joins the columns with |, so a single comparison covers name, department,
        // position, QQ, the customer link and the registering user admin.
        QCOMPARE(
            value(QStringLiteral("select N_KH_NAME || '|' || N_POSITION || '|' || N_ZHIWU || '|' || N_QQ "
                                 "|| '|' || N_KH_ID_FK || '|' || N_REG_NAME from T_KH_OTHER")),
            QStringLiteral("王'五|采购部|经理|12345|%1|admin").arg(kCustomer));
        QCOMPARE(value(QStringLiteral("select D_BIRTHDAY from T_KH_OTHER")).left(10),
            QStringLiteral("1980-02-29"));
        // The contacts list reloads after the save, and its modify button becomes usable.
        QCOMPARE(m_pages->ADOQueryPerson->RecordCount(), 1);
        QVERIFY(m_pages->ToolButtonModPerson->isEnabled());

        whenModal<TFrmPersonXinXi>([](TFrmPersonXinXi* d) {
            // On modify the dialog opens filled from the stored row.
            QCOMPARE(d->LabeledEditName->text(), QStringLiteral("王'五"));
            QCOMPARE(d->LabeledEditZhiWu->text(), QStringLiteral("经理"));
            d->LabeledEditZhiWu->setText(QStringLiteral("总监"));
            // setBlank clears the birthday, so the saved row must hold null rather than keep
            // 1980-02-29.
            d->DateTimePickerBirth->setBlank();
            d->BtnSave->click();
        });
        m_pages->ToolButtonModPerson->click();
        // Only the position changed; the department still reads 采购部.
        QCOMPARE(value(QStringLiteral("select N_ZHIWU || '|' || N_POSITION from T_KH_OTHER where N_ID = ")
                     + sqlQuote(key)),
            QStringLiteral("总监|采购部"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_OTHER where D_BIRTHDAY is null")),
            QStringLiteral("1"));

        // A No answer to the confirmation leaves the row. The same button, answered Yes, then
        // deletes it.
        Dialogs::setNextAnswer(QMessageBox::No);
        m_pages->ToolButtonDelPerson->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
        QCOMPARE(count(QStringLiteral("T_KH_OTHER")), 1);
        Dialogs::setNextAnswer(QMessageBox::Yes);
        m_pages->ToolButtonDelPerson->click();
        QCOMPARE(count(QStringLiteral("T_KH_OTHER")), 0);
        QCOMPARE(m_pages->ADOQueryPerson->RecordCount(), 0);
        // With the list empty, the delete button is disabled again.
        QVERIFY(!m_pages->ToolButtonDelPerson->isEnabled());
    }

    // A type typed for "其他" is stored; reopened, "其他" shows it and the type is fixed.
    void contactRecordOfOtherType()
    {
        whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* d) {
            // A new record starts on the first type with today's date, with none of the
            // type-dependent controls shown.
            QVERIFY(d->RadioButton1->isChecked());
            QCOMPARE(d->DateTimePickerJWRQ->date(), QDate::currentDate());
            QVERIFY(!d->Edit1->isVisible() && !d->CheckBox1->isVisible() && !d->Button1->isVisible());
            // Type 2 shows the detail check box only. Type 5 hides the check box and shows the
            // free text box, prefilled with 其他.
            d->RadioButton2->click();
            QVERIFY(d->CheckBox1->isVisible() && !d->Button1->isVisible());
            d->RadioButton5->click();
            QVERIFY(d->Edit1->isVisible() && !d->CheckBox1->isVisible());
            QCOMPARE(d->Edit1->text(), QStringLiteral("其他"));
            // The typed type has blanks around it; the stored N_TYPE is 上门拜访 without them.
            d->Edit1->setText(QStringLiteral("  上门拜访 "));
            d->LabeledEditZhuTi->setText(QStringLiteral("年度回顾"));
            d->BtnSave->click();
        });
        m_pages->ToolButtonNewLaiWang->click();
        QCOMPARE(value(QStringLiteral("select N_TYPE || '|' || N_TITLE || '|' || N_KH_ID from T_KH_TOCH")),
            QStringLiteral("上门拜访|年度回顾|") + kCustomer);
        QCOMPARE(m_pages->ADOQueryLaiWang->RecordCount(), 1);

        whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* d) {
            // The record reopens on type 5 with the stored text in the box. The type group is
            // disabled, so a saved type cannot change.
            QVERIFY(d->RadioButton5->isChecked());
            QCOMPARE(d->Edit1->text(), QStringLiteral("上门拜访"));
            QVERIFY(!d->RadioGroup1->isEnabled());
            d->LabeledEditZhuTi->setText(QStringLiteral("年度回顾（改）"));
            d->BtnSave->click();
        });
        m_pages->ToolButtonModLaiWang->click();
        QCOMPARE(value(QStringLiteral("select N_TYPE || '|' || N_TITLE from T_KH_TOCH")),
            QStringLiteral("上门拜访|年度回顾（改）"));
    }

    // "服务反馈" with the detail asked for: the feedback row and the record's link
    // to it; cancelling the feedback keeps the record without link. Deleting the
    // record leaves the feedback row.
    void feedbackRecordLinksItsRow()
    {
        // Adds one record of type 2 with the detail box checked, which brings up the feedback
        // dialog after the record's save. confirmFeedback chooses whether that dialog saves or
        // cancels.
        const auto addFeedbackRecord = [this](bool confirmFeedback) {
            whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* d) {
                d->RadioButton2->click();
                d->CheckBox1->setChecked(true);
                d->LabeledEditZhuTi->setText(QStringLiteral("投诉"));
                d->BtnSave->click();
            });
            whenModal<TFrmCustomerFanKui>([confirmFeedback](TFrmCustomerFanKui* d) {
                d->LabeledEditFKZhuTi->setText(QStringLiteral("服务慢"));
                d->ComboBoxFangShi->setCurrentText(QStringLiteral("面谈反馈"));
                confirmFeedback ? d->BtnSave->click() : d->BtnCancel->click();
            });
            m_pages->ToolButtonNewLaiWang->click();
        };
        addFeedbackRecord(true);
        QCOMPARE(count(QStringLiteral("T_KH_STATE")), 1);
        const QString feedback = value(QStringLiteral("select N_ID from T_KH_STATE"));
        // The record's N_XQ holds the key of the feedback row just stored.
        QCOMPARE(value(QStringLiteral("select N_XQ from T_KH_TOCH")), feedback);
        QCOMPARE(
            value(QStringLiteral("select N_FK_NAME || '|' || N_TYPE || '|' || N_KH_ID_FK from T_KH_STATE")),
            QStringLiteral("服务慢|面谈反馈|") + kCustomer);
        QCOMPARE(m_pages->ADOQueryFanKui->RecordCount(), 1); // the feedback page shows it at once

        // Cancelling the feedback still stores the record, with N_XQ empty or null, and adds no
        // feedback row.
        addFeedbackRecord(false);
        QCOMPARE(count(QStringLiteral("T_KH_TOCH")), 2);
        QCOMPARE(count(QStringLiteral("T_KH_STATE")), 1);
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_TOCH where N_XQ = '' or N_XQ is null")),
            QStringLiteral("1"));

        // The linked record, opened again: "详细信息" shows its feedback row.
        QVERIFY(m_pages->ADOQueryLaiWang->Locate(QStringLiteral("N_XQ"), feedback));
        // The linked record shows Button1 instead of the check box. Its click opens the feedback
        // dialog from inside the record dialog, so those steps are given inside the outer handler.
        // Cancelling the record afterwards does not undo the feedback save, as the N_RESULT check
        // shows.
        whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* d) {
            QVERIFY(d->Button1->isVisible() && !d->CheckBox1->isVisible());
            whenModal<TFrmCustomerFanKui>([](TFrmCustomerFanKui* f) {
                QCOMPARE(f->LabeledEditFKZhuTi->text(), QStringLiteral("服务慢"));
                f->MemoChuLIJieGuo->setPlainText(QStringLiteral("已处理"));
                f->BtnSave->click();
            });
            d->Button1->click();
            d->BtnCancel->click();
        });
        m_pages->ToolButtonModLaiWang->click();
        QCOMPARE(value(QStringLiteral("select N_RESULT from T_KH_STATE")), QStringLiteral("已处理"));

        // The linked record is made current again by its N_XQ before the delete.
        QVERIFY(m_pages->ADOQueryLaiWang->Locate(QStringLiteral("N_XQ"), feedback));
        Dialogs::setNextAnswer(QMessageBox::Yes);
        m_pages->ToolButtonDelLaiWang->click();
        QCOMPARE(count(QStringLiteral("T_KH_TOCH")), 1);
        // Deleting the record leaves the feedback table untouched: one record and one feedback row
        // remain.
        QCOMPARE(count(QStringLiteral("T_KH_STATE")), 1);
    }

    // "客户报价": the quote form opens for the record's customer and the saved
    // quote is linked; "详细信息" opens that quote again for modifying.
    void quoteRecordLinksItsQuote()
    {
        // init does not clear the price table, so it is emptied here; the single-row check below
        // then sees only this quote.
        run(QStringLiteral("delete from T_KH_PRO_PRICE"));
        QString quoted;
        // Saving a record of type 4 with the detail box checked is expected to bring up the quote
        // form. Its number is caught before its save.
        whenModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
            // Prefilled with C1, the code of the customer from initTestCase.
            QCOMPARE(quote->EditCustomerNum->text(), QStringLiteral("C1"));
            quote->EditProductNum->setText(QStringLiteral("S1"));
            quote->EditProductName->setText(QStringLiteral("咨询"));
            quote->EditPrice->setText(QStringLiteral("300"));
            quoted = quote->quoteNumber();
            quote->ToolBtnSave->click();
        });
        whenModal<TFrmCustomerLaiWang>([](TFrmCustomerLaiWang* d) {
            d->RadioButton4->click();
            d->CheckBox1->setChecked(true);
            d->BtnSave->click();
        });
        m_pages->ToolButtonNewLaiWang->click();
        // Empty only if the quote form never opened.
        QVERIFY(!quoted.isEmpty());
        // coalesce turns a null N_XQ into empty text, so a missing link shows as 客户报价| in the
        // failure message.
        QCOMPARE(value(QStringLiteral("select N_TYPE || '|' || coalesce(N_XQ, '') from T_KH_TOCH")),
            QStringLiteral("客户报价|") + quoted);

        QVERIFY(m_pages->ADOQueryLaiWang->Locate(QStringLiteral("N_XQ"), quoted));
        QString reopened;
        whenModal<TFrmCustomerLaiWang>([&](TFrmCustomerLaiWang* d) {
            whenModal<Tfrmcustomer_price>([&](Tfrmcustomer_price* quote) {
                // Reopened from the record's Button1, the quote is in modify state on the same
                // number, and its price changes from 300 to 280.
                QVERIFY(quote->card()->state() == RecordState::Modify);
                reopened = quote->quoteNumber();
                quote->EditPrice->setText(QStringLiteral("280"));
                quote->ToolBtnSave->click();
            });
            d->Button1->click();
            d->BtnCancel->click();
        });
        m_pages->ToolButtonModLaiWang->click();
        QCOMPARE(reopened, quoted);
        // The link stays on the same quote number, and the price reads back as 280.0.
        QCOMPARE(value(QStringLiteral("select N_PJ_ID || '|' || F_PRO_DJ from T_KH_PRO_PRICE")),
            quoted + QStringLiteral("|280.0"));
    }

    // Feedback page: add, modify, delete.
    void feedbackAddModifyDelete()
    {
        whenModal<TFrmCustomerFanKui>([](TFrmCustomerFanKui* d) {
            // A new feedback starts on today's date with LabeledEditXHAO hidden.
            QCOMPARE(d->DateTimePickerFKRQ->date(), QDate::currentDate());
            QVERIFY(!d->LabeledEditXHAO->isVisible());
            d->LabeledEditCPMC->setText(QStringLiteral("年检"));
            d->LabeledEditDJ->setText(QStringLiteral("120.50"));
            d->BtnSave->click();
        });
        m_pages->ToolButtonNewFanKui->click();
        // N_PRO_DJ comes back as typed: 120.50 with its trailing zero, and after the modify, 99.
        QCOMPARE(value(QStringLiteral("select N_PRO_ID || '|' || N_PRO_DJ from T_KH_STATE")),
            QStringLiteral("年检|120.50"));
        whenModal<TFrmCustomerFanKui>([](TFrmCustomerFanKui* d) {
            QCOMPARE(d->LabeledEditCPMC->text(), QStringLiteral("年检"));
            d->LabeledEditDJ->setText(QStringLiteral("99"));
            d->BtnSave->click();
        });
        m_pages->ToolButtonModFanKui->click();
        QCOMPARE(value(QStringLiteral("select N_PRO_DJ from T_KH_STATE")), QStringLiteral("99"));
        Dialogs::setNextAnswer(QMessageBox::Yes);
        m_pages->ToolButtonDelFanKui->click();
        QCOMPARE(count(QStringLiteral("T_KH_STATE")), 0);
    }

    // A save the database refuses is shown with its reason; the dialog stays
    // open with what was typed; nothing is stored, no number is used up.
    void refusedSaveIsShownAndStoresNothing_data()
    {
        // One data row per detail table; the slot opens the dialog that saves into it.
        QTest::addColumn<QString>("table");
        QTest::newRow("contact") << QStringLiteral("T_KH_OTHER");
        QTest::newRow("contact record") << QStringLiteral("T_KH_TOCH");
        QTest::newRow("feedback") << QStringLiteral("T_KH_STATE");
    }
    void refusedSaveIsShownAndStoresNothing()
    {
        QFETCH(QString, table);
        // A SQLite trigger aborts every insert into the table under test with the message 磁盘已满,
        // which the shown error must carry.
        run(QStringLiteral("create trigger refuse_detail before insert on %1 begin select raise(abort, "
                           "'磁盘已满'); end")
                .arg(table));
        // DH is read whole, every table name with its dh value, so the final comparison shows the
        // refused save changed none of them.
        const QString counter = value(QStringLiteral("select group_concat(tableName || '=' || dh) from DH"));
        bool stayedOpen = false;
        // All three dialogs are passed as CustomerDetailDialog for their shared buttons. save
        // clicks 保存 and notes whether the dialog is still visible right after the refusal. It then
        // cancels, so the dialog closes and the click that opened it returns.
        const auto save = [&stayedOpen](CustomerDetailDialog* d) {
            d->BtnSave->click();
            stayedOpen = d->isVisible();
            d->BtnCancel->click();
        };
        if (table == QLatin1String("T_KH_OTHER")) {
            whenModal<TFrmPersonXinXi>([&](TFrmPersonXinXi* d) {
                d->LabeledEditName->setText(QStringLiteral("赵六"));
                save(d);
                // The typed name is still in the box after the refused save.
                QCOMPARE(d->LabeledEditName->text(), QStringLiteral("赵六"));
            });
            m_pages->ToolButtonNewPerson->click();
        } else if (table == QLatin1String("T_KH_TOCH")) {
            whenModal<TFrmCustomerLaiWang>([&](TFrmCustomerLaiWang* d) { save(d); });
            m_pages->ToolButtonNewLaiWang->click();
        } else {
            whenModal<TFrmCustomerFanKui>([&](TFrmCustomerFanKui* d) { save(d); });
            m_pages->ToolButtonNewFanKui->click();
        }
        // Dropped before the checks, so a failing check does not leave the trigger for the next
        // data row or slot.
        run(QStringLiteral("drop trigger refuse_detail"));
        QVERIFY(stayedOpen);
        QVERIFY2(Dialogs::lastShown().text.contains(QStringLiteral("保存失败")),
            qPrintable(Dialogs::lastShown().text));
        QVERIFY2(Dialogs::lastShown().text.contains(QStringLiteral("磁盘已满")),
            qPrintable(Dialogs::lastShown().text));
        // The table under test holds no row.
        QCOMPARE(count(table), 0);
        QCOMPARE(value(QStringLiteral("select group_concat(tableName || '=' || dh) from DH")), counter);
    }
};

// The dialogs are real widgets, so a full QApplication is created.
QTEST_MAIN(TstCustomerDetails)
#include "tst_customer_details.moc"
