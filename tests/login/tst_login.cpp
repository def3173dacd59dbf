// The client's start: login, switch user and the connection settings, driven
// by object name against a real server.
#include "client/app/ClientEntries.h"
#include "tests/login/LoginSteps.h"
#include "tests/support/ClientFixture.h"

#include "client/app/IpSet.h"
#include "client/app/login.h"
#include "client/app/login_c.h"
#include "client/main/CustomerManagement.h"
#include "common/core/Password.h"
#include "common/core/SqlQuote.h"
#include "common/data/LoginState.h"
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"
#include "server/core/ServerState.h"
#include "server/engine/DataFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

using namespace qxd;

namespace {

// The keys of ServerIP.ini as written, section/key.
QStringList iniKeys(const QString& path)
{
    // Each call opens the file afresh, so it sees what the dialog has just written. allKeys
    // returns every key as section/key in the file's own case, which is why callers filter
    // case-insensitively: a leftover "USER/ID" beside a new "user/id" shows up as two entries.
    return QSettings(path, QSettings::IniFormat).allKeys();
}

} // namespace

// Every test builds its own ClientFixture, so each starts from a fresh server and settings file.
// Each slot ending in _data supplies the rows that the slot of the same name runs once per row.
class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void successfulLoginFillsStateAndLogs();
    void rememberedPassword_data();
    void rememberedPassword();
    void refusedInputs_data();
    void refusedInputs();
    void wrongCredentials_data();
    void wrongCredentials();
    void missingAccountSetFileKeepsDialog();
    void accountSetNameWithDot();
    void serverShuttingDownRefuses();
    void cancelSignsOut();
    void unreachableServerAsksForSettings();
    void switchUserFailureStaysOnCurrentAccountSet_data();
    void switchUserFailureStaysOnCurrentAccountSet();
    void switchUserSucceeds();
    void mainWindowShowsLoginAndSignsOut();
    void ipSetStoresExactlyOneKey_data();
    void ipSetStoresExactlyOneKey();
    void ipSetFailedTestChangesNothing();
    void unresolvableNameEmptiesAddress();
};

// connectToServer must succeed before the dialog is shown. It registers this computer in the
// server's client list and fills the account-set combo, which the login then reads from.
void TestLogin::successfulLoginFillsStateAndLogs()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    QVERIFY(fixture.server().state()->clientList().contains(LocalComputerName));
    // Combo entries read as number.name, and the entry chosen at start is account set 1.
    QCOMPARE(control<QComboBox>(&login, "ComboBox2")->currentText(), QStringLiteral("1.测试帐套"));
    login.show();
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));

    // An accepted login fills the shared login globals: user name and code, the account-set text
    // and its number split off the front, the provider name, and the server's record of this
    // client's account set.
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(LoginUserName, QStringLiteral("admin"));
    QVERIFY(!LoginUserCode.isEmpty());
    QCOMPARE(LoginAccountSet, QStringLiteral("1.测试帐套"));
    QCOMPARE(LoginAccountSetNo, QStringLiteral("1"));
    QCOMPARE(ProviderName, QStringLiteral("DataSetProvider1"));
    QCOMPARE(fixture.clientAccountSetMark().isEmpty(), false);

    // The log is read from database "0". Ordering by NO descending puts the row this login just
    // wrote first.
    const RowSet log = fixture.read(QStringLiteral("0"),
        QStringLiteral("select Table_CZ, Person, Ting, Computer, Remark, Time_CZ from "
                       "LogFile order by NO desc"),
        QStringLiteral("DataSetProviderLogFile"));
    QVERIFY2(!log.rows.isEmpty(), qPrintable(fixture.lastError()));
    const Row row = log.rows.first();
    // The first five columns are compared exactly. Time_CZ depends on the clock, so only its
    // presence is checked.
    QCOMPARE(row.mid(0, 5),
        (Row { QStringLiteral("系统功能"), QStringLiteral("admin"), QStringLiteral("登陆系统"),
            LocalComputerName, QStringLiteral("帐套名：1.测试帐套") }));
    QVERIFY(!valueText(row[5]).isEmpty());
}

// Both rows start from a settings file where the password box was ticked, so the unticked row must
// actively forget it.
void TestLogin::rememberedPassword_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked keeps the typed password") << true;
    QTest::newRow("unticked forgets it") << false;
}

