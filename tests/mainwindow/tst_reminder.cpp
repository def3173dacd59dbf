// The reminder thread against a real server: reminders at their second for the
// user or everybody, never for another user, several of one second in one box.
#include "client/reminder/KeHuMessageThrd.h"
#include "common/net/RemoteConnection.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/TestServer.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace qxd;

// Three checks of the reminder thread: the box text built from rows alone, a live poll against a
// test server, and a stop request.
class TestReminder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfOneBox();
    void showsDueRemindersForThisUser();
    void stopsWhenAsked();
};

void TestReminder::textOfOneBox()
{
    // Each row is (object, customer, content); the expected text numbers the rows from 1, indents
    // the customer and content lines by three spaces, puts a blank line between entries and adds
    // no newline after the last.
    const QString text = KeHuMessage::reminderText(
        { { QStringLiteral("全体人员"), QStringLiteral("甲公司"), QStringLiteral("回访") },
            { QStringLiteral("admin"), QStringLiteral("乙公司"), QStringLiteral("送合同") } });
    QCOMPARE(text,
        QStringLiteral("1. 提醒对象:全体人员\n   客户名称：甲公司\n   提醒内容：回访\n\n"
                       "2. 提醒对象:admin\n   客户名称：乙公司\n   提醒内容：送合同"));
}

void TestReminder::showsDueRemindersForThisUser()
{
    // Each test function starts its own server, so the rows inserted here are the only reminders
    // the thread can find.
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    RemoteConnection c;
    QVERIFY(c.connectToServer(server.host(), server.port()));
    const LoginAnswer login
        = logIn(c, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("530726"));
    QCOMPARE(login.status, LoginAnswer::Status::LoggedIn);
    // The reminder rows below point at this customer through N_KH_ID_FK, and the box is expected
    // to show its name after 客户名称.
    QVERIFY(c.exec(QStringLiteral("DataSetProvider1"),
        QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_S_NAME) values('KH00000001', '甲公司')")));
    // Two seconds ahead, so these rows are still in the future when the thread starts and their
    // second comes while it polls; the text uses the same format as the D_DATE values.
    const QString due
        = QDateTime::currentDateTime().addSecs(2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Every row gets the same N_ACCPET and N_LOG values and differs only in id, object, content
    // and time. A failing QVERIFY here returns only from the lambda, not from the test function.
    const auto insert = [&](const char* id, const QString& object, const QString& content,
                            const QString& when) {
        QVERIFY(c.exec(QStringLiteral("DataSetProvider1"),
            QStringLiteral(
                "insert into T_KH_ACTION(N_ID, N_KH_ID_FK, N_CONTET, N_OBJECT, D_DATE, N_ACCPET, N_LOG) "
                "values('%1', 'KH00000001', '%2', '%3', '%4', '是', '主')")
                .arg(QLatin1String(id), content, object, when)));
    };
    // TX1 is for everybody and TX2 for admin, so both are due for this user; TX3 is for another
    // user and TX4's second passed a minute ago, and neither may appear.
    insert("TX1", QStringLiteral("全体人员"), QStringLiteral("大家回访"), due);
    insert("TX2", QStringLiteral("admin"), QStringLiteral("送合同"), due);
    insert("TX3", QStringLiteral("lisi"), QStringLiteral("不给我"), due);
    insert("TX4", QStringLiteral("admin"), QStringLiteral("早就过了"),
        QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // The thread gets the server address, the ticket from the login above and the user name that
    // decides which rows are for "this user".
    KeHuMessage thread({ server.host(), server.port(), login.ticket }, QStringLiteral("admin"));
    // A 200 ms poll reaches the due second well inside the six-second wait below.
    thread.setPollInterval(200);
    QSignalSpy due_(&thread, &KeHuMessage::reminderDue);
    QSignalSpy failed(&thread, &KeHuMessage::failed);
    thread.start();
    QVERIFY(due_.wait(6000));
    // The first emission's only argument is the whole box text, with both due rows in one box.
    const QString text = due_.first().first().toString();
    QVERIFY2(text.startsWith(QStringLiteral("1. 提醒对象:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\n\n2. 提醒对象:")));
    QVERIFY(text.contains(QStringLiteral("大家回访")) && text.contains(QStringLiteral("送合同")));
    QVERIFY(text.contains(QStringLiteral("客户名称：甲公司")));
    QVERIFY(!text.contains(QStringLiteral("不给我")) && !text.contains(QStringLiteral("早就过了")));
    // Closing the box within the same second does not show them again.
    thread.acknowledge();
    // 1.5 s is long enough for several more polls at 200 ms, so a repeat of the acknowledged
    // reminders would raise the count above 1.
    QTest::qWait(1500);
    QCOMPARE(due_.count(), 1);
    QCOMPARE(failed.count(), 0);
}

void TestReminder::stopsWhenAsked()
{
    TestServer server;
    QVERIFY(server.isRunning());
    // The ticket is not taken from a login, because this test only checks that the thread ends and
    // never looks at its reminders.
    KeHuMessage thread({ server.host(), server.port(), QStringLiteral("1") }, QStringLiteral("admin"));
    thread.start();
    QTest::qWait(300);
    thread.requestStop();
    // wait returns true only if the thread's run has returned within three seconds of requestStop.
    QVERIFY(thread.wait(3000));
}

QTEST_GUILESS_MAIN(TestReminder)
#include "tst_reminder.moc"
