// Appointment reminders on a real server: which appointments the reminder
// condition finds on a given server day (a table of cases), and the reminder
// list's sign-off of one or all and its read-only view of an appointment.
#include "client/main/CustomerManagement.h"
#include "client/sales/KeHuYuYue.h"
#include "client/sales/KeHuYuYueTiXing.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/ui/Dialogs.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

// Every test slot runs against one logged-in client made in initTestCase. init empties T_KH_YUYUE
// and the dialog record before each slot, so every slot inserts its own appointments.
class TstAppointmentReminders : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;

    QString value(const QString& sql) { return m_client->value(sql); }
    // QVERIFY2 here returns only from this helper. The failure is recorded with the statement as
    // its message, but the calling test goes on.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    // An appointment reminded `daysAhead` (I_TX_DAY) days ahead, every `every`
    // (I_TX_PL) days; `onlyAuthor` is B_CURRENT; an empty `signOff` stores NULL.
    void add(const QString& number, const QDate& date, int daysAhead = 1, int every = 1,
        bool onlyAuthor = false, const QString& author = QStringLiteral("1"), const QString& signOff = {})
    {
        // Each arg call fills the lowest placeholders still open. The first fills %1 and %2 with
        // the quoted number and date, the next two fill %3 and %4, and the last fills %5 to %7
        // with B_CURRENT as 1 or 0, the sign-off or NULL, and the quoted author in N_REG_ID_FK.
        // The title is always 回访.
        run(QStringLiteral("insert into T_KH_YUYUE(N_ID, D_YY_DATE, N_TITLE, I_TX_DAY, I_TX_PL, B_CURRENT, "
                           "N_QS_ID_FK, N_REG_ID_FK) values(%1, %2, '回访', %3, %4, %5, %6, %7)")
                .arg(sqlQuote(number), sqlQuote(date.toString(QStringLiteral("yyyy-MM-dd"))))
                .arg(daysAhead)
                .arg(every)
                .arg(onlyAuthor ? QStringLiteral("1") : QStringLiteral("0"),
                    signOff.isEmpty() ? QStringLiteral("NULL") : sqlQuote(signOff), sqlQuote(author)));
    }
    // The numbers the condition finds for user `user` when the server's time is `now`.
    QStringList due(const QString& now, const QString& user = QStringLiteral("1"))
    {
        // The condition is given a clock that always returns `now`, so each case fixes the server
        // time. Ordering by N_ID keeps the returned list stable.
        const QString sql = QStringLiteral("select N_ID from T_KH_YUYUE where ")
            + TfrmCustomerManagement::appointmentReminderCondition(user, [now] { return now; })
            + QStringLiteral(" order by N_ID");
        QStringList numbers;
        for (const Row& row : m_client->read(QStringLiteral("1"), sql).rows)
            numbers << valueText(row.first());
        return numbers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
    }

    void init()
    {
        run(QStringLiteral("delete from T_KH_YUYUE"));
        Dialogs::clearShown();
    }

    // d is the number of days from the server's day to the appointment.
    void condition_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<int>("every");
        QTest::addColumn<bool>("onlyAuthor");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("signOff");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("isDue");
        // Every row except the last four uses 09:30 on this day as the server time, so d follows
        // from the date column alone.
        const QString now = QStringLiteral("2026-06-15 09:30:00");
        const QDate today(2026, 6, 15);
        const QString me = QStringLiteral("1");
        const QString other = QStringLiteral("7");
        const QString open;
        const QString signedOff = QStringLiteral("已签收");
        QTest::newRow("on the day") << now << today << 1 << 1 << false << me << open << me << true;
        QTest::newRow("one day ahead")
            << now << today.addDays(1) << 1 << 1 << false << me << open << me << true;
        QTest::newRow("two days ahead, remind one")
            << now << today.addDays(2) << 1 << 1 << false << me << open << me << false;
        // With 3 days ahead and every 2 days, the rows expect reminders at d = 3 and d = 1 but not
        // at d = 2. They expect none at d = -1, although an every-day reminder still fires on that
        // day.
        QTest::newRow("three ahead, every 2 from 3")
            << now << today.addDays(3) << 3 << 2 << false << me << open << me << true;
        QTest::newRow("two ahead, every 2 from 3")
            << now << today.addDays(2) << 3 << 2 << false << me << open << me << false;
        QTest::newRow("one ahead, every 2 from 3")
            << now << today.addDays(1) << 3 << 2 << false << me << open << me << true;
        QTest::newRow("a day late, every day")
            << now << today.addDays(-1) << 1 << 1 << false << me << open << me << true;
        QTest::newRow("a day late, every 2 from 3")
            << now << today.addDays(-1) << 3 << 2 << false << me << open << me << false;
        // Starting 2 days ahead and repeating every 2 days gives d = 2, 0 and -2, so two days late
        // is still due.
        QTest::newRow("two late, every 2 from 2")
            << now << today.addDays(-2) << 2 << 2 << false << me << open << me << true;
        // An interval of 0 is expected never to remind. Only the stored text 已签收 stops a reminder:
        // 未签收 counts the same as NULL.
        QTest::newRow("never reminded") << now << today << 1 << 0 << false << me << open << me << false;
        QTest::newRow("signed off") << now << today << 1 << 1 << false << me << signedOff << me << false;
        QTest::newRow("not signed off, stated")
            << now << today << 1 << 1 << false << me << QStringLiteral("未签收") << me << true;
        // With B_CURRENT set, the reminder goes only to the author, here user 1. Without it,
        // another author's appointment still reaches user 1.
        QTest::newRow("only author, I am") << now << today << 1 << 1 << true << me << open << me << true;
        QTest::newRow("only author, I am not")
            << now << today << 1 << 1 << true << other << open << me << false;
        QTest::newRow("everybody, other author")
            << now << today << 1 << 1 << false << other << open << me << true;
        // From 23:00 on 31 January to 1 February is d = 1, and from 23:59:59 on 31 December to 1
        // January is also d = 1. The 3 January row is d = 3, beyond a one-day reminder.
        QTest::newRow("across a month end") << QStringLiteral("2026-01-31 23:00:00") << QDate(2026, 2, 1) << 1
                                            << 1 << false << me << open << me << true;
        QTest::newRow("across a year end") << QStringLiteral("2026-12-31 23:59:59") << QDate(2027, 1, 1) << 1
                                           << 1 << false << me << open << me << true;
        QTest::newRow("year end, too far") << QStringLiteral("2026-12-31 23:59:59") << QDate(2027, 1, 3) << 1
                                           << 1 << false << me << open << me << false;
        // 2028 is a leap year, so 22 February to 29 February is d = 7, exactly the seven days
        // ahead.
        QTest::newRow("leap day, seven ahead every 7")
            << QStringLiteral("2028-02-22 08:00:00") << QDate(2028, 2, 29) << 7 << 7 << false << me << open
            << me << true;
    }
    void condition()
    {
        QFETCH(QString, now);
        QFETCH(QDate, date);
        QFETCH(int, daysAhead);
        QFETCH(int, every);
        QFETCH(bool, onlyAuthor);
        QFETCH(QString, author);
        QFETCH(QString, signOff);
        QFETCH(QString, user);
        QFETCH(bool, isDue);
        // Each row stores one appointment. Only whether the result is empty is compared, not which
        // numbers it holds.
        add(QStringLiteral("YY00000001"), date, daysAhead, every, onlyAuthor, author, signOff);
        QCOMPARE(!due(now, user).isEmpty(), isDue);
    }

    // "单条签收" signs the current row off with the server's date; "全部签收"
    // every appointment due for this user, and no other.
    void signOffOneAndAll()
    {
        // The day comes from the server's date() rather than the test machine's clock; left(10)
        // keeps the yyyy-MM-dd part.
        const QDate today = QDate::fromString(value(QStringLiteral("select date()")).left(10), Qt::ISODate);
        QVERIFY(today.isValid());
        add(QStringLiteral("YY00000001"), today);
        add(QStringLiteral("YY00000002"), today.addDays(1));
        add(QStringLiteral("YY00000003"), today, 1, 1, true, QStringLiteral("7")); // another's own
        add(QStringLiteral("YY00000004"), today.addDays(5)); // not due yet
        TFrmKeHuYuYueTiXing list;
        QVERIFY(list.loaded());
        QCOMPARE(list.windowTitle(), QStringLiteral("客户预约提醒"));
        // Of the four, YY00000001 (today) and YY00000002 (tomorrow, one day ahead) are due.
        // YY00000003 is limited to author 7, and YY00000004 lies five days out on a one-day
        // reminder.
        QCOMPARE(list.ADOQryTotal->RecordCount(), 2);

        QVERIFY(list.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("YY00000002")));
        // The queued No makes the first sign-off return false after the confirmation. The second
        // call, with nothing queued, is expected to go through.
        Dialogs::setNextAnswer(QMessageBox::No);
        QVERIFY(!list.signOffCurrent());
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("签收后将不再提示，确实要签收吗？"));
        QVERIFY(list.signOffCurrent());
        // The stored sign-off is the text 已签收 together with a date whose day is the server's day.
        QCOMPARE(value(QStringLiteral("select N_QS_ID_FK || '|' || substr(D_QS_DATE, 1, 10) from T_KH_YUYUE "
                                      "where N_ID = 'YY00000002'")),
            QStringLiteral("已签收|") + today.toString(Qt::ISODate));
        QCOMPARE(list.ADOQryTotal->RecordCount(), 1);

        // YY00000005 is inserted after the list was loaded, yet signOffAll still signs it off.
        // YY00000003 and YY00000004 stay open, as the group_concat below shows.
        add(QStringLiteral("YY00000005"), today); // fell due after the list was read
        QVERIFY(list.signOffAll());
        QCOMPARE(list.ADOQryTotal->RecordCount(), 0);
        QCOMPARE(value(QStringLiteral("select group_concat(N_ID) from (select N_ID from T_KH_YUYUE where "
                                      "N_QS_ID_FK = '已签收' order by N_ID)")),
            QStringLiteral("YY00000001,YY00000002,YY00000005"));
    }

    // "查看" shows the appointment on the card with only 帮助 and 关闭 usable.
    void viewIsReadOnly()
    {
        // The handler is registered before Button4 is clicked. It records the card's key and
        // button states, then closes the card so the click can return.
        const QDate today = QDate::fromString(value(QStringLiteral("select date()")).left(10), Qt::ISODate);
        add(QStringLiteral("YY00000001"), today);
        add(QStringLiteral("YY00000002"), today);
        TFrmKeHuYuYueTiXing list;
        QVERIFY(list.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("YY00000002")));
        QString shown;
        bool onlyHelpAndClose = false;
        whenModal<TFrmKeHuYuYue>([&](TFrmKeHuYuYue* card) {
            shown = card->shownKey();
            // The flag starts true only if help and close are enabled, and it stays true only
            // while each of the ten other buttons is disabled.
            onlyHelpAndClose = card->ToolButton1->isEnabled() && card->ToolBtnClose->isEnabled();
            for (QToolButton* b : { card->ToolBtnFirst, card->ToolBtnPrior, card->ToolBtnNext,
                     card->ToolBtnLast, card->ToolBtnNew, card->ToolBtnMod, card->ToolBtnDel,
                     card->ToolBtnSave, card->ToolBtnCancel, card->ToolBtnPrint })
                onlyHelpAndClose = onlyHelpAndClose && !b->isEnabled();
            card->ToolBtnClose->click();
        });
        list.Button4->click();
        QCOMPARE(shown, QStringLiteral("YY00000002"));
        QVERIFY(onlyHelpAndClose);
        // Closing the card leaves the list on the row the card was opened from.
        QCOMPARE(
            list.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("YY00000002"));
    }
};

QTEST_MAIN(TstAppointmentReminders)
#include "tst_appointment_reminders.moc"