// The file's own spellings of sections and keys are found, and each key is
// written once afterwards.
void TestLogin::rememberedPassword()
{
    // The seed uses an upper-case USER section beside a lower-case one. The stored password holds
    // a comma, which QSettings would read back as a two-item list; the box must still show
    // "old,secret" whole.
    QFETCH(bool, ticked);
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    fixture.writeServerIni(QStringLiteral("[USER]\nID=somebody\n[rememberpassword]\npassword=old,secret\n"));
    TfrmLogin login;
    // The name, password and tick come from the settings file when the dialog is built, before any
    // connection is made.
    QCOMPARE(control<QLineEdit>(&login, "Edit1")->text(), QStringLiteral("old,secret"));
    QVERIFY(control<QCheckBox>(&login, "CheckBoxP")->isChecked());
    QCOMPARE(control<QComboBox>(&login, "ComboBox1")->currentText(), QStringLiteral("somebody"));
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);

    login.show();
    if (!ticked) // a click on the caption toggles the box
        QTest::mouseClick(control<QLabel>(&login, "Label5"), Qt::LeftButton);
    QCOMPARE(control<QCheckBox>(&login, "CheckBoxP")->isChecked(), ticked);
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));
    QCOMPARE(login.result(), int(QDialog::Accepted));

    // After the login only one spelling of user/id may remain. The seeded "USER/ID" must be
    // overwritten rather than joined by a second key.
    const QStringList keys = iniKeys(fixture.iniPath());
    QCOMPARE(keys.filter(QStringLiteral("user/id"), Qt::CaseInsensitive),
        QStringList { QStringLiteral("user/id") });
    QCOMPARE(QSettings(fixture.iniPath(), QSettings::IniFormat).value(QStringLiteral("user/id")).toString(),
        QStringLiteral("admin"));
    // data/id stores the position of the chosen entry in the combo, not the account-set number.
    // Set 1 sits at position 0, hence "0".
    QCOMPARE(QSettings(fixture.iniPath(), QSettings::IniFormat).value(QStringLiteral("data/id")).toString(),
        QStringLiteral("0"));
    const QStringList passwords
        = keys.filter(QStringLiteral("rememberpassword/password"), Qt::CaseInsensitive);
    // Unticking removes the password key entirely rather than leaving it blank.
    QCOMPARE(passwords.size(), ticked ? 1 : 0);
    if (ticked)
        QCOMPARE(QSettings(fixture.iniPath(), QSettings::IniFormat).value(passwords.first()).toString(),
            QStringLiteral("530726"));

    // The next start shows what was remembered.
    TfrmLogin next;
    // A fresh dialog reads the file just written. It shows the typed password only when the box
    // was ticked.
    QCOMPARE(control<QLineEdit>(&next, "Edit1")->text(), ticked ? QStringLiteral("530726") : QString());
    QCOMPARE(control<QCheckBox>(&next, "CheckBoxP")->isChecked(), ticked);
}

// storedPosition is written as data/id before the dialog opens. "5" points past the end of the
// list, so no entry is chosen. The other rows leave one field empty, and each expects its own
// prompt and focus target.
void TestLogin::refusedInputs_data()
{
    QTest::addColumn<QString>("storedPosition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("stored position beyond the list") << "5"
                                                     << "admin"
                                                     << "530726"
                                                     << "请选择帐套！"
                                                     << "ComboBox2";
    QTest::newRow("no user name") << "0"
                                  << ""
                                  << "530726"
                                  << "请输入用户名！"
                                  << "ComboBox1";
    QTest::newRow("no password") << "0"
                                 << "admin"
                                 << ""
                                 << "请输入密码！"
                                 << "Edit1";
}

// In every case the dialog shows a prompt captioned 提示 and stays open. Focus moves to the field
// that needs fixing, and no login global is set.
void TestLogin::refusedInputs()
{
    QFETCH(QString, storedPosition);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    fixture.writeServerIni(QStringLiteral("[data]\nid=%1\n").arg(storedPosition));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    login.show();
    submit(login, user, password);

    QCOMPARE(Dialogs::lastShown().text, message);
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
    QVERIFY(login.isVisible());
    QCOMPARE(login.focusWidget()->objectName(), focused);
    // An empty LoginUserName shows that a refused attempt leaves no partial login behind.
    QVERIFY(LoginUserName.isEmpty());
}

// The trailing-blank row shows the password is not trimmed. The two quote rows show that a quote
// in either field cannot turn the check into a match. Every row expects the same single message.
void TestLogin::wrongCredentials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "admin"
                                    << "123456";
    QTest::newRow("password with a trailing blank") << "admin"
                                                    << "530726 ";
    QTest::newRow("quote in the password") << "admin"
                                           << "x' or '1'='1";
    QTest::newRow("quote in the user name") << "admin' or '1'='1"
                                            << "x";
    QTest::newRow("unknown user") << "nobody"
                                  << "530726";
}

