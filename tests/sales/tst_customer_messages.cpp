// Customer messages on a real server: the entry dialog's new and modified
// messages with their log rows, the addressee list, the management list's
// periods, limit, name filter and advanced query, delete, a refused save; and
// a message saved through the dialog popping up on exactly the addressed
// users' reminder threads at its second.
#include "client/reminder/KeHuMessageThrd.h"
#include "client/sales/CustomerMessage.h"
#include "client/sales/CustomerMessageGuanLi.h"
#include "client/sales/CustomerMessageQryTiaoJ.h"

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
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

// Drives the customer-reminder entry dialog, the management list and the reminder polling threads
// against a live server fixture, and checks each effect through SQL on the stored tables and on
// the log table. initTestCase logs in as admin once and seeds a second user, two customers that
// differ in name and state, and one contact. Those rows persist for the whole run. init empties
// T_KH_ACTION and the recorded message boxes before each test, so row counts, list contents and
// the last shown box always start from nothing. The helpers insert message rows directly and read
// the list's N_ID column in display order, so tests compare ordered numbers instead of widgets.
class TstCustomerMessages : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and shared by every test; users and customers seeded there stay, and
    // only message rows are cleared between tests.
    std::unique_ptr<ClientFixture> m_client;

    // Returns the single value the query yields through the named provider; log-table queries pass
    // the log provider instead of the default one.
    QString value(const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"))
    {
        return m_client->value(sql, provider);
    }
    // QVERIFY2 returns from this helper only; the caller keeps running, but the test is already
    // marked failed with the SQL text as its message.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    // Writes a message row without the dialog, with acceptance '是' and log '主'. The time is stored
    // as seconds-precision text, in the same form the dialog's saved row reads back as, so the
    // list's period filters see both alike.
    void addMessage(const QString& number, const QString& customer, const QDateTime& when,
        const QString& object = QStringLiteral("全体人员"))
    {
        run(QStringLiteral("insert into T_KH_ACTION(N_ID, N_KH_ID_FK, N_CONTET, N_OBJECT, D_DATE, N_ACCPET, "
                           "N_LOG) values(%1, %2, '内容', %3, %4, '是', '主')")
                .arg(sqlQuote(number), sqlQuote(customer), sqlQuote(object),
                    sqlQuote(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    }
    // Collects N_ID by row index, so the result follows the order the list shows; an empty data
    // set yields an empty list.
    QStringList listed(TFrmCustomerMessageGuanLi& form)
    {
        QStringList numbers;
        ClientDataSet* list = form.ClientDataSet1;
        for (int row = 0; row < list->RecordCount(); ++row)
            numbers << list->value(row, list->columnIndex(QStringLiteral("N_ID"))).toString();
        return numbers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        // One check covers both steps: a fixture that failed to start skips the login, and
        // lastError explains whichever failed.
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // Second user with code 2 and an empty password; the dialog must list it exactly once, and
        // it gets its own reminder thread in the popup test.
        run(QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values(2, 'lisi', '')"));
        // The customers differ in short name ('甲…' vs '乙…') and in state ('正常' vs '流失'), so the
        // name filter and the advanced state filter each select one of them.
        run(QStringLiteral(
            "insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_S_NAME, N_KY_TYPE, N_STATE) values "
            "('KH1', 'C1', '甲公司', '集团客户', '正常'), ('KH2', 'C2', '乙商行', '个人客户', '流失')"));
        // One contact for KH1 only, so the list's person query has one row while KH1 is current
        // and none once the list is empty.
        run(QStringLiteral(
            "insert into T_KH_OTHER(N_ID, N_KH_ID_FK, N_KH_NAME) values('00000001', 'KH1', '王五')"));
    }

    void init()
    {
        // LogFile is not cleared, so log assertions count rows whose remark carries the message
        // number rather than counting the whole table.
        run(QStringLiteral("delete from T_KH_ACTION"));
        // Without this, lastShown could still return a box from an earlier test.
        Dialogs::clearShown();
    }

    // 新增 then 修改 through the dialog: the stored row, its number and log rows.
    void entryDialogSavesAndLogs()
    {
        TFrmCustomerMessage entry;
        QCOMPARE(entry.windowTitle(), QStringLiteral("客户提醒"));
        QStringList addressees;
        for (int i = 0; i < entry.ComboBox1->count(); ++i)
            addressees << entry.ComboBox1->itemText(i);
        // The broadcast choice comes first, ahead of the user names.
        QCOMPARE(addressees.first(), QStringLiteral("全体人员"));
        // Counting rather than contains proves the user is not listed twice.
        QCOMPARE(addressees.count(QStringLiteral("lisi")), 1);
        QVERIFY(addressees.contains(QStringLiteral("admin")));
        QVERIFY(!entry.ComboBox1->isEditable());
        QVERIFY(entry.CheckBox1->isChecked());

        // The apostrophe makes the dialog quote its content; the read-back must return it
        // unchanged.
        entry.Memo1->setPlainText(QStringLiteral("回访'合同"));
        entry.ComboBox1->setCurrentText(QStringLiteral("lisi"));
        entry.DBDateTimeEditEh1->setDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        QVERIFY(entry.save());
        const QString number = entry.number();
        // A number is "TX" plus eight characters, ten in all, the same shape as the TX0000000n
        // numbers inserted by addMessage.
        QVERIFY2(number.startsWith(QStringLiteral("TX")) && number.size() == 10, qPrintable(number));
        // One concatenated row checks every stored field at once; N_REG_NAME is the logged-in
        // admin.
        QCOMPARE(
            value(QStringLiteral("select N_CONTET || '|' || N_OBJECT || '|' || D_DATE || '|' || N_ACCPET || "
                                 "'|' || N_LOG || '|' || N_REG_NAME from T_KH_ACTION")),
            QStringLiteral("回访'合同|lisi|2026-12-31 23:59:58|是|主|admin"));

        TFrmCustomerMessage again;
        // The date arrives as text and must parse back to the same second in the date editor.
        again.setMessage({ number, QStringLiteral("KH1"), QStringLiteral("甲公司"), QStringLiteral("改"),
            QStringLiteral("lisi"), QStringLiteral("2026-12-31 23:59:58"), true });
        QCOMPARE(again.DBDateTimeEditEh1->dateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        // Unchecking turns N_ACCPET from '是' into '否' on the modified row.
        again.CheckBox1->setChecked(false);
        QVERIFY(again.save());
        QCOMPARE(
            value(QStringLiteral("select N_CONTET || '|' || N_ACCPET || '|' || N_KH_ID_FK from T_KH_ACTION")),
            QStringLiteral("改|否|KH1"));
        // The add and the modify each write exactly one LogFile row under the customer-management
        // table, with the action text followed by the number as remark.
        for (const QString& remark :
            { QStringLiteral("新增客户提醒") + number, QStringLiteral("修改客户提醒") + number })
            QCOMPARE(value(QStringLiteral(
                               "select count(*) from LogFile where Remark = %1 and Table_CZ = '客户管理'")
                               .arg(sqlQuote(remark)),
                         QStringLiteral("DataSetProviderLogFile")),
                QStringLiteral("1"));
    }

    // A refused insert: "保存失败!" with the reason, the dialog open, no row, no number used.
    void refusedSaveKeepsTheDialog()
    {
        // The trigger aborts every insert with its own reason, which the failure box must show.
        run(QStringLiteral("create trigger refuse_message before insert on T_KH_ACTION begin select "
                           "raise(abort, '磁盘已满'); end"));
        // Snapshot of every number counter in DH, so the test can prove that a refused save
        // consumes no number.
        const QString counter = value(QStringLiteral("select group_concat(tableName || '=' || dh) from DH"));
        TFrmCustomerMessage entry;
        // Shown so that isVisible afterwards tells whether the failed save closed it.
        entry.show();
        entry.Memo1->setPlainText(QStringLiteral("不会保存"));
        QVERIFY(!entry.save());
        // Dropped before the checks, because a failing QVERIFY returns at once and would leave the
        // trigger in place for later tests.
        run(QStringLiteral("drop trigger refuse_message"));
        QVERIFY(entry.isVisible());
        QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("保存失败!")));
        QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("磁盘已满")));
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_ACTION")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select group_concat(tableName || '=' || dh) from DH")), counter);
        QVERIFY(entry.number().isEmpty());
    }

    // The periods, the row limit and the name filter of the list; delete with its log row.
    void listPeriodsFilterAndDelete()
    {
        // Yesterday, now, a month ahead and nine days ago fall differently into the list's
        // periods.
        const QDateTime now = QDateTime::currentDateTime();
        addMessage(QStringLiteral("TX00000001"), QStringLiteral("KH1"), now.addDays(-1));
        addMessage(QStringLiteral("TX00000002"), QStringLiteral("KH1"), now);
        addMessage(QStringLiteral("TX00000003"), QStringLiteral("KH2"), now.addMonths(1));
        addMessage(QStringLiteral("TX00000004"), QStringLiteral("KH2"), now.addDays(-9));
        TFrmCustomerMessageGuanLi form;
        // The default period lists only today's message; its customer becomes current and fills
        // the name and its one contact.
        QCOMPARE(listed(form), QStringList { QStringLiteral("TX00000002") });
        QCOMPARE(form.LabeledEditName->text(), QStringLiteral("甲公司"));
        QCOMPARE(form.ADOQueryPerson->RecordCount(), 1);

        // This period takes the three messages from yesterday to a month ahead, latest first, and
        // leaves out the nine-day-old one.
        form.RadioButton2->click();
        QCOMPARE(listed(form),
            (QStringList {
                QStringLiteral("TX00000003"), QStringLiteral("TX00000002"), QStringLiteral("TX00000001") }));
        form.RadioButton3->click();
        QCOMPARE(listed(form).size(), 4);
        // The limit takes effect on the query button, and two rows remain.
        form.ComboBox1->setCurrentText(QStringLiteral("2"));
        form.SpeedButtonQry->click();
        QCOMPARE(listed(form), (QStringList { QStringLiteral("TX00000004"), QStringLiteral("TX00000003") }));
        // '全部' lifts the limit; '乙' matches only KH2's short name, so both of its messages remain
        // and its state '流失' is shown.
        form.ComboBox1->setCurrentText(QStringLiteral("全部"));
        form.LabeledEditJIANC->setText(QStringLiteral("乙"));
        form.SpeedButtonQry->click();
        QCOMPARE(listed(form), (QStringList { QStringLiteral("TX00000004"), QStringLiteral("TX00000003") }));
        QCOMPARE(form.LabeledEditState->text(), QStringLiteral("流失"));

        // Queued before the click because the confirmation is modal; Yes deletes the current row,
        // TX00000004.
        Dialogs::setNextAnswer(QMessageBox::Yes);
        form.SpeedButtonDel->click();
        QCOMPARE(listed(form), QStringList { QStringLiteral("TX00000003") });
        QCOMPARE(value(QStringLiteral("select count(*) from LogFile where Remark = '删除客户提醒TX00000004'"),
                     QStringLiteral("DataSetProviderLogFile")),
            QStringLiteral("1"));

        // An empty list clears the customer below.
        form.LabeledEditJIANC->setText(QStringLiteral("无此客户"));
        // A name that matches nothing empties the list, and the customer fields and contact query
        // must be emptied with it.
        form.SpeedButtonQry->click();
        QVERIFY(listed(form).isEmpty());
        QVERIFY(form.LabeledEditName->text().isEmpty());
        QCOMPARE(form.ADOQueryPerson->RecordCount(), 0);
    }

    // The advanced query filters by the customer's state and the date range, and
    // "增加" afterwards keeps the list filtered.
    void advancedQueryStaysFiltered()
    {
        const QDateTime now = QDateTime::currentDateTime();
        addMessage(QStringLiteral("TX00000011"), QStringLiteral("KH1"), now);
        addMessage(QStringLiteral("TX00000012"), QStringLiteral("KH2"), now);
        TFrmCustomerMessageGuanLi form;
        QCOMPARE(listed(form).size(), 2);
        // The callback is queued before the click that opens the dialog, since the modal dialog
        // blocks that click until it closes.
        whenModal<TFrmCustomerMessageQryTiaoJ>([](TFrmCustomerMessageQryTiaoJ* filter) {
            // The start date defaults to the first of the month.
            QCOMPARE(filter->DateTimePicker1->date().day(), 1);
            QCOMPARE(filter->ComboBoxState->currentText(), QStringLiteral("全部"));
            // The state is added by hand so that it can be chosen.
            filter->ComboBoxState->addItem(QStringLiteral("流失")); // as the dictionary would list it
            filter->ComboBoxState->setCurrentText(QStringLiteral("流失"));
            filter->Button1->click();
        });
        form.SpeedButtonQryMX->click();
        QCOMPARE(listed(form), QStringList { QStringLiteral("TX00000012") });

        // Saved through the dialog that '增加' opens; afterwards the list must refresh with the
        // advanced filter still applied.
        whenModal<TFrmCustomerMessage>([](TFrmCustomerMessage* entry) {
            entry->Memo1->setPlainText(QStringLiteral("新的"));
            entry->Button1->click();
        });
        form.SpeedButtonADD->click();
        // The new row is stored, yet only the '流失' customer's message is listed.
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_ACTION")), QStringLiteral("3"));
        QCOMPARE(listed(form), QStringList { QStringLiteral("TX00000012") });
    }

    // Saved through the dialog a few seconds ahead: "全体人员" reaches both users'
    // threads, a message to lisi only lisi's; a message due while lisi's box is
    // still open comes when it closes; none comes twice.
    void messagePopsUpForItsAddressees()
    {
        // A QVERIFY inside the lambda returns from the lambda only; the failure is still recorded
        // for the test.
        const auto save = [](const QString& object, const QDateTime& when, const QString& text) {
            TFrmCustomerMessage entry;
            entry.ComboBox1->setCurrentText(object);
            entry.DBDateTimeEditEh1->setDateTime(when);
            entry.Memo1->setPlainText(text);
            QVERIFY(entry.save());
        };
        // Three seconds ahead leaves time for both threads to start before the first two messages,
        // which share one second, fall due; the third is one second later.
        const QDateTime first = QDateTime::currentDateTime().addSecs(3);
        save(QStringLiteral("全体人员"), first, QStringLiteral("大家开会"));
        save(QStringLiteral("lisi"), first, QStringLiteral("只给李四"));
        save(QStringLiteral("lisi"), first.addSecs(1), QStringLiteral("晚一秒"));

        // Both threads reach the fixture's server with the current login ticket.
        const KeHuMessage::Target target { m_client->server().host(), m_client->server().port(),
            LoginTicket };
        KeHuMessage admin(target, QStringLiteral("admin"));
        KeHuMessage lisi(target, QStringLiteral("lisi"));
        for (KeHuMessage* thread : { &admin, &lisi }) {
            // A 200 ms poll makes each due second show up well within the waits below.
            thread->setPollInterval(200);
            thread->start();
        }
        // The messages are due seconds later, so spies attached after start still catch the first
        // emission.
        QSignalSpy adminDue(&admin, &KeHuMessage::reminderDue);
        QSignalSpy lisiDue(&lisi, &KeHuMessage::reminderDue);
        QVERIFY(lisiDue.wait(10000));
        // The box stays unacknowledged past the third message's second, so it must be held back
        // and not emitted as a second signal.
        QTest::qWait(2500); // lisi's box stays open past the second message's time
        QCOMPARE(lisiDue.count(), 1);
        // Both messages due in the same second arrive in one emission's text.
        const QString lisiText = lisiDue.first().first().toString();
        QVERIFY(
            lisiText.contains(QStringLiteral("大家开会")) && lisiText.contains(QStringLiteral("只给李四")));
        QVERIFY(!lisiText.contains(QStringLiteral("晚一秒")));
        // Acknowledging closes the box, and only then does the held-back message come.
        lisi.acknowledge();
        QVERIFY(lisiDue.wait(3000));
        QVERIFY(lisiDue.last().first().toString().contains(QStringLiteral("晚一秒")));
        lisi.acknowledge();

        // Admin may already have emitted during the waits above; otherwise wait for it.
        QVERIFY(adminDue.count() == 1 || adminDue.wait(3000));
        const QString adminText = adminDue.first().first().toString();
        QVERIFY(adminText.contains(QStringLiteral("大家开会")));
        QVERIFY(!adminText.contains(QStringLiteral("李四")) && !adminText.contains(QStringLiteral("晚一秒")));
        admin.acknowledge();
        // A further wait shows that no message is emitted twice to either user.
        QTest::qWait(1500);
        QCOMPARE(adminDue.count(), 1);
        QCOMPARE(lisiDue.count(), 2);
    }
};

QTEST_MAIN(TstCustomerMessages)
#include "tst_customer_messages.moc"
