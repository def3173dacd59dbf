// The dialogs facade in test mode: scripted answers, defaults, and a record of
// what would have been shown.
#include "common/ui/Dialogs.h"

#include <QApplication>
#include <QTest>

using qxd::Dialogs;

// init runs before each test function, so each one starts in test mode with an empty record of
// shown dialogs.
class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Dialogs::setTestMode(true);
        Dialogs::clearShown();
    }
    void scriptedAnswersInOrder();
    void defaultsWithoutScript();
    void filesAndOpen();
};

void TestDialogs::scriptedAnswersInOrder()
{
    // Scripted answers are used in the order given: question gets No and confirm gets Cancel, so
    // both return false.
    Dialogs::setNextAnswer(QMessageBox::No);
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    QVERIFY(!Dialogs::question(nullptr, QStringLiteral("确实要删除吗？")));
    QVERIFY(!Dialogs::confirm(nullptr, QStringLiteral("确定要恢复默认打印格式吗?")));
    QVERIFY(Dialogs::question(nullptr, QStringLiteral("再问一次"))); // script used up: Yes
    // Every call is recorded, with the default caption when none was passed and the buttons that
    // each kind of dialog offers.
    const auto shown = Dialogs::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, QStringLiteral("确实要删除吗？"));
    QCOMPARE(shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[1].buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

void TestDialogs::defaultsWithoutScript()
{
    // With nothing scripted, message answers with the default button passed to it, here No.
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("x"), QStringLiteral("提示"),
                 QMessageBox::Yes | QMessageBox::No, Dialogs::Icon::Question, QMessageBox::No),
        QMessageBox::No);
    Dialogs::warning(nullptr, QStringLiteral("服务器即将关闭,请勿进入系统!"));
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("警告"));
    QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("message"));
}

void TestDialogs::filesAndOpen()
{
    // With no file name scripted the open dialog yields an empty string. A scripted name is
    // returned, and the filter is recorded as the text.
    QCOMPARE(Dialogs::openFileName(nullptr, QStringLiteral("打开")), QString());
    Dialogs::setNextFileName(QStringLiteral("/tmp/a.xls"));
    QCOMPARE(Dialogs::openFileName(nullptr, QStringLiteral("打开"), {}, QStringLiteral("*.xls")),
        QStringLiteral("/tmp/a.xls"));
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("*.xls"));
    // A scripted open result is used once; the next openUrl, with nothing scripted, returns true.
    Dialogs::setNextOpenResult(false);
    QVERIFY(!Dialogs::openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a.xlsx"))));
    QVERIFY(Dialogs::openUrl(QUrl(QStringLiteral("file:///tmp/b.html"))));
    QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("open-url"));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