// After a wrong user or password the dialog stays open, clears the password box and focuses it for
// another try. No login global is set.
void TestLogin::wrongCredentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    login.show();
    submit(login, user, password);

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("用户名或密码有误，请确认！"));
    QVERIFY(login.isVisible());
    QVERIFY(control<QLineEdit>(&login, "Edit1")->text().isEmpty());
    QCOMPARE(login.focusWidget(), control<QLineEdit>(&login, "Edit1"));
    QVERIFY(LoginUserName.isEmpty());
}

// The row inserted into ZT in database "0" lists account set 7 without any data file behind it.
// The dialog refuses that set but remains usable for another choice.
void TestLogin::missingAccountSetFileKeepsDialog()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(
        fixture.run(QStringLiteral("0"), QStringLiteral("insert into ZT(ZTBH, ZTMC) values(7, '无文件')")));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    login.show();
    choose(login, QStringLiteral("7.无文件"));
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该帐套无效，缺少数据文件！"));
    QVERIFY(login.isVisible());
    QVERIFY(LoginUserName.isEmpty());

    // The same dialog still logs in to an account set that exists.
    choose(login, QStringLiteral("1.测试帐套"));
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

// The number is the text before the first dot and the name is the whole entry. For "12.分公司.北京.朝阳"
// this gives LoginAccountSetNo "12", and the later dots stay in LoginAccountSet.
void TestLogin::accountSetNameWithDot()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY2(fixture.addAccountSet(12, QStringLiteral("分公司.北京.朝阳")), qPrintable(fixture.lastError()));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    choose(login, QStringLiteral("12.分公司.北京.朝阳"));
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));

    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(LoginAccountSetNo, QStringLiteral("12"));
    QCOMPARE(LoginAccountSet, QStringLiteral("12.分公司.北京.朝阳"));
    QCOMPARE(fixture.clientAccountSetMark(), QStringLiteral("12"));
    // Set 12 comes second in the combo after set 1, so the stored position is "1".
    QCOMPARE(QSettings(fixture.iniPath(), QSettings::IniFormat).value(QStringLiteral("data/id")).toString(),
        QStringLiteral("1"));
}

// The shutting-down flag is raised after connecting but before the submit, so the refusal happens
// at submit time. The dialog is rejected and closed, with a 警告 caption instead of 提示.
void TestLogin::serverShuttingDownRefuses()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    login.show();
    fixture.server().state()->setTimeOver(true);
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("服务器即将关闭,请勿进入系统!"));
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("警告"));
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(!login.isVisible());
    QVERIFY(LoginUserName.isEmpty());
}

// Connecting adds this computer to the server's client list. Cancelling rejects the dialog and
// removes it again.
void TestLogin::cancelSignsOut()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    QVERIFY(fixture.server().state()->clientList().contains(LocalComputerName));
    login.show();
    control<QPushButton>(&login, "BtnCancel")->click();
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(!fixture.server().state()->clientList().contains(LocalComputerName));
}

// The server is stopped and the settings point at its old port, where nothing listens any more.
// connectToServer then reports ServerUnreachable instead of Ready.
void TestLogin::unreachableServerAsksForSettings()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    const quint16 port = fixture.server().port();
    fixture.stopServer();
    fixture.writeIni(QStringLiteral("[server]\nIP=127.0.0.1\nport=%1\n").arg(port));
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::ServerUnreachable);
}

// One row fails on the password for an existing set (12). The other chooses set 7, which has no
// data file. Both must leave the current login untouched.
void TestLogin::switchUserFailureStaysOnCurrentAccountSet_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "12.第二帐套"
                                    << "bad"
                                    << "用户名或密码有误，请确认！";
    QTest::newRow("account set without a file") << "7.无文件"
                                                << "530726"
                                                << "该帐套无效，缺少数据文件！";
}

// logInAsAdmin is a helper, and a failed QVERIFY inside it returns only from the helper.
// currentTestFailed is checked so the test stops there too.
void TestLogin::switchUserFailureStaysOnCurrentAccountSet()
{
    QFETCH(QString, entry);
    QFETCH(QString, password);
    QFETCH(QString, message);
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(
        fixture.run(QStringLiteral("0"), QStringLiteral("insert into ZT(ZTBH, ZTMC) values(7, '无文件')")));
    QVERIFY2(fixture.addAccountSet(12, QStringLiteral("第二帐套")),
        qPrintable(fixture.lastError())); // leaves the base
    logInAsAdmin();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fixture.clientAccountSetMark(), QStringLiteral("1"));

    // openAccountSets must succeed before the switch dialog is shown and used.
    TfrmLogin_c switchUser;
    QVERIFY(switchUser.openAccountSets());
    switchUser.show();
    choose(switchUser, entry);
    submit(switchUser, QStringLiteral("admin"), password);

    QCOMPARE(Dialogs::lastShown().text, message);
    QVERIFY(switchUser.isVisible());
    // The login globals and the server's account-set record still name set 1, as before the
    // attempt.
    QCOMPARE(LoginUserName, QStringLiteral("admin"));
    QCOMPARE(LoginAccountSet, QStringLiteral("1.测试帐套"));
    QCOMPARE(LoginAccountSetNo, QStringLiteral("1"));
    QCOMPARE(fixture.clientAccountSetMark(), QStringLiteral("1"));

    // The server checks the password: the dialog never opens the base itself.
    QVERIFY(baseDatabaseUnused(fixture));
    // Cancelling the switch dialog does not open the base either.
    control<QPushButton>(&switchUser, "BtnCancel")->click();
    QVERIFY(baseDatabaseUnused(fixture));
}

// User 9 is added to set 12's own database. The password goes through encodePassword and then
// sqlQuote, so the stored value matches what the server compares against when "lisi" is typed.
void TestLogin::switchUserSucceeds()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY2(fixture.addAccountSet(12, QStringLiteral("第二帐套")), qPrintable(fixture.lastError()));
    QVERIFY(fixture.run(QStringLiteral("12"),
        QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values(9, '李四', %1)")
            .arg(sqlQuote(encodePassword(QStringLiteral("lisi"))))));
    logInAsAdmin();
    if (QTest::currentTestFailed())
        return;

    TfrmLogin_c switchUser;
    QVERIFY(switchUser.openAccountSets());
    QVERIFY(baseDatabaseUnused(fixture));
    // The switch dialog starts with the currently logged-in user filled in.
    QCOMPARE(control<QComboBox>(&switchUser, "ComboBox1")->currentText(), QStringLiteral("admin"));
    switchUser.show();
    choose(switchUser, QStringLiteral("12.第二帐套"));
    submit(switchUser, QStringLiteral("李四"), QStringLiteral("lisi"));

    QCOMPARE(switchUser.result(), int(QDialog::Accepted));
    QCOMPARE(LoginUserName, QStringLiteral("李四"));
    QCOMPARE(LoginUserCode, QStringLiteral("9"));
    QCOMPARE(LoginAccountSet, QStringLiteral("12.第二帐套"));
    QCOMPARE(LoginAccountSetNo, QStringLiteral("12"));
    QCOMPARE(fixture.clientAccountSetMark(), QStringLiteral("12"));
    QVERIFY(baseDatabaseUnused(fixture));
    const QSettings ini(fixture.iniPath(), QSettings::IniFormat);
    // A successful switch rewrites user/id to the new user. data/id becomes "1", the combo
    // position of set 12.
    QCOMPARE(ini.value(QStringLiteral("user/id")).toString(), QStringLiteral("李四"));
    QCOMPARE(ini.value(QStringLiteral("data/id")).toString(), QStringLiteral("1"));
    // The switch writes its own kind of log row (Ting 切换用户) under the new user's name, not a
    // second login row.
    const RowSet log = fixture.read(QStringLiteral("0"),
        QStringLiteral("select Person, Ting, Remark from LogFile order by NO desc"),
        QStringLiteral("DataSetProviderLogFile"));
    QVERIFY(!log.rows.isEmpty());
    QCOMPARE(log.rows.first(),
        (Row { QStringLiteral("李四"), QStringLiteral("切换用户"), QStringLiteral("帐套名：12.第二帐套") }));
}

// Closing the main window signs the client out. The server's client list loses this computer once
// close() returns true.
void TestLogin::mainWindowShowsLoginAndSignsOut()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    logInAsAdmin();
    auto* window = new TfrmCustomerManagement(clientEntries()); // deletes itself when closed
    window->showLoginState(true);
    window->show();
    // Status panes 0 to 2 show the account set, the user and today's date as yyyy-MM-dd.
    QCOMPARE(window->statusText(0), QStringLiteral("帐套：1.测试帐套"));
    QCOMPARE(window->statusText(1), QStringLiteral("当前用户：admin"));
    QCOMPARE(window->statusText(2),
        QStringLiteral("操作日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(fixture.server().state()->clientList().contains(LocalComputerName));
    QVERIFY(window->close());
    QVERIFY(!fixture.server().state()->clientList().contains(LocalComputerName));
}

// byName picks the computer-name mode (box Edit2, key "computer"). The address row clicks
// RadioButton2 and uses Edit1 and key "ip".
void TestLogin::ipSetStoresExactlyOneKey_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::newRow("computer name") << true << "localhost"
                                   << "computer";
    QTest::newRow("address") << false << "127.0.0.1"
                             << "ip";
}

void TestLogin::ipSetStoresExactlyOneKey()
{
    QFETCH(bool, byName);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    // Opened from the main window, after login (the log takes rows of logged-in users only).
    QVERIFY(fixture.logInAsAdmin());
    // The seed holds both a computer name and an address under an upper-case SERVER section. After
    // OK exactly one of them must remain.
    fixture.writeIni(
        QStringLiteral("[SERVER]\nComputer=old-name\nip=10.0.0.1\nport=%1\n").arg(fixture.server().port()));

    TFrmIpSet settings;
    settings.show();
    if (!byName)
        control<QRadioButton>(&settings, "RadioButton2")->click();
    // The box of the mode not chosen is read-only, so only one of the two values can be entered.
    QLineEdit* box = control<QLineEdit>(&settings, byName ? "Edit2" : "Edit1");
    QVERIFY(!box->isReadOnly());
    QVERIFY(control<QLineEdit>(&settings, byName ? "Edit1" : "Edit2")->isReadOnly());
    box->clear();
    QTest::keyClicks(box, typed);
    control<QPushButton>(&settings, "BitBtnOK")->click();

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("设置成功，重启后生效！"));
    QCOMPARE(settings.result(), int(QDialog::Accepted));
    // NameInputResult holds exactly the text typed into the chosen box.
    QCOMPARE(NameInputResult, typed);
    const QSettings ini(fixture.iniPath(), QSettings::IniFormat);
    QStringList addressKeys;
    for (const QString& k : ini.allKeys())
        if (k.compare(QStringLiteral("server/computer"), Qt::CaseInsensitive) == 0
            || k.compare(QStringLiteral("server/ip"), Qt::CaseInsensitive) == 0)
            addressKeys.append(k);
    QCOMPARE(addressKeys.size(), 1);
    // For a surviving key "SERVER/Computer", section(u'/', 1) gives "Computer", which lower-cases
    // to "computer" to match the row's key.
    QCOMPARE(addressKeys.first().section(u'/', 1).toLower(), key);
    QCOMPARE(ini.value(addressKeys.first()).toString(), typed);
    // The port written in the seed must survive the rewrite unchanged.
    QCOMPARE(serverPort(ServerIni(fixture.iniPath())), fixture.server().port());

    // Saving the settings writes a log row whose remark carries the typed value. This is why the
    // test logs in first.
    const RowSet log = fixture.read(QStringLiteral("0"),
        QStringLiteral("select Ting, Remark from LogFile order by NO desc"),
        QStringLiteral("DataSetProviderLogFile"));
    QVERIFY(!log.rows.isEmpty());
    QCOMPARE(
        log.rows.first(), (Row { QStringLiteral("数据库链接设置"), QStringLiteral("连接计算机：") + typed }));
}

// With the server stopped, the connection test behind OK fails. The dialog stays open, and the
// settings file is left byte-for-byte as written.
void TestLogin::ipSetFailedTestChangesNothing()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    const quint16 port = fixture.server().port();
    fixture.stopServer();
    const QString before = QStringLiteral("[server]\nIP=10.0.0.1\nport=%1\n").arg(port);
    fixture.writeIni(before);

    TFrmIpSet settings;
    settings.show();
    QTest::keyClicks(control<QLineEdit>(&settings, "Edit2"), QStringLiteral("localhost"));
    control<QPushButton>(&settings, "BitBtnOK")->click();

    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("数据库连接有误,请重新连接!"));
    QVERIFY(settings.isVisible());
    QCOMPARE(fixture.iniText(), before);
}

void TestLogin::unresolvableNameEmptiesAddress()
{
    ClientFixture fixture;
    TFrmIpSet settings;
    auto* name = control<QLineEdit>(&settings, "Edit2");
    auto* address = control<QLineEdit>(&settings, "Edit1");
    name->setText(QStringLiteral("localhost"));
    QTRY_COMPARE_WITH_TIMEOUT(address->text(), QStringLiteral("127.0.0.1"), 10000);
    name->setText(QStringLiteral("no-such-host.invalid"));
    QTRY_VERIFY_WITH_TIMEOUT(address->text().isEmpty(), 10000);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
