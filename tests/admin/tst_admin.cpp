// Users and passwords, account sets, and an administrator's round through the
// main window, driven by object name against a real server.
#include "tests/login/LoginSteps.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/HelpKey.h"
#include "tests/support/Screenshot.h"

#include "client/app/ClientEntries.h"
#include "client/app/ClientProgram.h"
#include "client/app/login_c.h"
#include "client/main/CustomerManagement.h"
#include "client/settings/Set_User.h"
#include "client/settings/set_zt.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/logviewer/JXC_LogFile.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PasswordHash.h"
#include "server/window/LogViewerData.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace qxd;

namespace {

// Collects the text of every message box Dialogs has recorded since the last clearShown, in the
// order they were shown.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown& box : Dialogs::shown())
        texts.append(box.text);
    return texts;
}

// Sets each edit's text in the order given, letting a test fill a whole form in one call.
void fill(std::initializer_list<std::pair<LabeledEdit*, QString>> boxes)
{
    for (const auto& [edit, text] : boxes)
        edit->setText(text);
}

// Selects the account set with this number in the list, as a click would.
void selectAccountSet(TfrmSet_zt& form, const QString& number)
{
    // ZTBH is compared as text in each row. After selecting a row, the form's number box must
    // follow the selection.
    ClientDataSet* list = form.ADOQryResult;
    for (int row = 0; row < list->RecordCount(); ++row) {
        if (valueText(list->value(row, list->columnIndex(QStringLiteral("ZTBH")))) == number) {
            form.DBGridResult->selectRow(row);
            QCOMPARE(form.EditNum->text(), number);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no account set ") + number));
}

// Runs `steps` on the modal form that `open` shows, then closes it if it is still open.
template <class Form>
bool whileModal(const std::function<void()>& open, const std::function<void(Form*)>& steps)
{
    bool ran = false;
    // The zero-delay timer fires inside the modal loop that open() starts, so by then the active
    // modal widget should be the form. Any other type, or none, skips the steps and leaves ran
    // false.
    QTimer::singleShot(0, [&] {
        QPointer<Form> form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form)
            return;
        ran = true;
        steps(form);
        // QPointer becomes null if the steps destroyed the form, so the close is then skipped.
        if (form && form->isVisible())
            form->close();
    });
    // open() blocks until the modal form ends; ran tells the caller whether the steps found a form
    // of the expected type.
    open();
    return ran;
}

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addUserRefusals_data();
    void addUserRefusals();
    void addUserCodes();
    void changePasswordRefusals_data();
    void changePasswordRefusals();
    void changedPasswordLogsIn();
    void newAccountSetTakesSmallestFreeNumber();
    void tenAccountSetsRefuse();
    void currentAndBaseSetGuards();
    void duplicateNamesRefused();
    void failedCopyLeavesNoRow();
    void deleteOfSetInUseKeepsRowAndFile();
    void closeAsksAndReleasesBase();
    void helpKeys();
    void administratorRound();

private:
    int userCount();
    QString zt(const QString& sql);
    bool accountSetFileExists(const QString& number);
    void switchUser(const QString& entry, const QString& user, const QString& password, bool accepted);

    std::unique_ptr<ClientFixture> m_fixture;
};

void TestAdmin::init()
{
    // Each test gets a fresh fixture and logs in as the administrator. Clearing the record leaves
    // only the test's own message boxes to compare.
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->isReady());
    logInAsAdmin();
    Dialogs::clearShown();
}

void TestAdmin::cleanup()
{
    // Dropping the fixture after every test means the next init starts from a fresh one, so tests
    // share no data.
    m_fixture.reset();
}

int TestAdmin::userCount()
{
    // Counts every row of YH through data set 1; the refusal tests expect the fixture's single
    // user.
    return int(m_fixture->read(QStringLiteral("1"), QStringLiteral("select * from YH")).rows.size());
}

// The rows of ZT as "number:name" joined by blanks.
QString TestAdmin::zt(const QString& sql)
{
    QStringList rows;
    // Only the first two columns are used, so the query must put the number before the name. For
    // example, rows (1, A) and (2, B) give "1:A 2:B".
    for (const Row& row : m_fixture->read(QStringLiteral("0"), sql).rows)
        rows.append(valueText(row[0]) + u':' + valueText(row[1]));
    return rows.join(u' ');
}

bool TestAdmin::accountSetFileExists(const QString& number)
{
    return JetDatabase::exists(accountSetPath(m_fixture->server().folder(), number));
}

void TestAdmin::switchUser(const QString& entry, const QString& user, const QString& password, bool accepted)
{
    // A new login dialog with its account sets loaded. choose and submit pick the entry and send
    // the user and password.
    TfrmLogin_c dialog;
    QVERIFY(dialog.openAccountSets());
    dialog.show();
    choose(dialog, entry);
    submit(dialog, user, password);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // A refused login leaves the dialog open, so it is rejected here before it goes out of scope.
    if (!accepted)
        dialog.reject();
}

void TestAdmin::addUserRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");

    // The rows follow the form's order of checks. Empty name, empty full name, blank password and
    // empty repetition come first; then the taken name; then the comparison of the two passwords.
    QTest::newRow("no user name") << "  "
                                  << "张三"
                                  << "a"
                                  << "a"
                                  << "请填入用户名！";
    QTest::newRow("no full name") << "zs"
                                  << ""
                                  << "a"
                                  << "a"
                                  << "请填入真实姓名！";
    QTest::newRow("blank password") << "zs"
                                    << "张三"
                                    << "   "
                                    << "a"
                                    << "请填入密码！";
    QTest::newRow("no repetition") << "zs"
                                   << "张三"
                                   << "a"
                                   << ""
                                   << "请填入重复密码！";
    // The blanks around the name and the differing passwords still give the taken-name message.
    // The name is trimmed and checked before the passwords are compared.
    QTest::newRow("taken name, checked before the passwords") << " admin "
                                                              << "管理员"
                                                              << "a"
                                                              << "b"
                                                              << "用户名已被占用，请重新填入！";
    // Upper case still finds the existing administrator, so the name check ignores letter case.
    QTest::newRow("taken name in other letters") << "ADMIN"
                                                 << "管理员"
                                                 << "a"
                                                 << "a"
                                                 << "用户名已被占用，请重新填入！";
    QTest::newRow("passwords differ") << "zs"
                                      << "张三"
                                      << "a"
                                      << "b"
                                      << "密码与重复密码不相同，请重新填入！";
}

void TestAdmin::addUserRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, fullName);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    TfrmSet_User form;
    fill({ { form.LabeledEdit1, name }, { form.LabeledEdit2, fullName }, { form.LabeledEdit3, password },
        { form.LabeledEdit4, repeated } });
    // Each refusal shows exactly one box, with the prompt caption, and adds no user: the count
    // stays at the fixture's one.
    form.BitBtn1->click();
    QCOMPARE(shownTexts(), QStringList { message });
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
    QCOMPARE(userCount(), 1);
}

void TestAdmin::addUserCodes()
{
    // Emptying YH first makes the codes start at 1, so the numbering rule can be read from the
    // results.
    QVERIFY(m_fixture->run(QStringLiteral("1"), QStringLiteral("delete from YH")));
    TfrmSet_User form;
    const auto add = [&](const QString& name, const QString& password, const QString& repeated) {
        fill({ { form.LabeledEdit1, name }, { form.LabeledEdit2, QStringLiteral("某人") },
            { form.LabeledEdit3, password }, { form.LabeledEdit4, repeated } });
        form.BitBtn1->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("用户申请成功！"));
    };
    // The name is stored trimmed, as the expected rows show, while the edit box keeps exactly what
    // was typed.
    add(QStringLiteral(" 张三 "), QStringLiteral("zs"), QStringLiteral("zs"));
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral(" 张三 ")); // the boxes keep their contents
    // Blanks around a password pass the comparison but are stored.
    add(QStringLiteral("李四"), QStringLiteral("ls  "), QStringLiteral("ls"));
    // A row inserted directly with code 7 and no password shows that the next code is one above
    // the largest (8), not the smallest free one (3).
    QVERIFY(m_fixture->run(
        QStringLiteral("1"), QStringLiteral("insert into YH(YHCODE, YHMC) values(7, '王五')")));
    // A name and password containing a quote must both be stored intact.
    add(QStringLiteral("O'Hara"), QStringLiteral("o'h"), QStringLiteral("o'h"));

    const RowSet users = m_fixture->read(
        QStringLiteral("1"), QStringLiteral("select YHCODE, YHMC, YHMM from YH order by YHCODE"));
    QCOMPARE(users.rows.size(), 4);
    // Passwords are stored as salted hashes of exactly what was typed.
    const QList<std::tuple<int, QString, QString>> expected {
        { 1, QStringLiteral("张三"), QStringLiteral("zs") },
        { 2, QStringLiteral("李四"), QStringLiteral("ls  ") },
        { 7, QStringLiteral("王五"), QString() },
        { 8, QStringLiteral("O'Hara"), QStringLiteral("o'h") },
    };
    for (int i = 0; i < expected.size(); ++i) {
        const auto& [code, name, plain] = expected[i];
        QCOMPARE(users.rows[i][0].toInt(), code);
        QCOMPARE(valueText(users.rows[i][1]), name);
        const QString stored = valueText(users.rows[i][2]);
        // The directly inserted row has no password, so an empty YHMM is expected and the hash
        // checks are skipped.
        if (plain.isEmpty()) {
            QCOMPARE(stored, QString());
            continue;
        }
        QVERIFY2(password::isHash(stored), qPrintable(stored));
        QCOMPARE(password::verify(stored, plain), password::Match::Yes);
        // A different password, the trimmed one plus an x, must not match the stored hash.
        QCOMPARE(password::verify(stored, plain.trimmed() + QStringLiteral("x")), password::Match::No);
    }
}

void TestAdmin::changePasswordRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");

    // The rows follow the form's order of checks. Empty fields come first, then whether the new
    // passwords match, then whether the user exists, and last the old password.
    QTest::newRow("no user name") << ""
                                  << "530726"
                                  << "n"
                                  << "n"
                                  << "请填入用户名！";
    QTest::newRow("no old password") << "admin"
                                     << " "
                                     << "n"
                                     << "n"
                                     << "请填入原密码！";
    QTest::newRow("no new password") << "admin"
                                     << "530726"
                                     << ""
                                     << "n"
                                     << "请填入新密码！";
    QTest::newRow("no repetition") << "admin"
                                   << "530726"
                                   << "n"
                                   << ""
                                   << "请填入重复密码！";
    QTest::newRow("new passwords differ") << "admin"
                                          << "530726"
                                          << "n"
                                          << "m"
                                          << "新密码与重复密码不相同，请重新填入！";
    QTest::newRow("unknown user") << "nobody"
                                  << "530726"
                                  << "n"
                                  << "n"
                                  << "用户名不存在，请重新填入！";
    QTest::newRow("wrong old password") << "admin"
                                        << "530727"
                                        << "n"
                                        << "n"
                                        << "原密码不正确，请重新填入！";
    // An old password made of quotes and a condition is refused like any other wrong one.
    QTest::newRow("old password with a quote") << "admin"
                                               << "' or ''='"
                                               << "n"
                                               << "n"
                                               << "原密码不正确，请重新填入！";
}

void TestAdmin::changePasswordRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    TfrmSet_User form;
    // The password change is on the second tab, so the test selects it before filling the four
    // boxes.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    fill({ { form.LabeledEdit5, name }, { form.LabeledEdit6, oldPassword },
        { form.LabeledEdit7, newPassword }, { form.LabeledEdit8, repeated } });
    form.BitBtn3->click();
    QCOMPARE(shownTexts(), QStringList { message });
    const RowSet admin
        = m_fixture->read(QStringLiteral("1"), QStringLiteral("select YHMM from YH where YHMC='admin'"));
    // Whatever the refusal, the administrator's stored hash still matches the fixture's original
    // password.
    QCOMPARE(password::verify(valueText(admin.rows.value(0).value(0)), QStringLiteral("530726")),
        password::Match::Yes);
}

void TestAdmin::changedPasswordLogsIn()
{
    {
        TfrmSet_User form;
        form.show();
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        // The leading blank in the user name shows that the name is trimmed before the lookup.
        fill({ { form.LabeledEdit5, QStringLiteral(" admin") },
            { form.LabeledEdit6, QStringLiteral("530726") }, { form.LabeledEdit7, QStringLiteral("new-pw") },
            { form.LabeledEdit8, QStringLiteral("new-pw") } });
        screenshot(&form, QStringLiteral("set_user_password.png"));
        form.BitBtn3->click();
        QCOMPARE(shownTexts(), QStringList { QStringLiteral("修改成功！") });
        // BitBtn4 closes the form, which the next check confirms by its being hidden.
        form.BitBtn4->click();
        QVERIFY(!form.isVisible());
    }
    // After the change the old password is refused with the usual login message, and the new one
    // is accepted.
    switchUser(QStringLiteral("1.测试帐套"), QStringLiteral("admin"), QStringLiteral("530726"), false);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("用户名或密码有误，请确认！"));
    switchUser(QStringLiteral("1.测试帐套"), QStringLiteral("admin"), QStringLiteral("new-pw"), true);
}

void TestAdmin::newAccountSetTakesSmallestFreeNumber()
{
    // With sets 1, 2 and 4 present, the smallest free number is 3 rather than 5.
    QVERIFY2(m_fixture->addAccountSet(2, QStringLiteral("第二帐套")), qPrintable(m_fixture->lastError()));
    QVERIFY2(m_fixture->addAccountSet(4, QStringLiteral("第四帐套")), qPrintable(m_fixture->lastError()));
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    form.show();
    QCOMPARE(form.ADOQryResult->RecordCount(), 3);
    // In browse mode Add and Modify are enabled and Save is not; the name box stays read-only
    // until Add.
    QVERIFY(form.ToolBtnAdd->isEnabled() && form.ToolBtnMod->isEnabled() && !form.ToolBtnSave->isEnabled());
    QVERIFY(form.EditUser_Name->isReadOnly());

    form.ToolBtnAdd->click();
    QVERIFY(
        form.ToolBtnSave->isEnabled() && !form.ToolBtnAdd->isEnabled() && !form.DBGridResult->isEnabled());
    QVERIFY(form.EditUser_Name->text().isEmpty() && !form.EditUser_Name->isReadOnly());
    form.EditUser_Name->setText(QStringLiteral("第三帐套"));
    form.ToolBtnSave->click();

    // A successful save shows no message box; the failure text joins any that did appear.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const RowSet created
        = m_fixture->read(QStringLiteral("0"), QStringLiteral("select ZTMC, BZ, CJSJ from ZT where ZTBH=3"));
    QCOMPARE(created.rows.size(), 1);
    // The new row has the typed name, an empty note, and today's date in ISO form.
    QCOMPARE(created.rows[0], (Row { QStringLiteral("第三帐套"), QString(), today }));
    QVERIFY(accountSetFileExists(QStringLiteral("3")));
    QCOMPARE(form.EditNum->text(), QStringLiteral("3"));
    QVERIFY(form.ToolBtnAdd->isEnabled() && !form.ToolBtnSave->isEnabled());
    screenshot(&form, QStringLiteral("set_zt.png"));
    // The newest LogFile row, read through the LogFile provider, records the addition with the
    // set's name.
    const RowSet log = m_fixture->read(QStringLiteral("0"),
        QStringLiteral("select Table_CZ, Ting, Remark from LogFile order by NO desc"),
        QStringLiteral("DataSetProviderLogFile"));
    QCOMPARE(log.rows.value(0),
        (Row { QStringLiteral("系统功能"), QStringLiteral("新增"), QStringLiteral("新增帐套：第三帐套") }));
    form.close();

    // A copy of the base database: its users log in, the other sets' data is not there.
    switchUser(QStringLiteral("3.第三帐套"), QStringLiteral("admin"), QStringLiteral("530726"), true);
    QCOMPARE(LoginAccountSetNo, QStringLiteral("3"));
    QCOMPARE(m_fixture->clientAccountSetMark().startsWith(QStringLiteral("<none")), true);
}

void TestAdmin::tenAccountSetsRefuse()
{
    // Nine inserts, for numbers 2 to 10, bring ZT to ten rows with the fixture's set 1; at that
    // count Add refuses.
    for (int number = 2; number <= 10; ++number)
        QVERIFY(m_fixture->run(QStringLiteral("0"),
            QStringLiteral("insert into ZT(ZTBH, ZTMC) values(%1, %2)")
                .arg(sqlQuote(QString::number(number)),
                    sqlQuote(QStringLiteral("帐套") + QString::number(number)))));
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    form.ToolBtnAdd->click();
    QCOMPARE(shownTexts(), QStringList { QStringLiteral("帐套数量不能多于10个！") });
    // This refusal carries an empty caption, unlike the prompts of the user form.
    QCOMPARE(Dialogs::lastShown().caption, QString());
    QVERIFY(!form.ToolBtnSave->isEnabled() && form.ToolBtnAdd->isEnabled());
}

void TestAdmin::currentAndBaseSetGuards()
{
    QVERIFY2(m_fixture->addAccountSet(2, QStringLiteral("第二帐套")), qPrintable(m_fixture->lastError()));
    {
        TfrmSet_zt form;
        QVERIFY(form.openAccountSets());
        // Set 1 is current after init's login, so both modify and delete are refused, each with
        // its own message.
        selectAccountSet(form, QStringLiteral("1"));
        form.ToolBtnMod->click();
        form.ToolBtnDel->click();
        QCOMPARE(shownTexts(), (QStringList { "当前帐套名称不能修改!", "当前帐套不能删除!" }));
        QVERIFY(!form.ToolBtnSave->isEnabled());
    }
    // Logging in to set 2 makes it current and leaves set 1 as the base set, which has a delete
    // guard of its own.
    switchUser(QStringLiteral("2.第二帐套"), QStringLiteral("admin"), QStringLiteral("530726"), true);
    Dialogs::clearShown();
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    selectAccountSet(form, QStringLiteral("2"));
    form.ToolBtnDel->click();
    selectAccountSet(form, QStringLiteral("1"));
    Dialogs::setNextAnswer(QMessageBox::Ok);
    form.ToolBtnDel->click();
    // No confirmation text appears: both refusals come before the question, and the base file
    // stays.
    QCOMPARE(shownTexts(), (QStringList { "当前帐套不能删除!", "基础帐套不能删除！" }));
    QVERIFY(accountSetFileExists(QStringLiteral("1")));

    // Set 1 may be renamed while it is not the current one.
    form.ToolBtnMod->click();
    QVERIFY(form.ToolBtnSave->isEnabled());
    form.EditUser_Name->setText(QStringLiteral("总帐套"));
    form.ToolBtnSave->click();
    // The rename is saved and the selection stays on set 1.
    QCOMPARE(
        zt(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")), QStringLiteral("1:总帐套 2:第二帐套"));
    QCOMPARE(form.EditNum->text(), QStringLiteral("1"));
}

void TestAdmin::duplicateNamesRefused()
{
    QVERIFY2(m_fixture->addAccountSet(2, QStringLiteral("第二帐套")), qPrintable(m_fixture->lastError()));
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    form.ToolBtnAdd->click();
    // Blanks around an existing name still count as a duplicate. The refusal empties the name box
    // and keeps Save enabled.
    form.EditUser_Name->setText(QStringLiteral(" 第二帐套 "));
    form.ToolBtnSave->click();
    QCOMPARE(shownTexts(), QStringList { QStringLiteral("帐套名称重复，请重新输入!") });
    QVERIFY(form.EditUser_Name->text().isEmpty() && form.ToolBtnSave->isEnabled());
    // Cancel returns the form to browse mode, so an existing set can be selected.
    form.ToolBtnCancel->click();

    selectAccountSet(form, QStringLiteral("2"));
    form.ToolBtnMod->click();
    form.EditUser_Name->setText(QStringLiteral("测试帐套"));
    form.ToolBtnSave->click();
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("帐套名称重复，请重新输入!"));
    // Its own name again, then a name with a quote, are no duplicates.
    form.EditUser_Name->setText(QStringLiteral("第二帐套"));
    form.ToolBtnSave->click();
    form.ToolBtnMod->click();
    form.EditUser_Name->setText(QStringLiteral("O'Hara 帐套"));
    form.ToolBtnSave->click();
    // Only the two duplicate refusals were shown; saving under its own name and under the quoted
    // name showed nothing.
    QCOMPARE(Dialogs::shown().size(), 2);
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")),
        QStringLiteral("1:测试帐套 2:O'Hara 帐套"));
}

void TestAdmin::failedCopyLeavesNoRow()
{
    // A server object holding the target file makes the copy fail.
    const QString target = accountSetPath(m_fixture->server().folder(), QStringLiteral("2"));
    m_fixture->server().state()->retainDatabase(target);
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    form.ToolBtnAdd->click();
    form.EditUser_Name->setText(QStringLiteral("第二帐套"));
    form.ToolBtnSave->click();
    // The file is released right after the first save, so the retry below can succeed.
    m_fixture->server().state()->releaseDatabase(target);

    // The failed copy's own message, with its own caption.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("帐套创建失败！"));
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示!"));
    // Save stays enabled and ZT is unchanged: the row is added only after the file copy succeeds.
    QVERIFY(form.ToolBtnSave->isEnabled());
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT")), QStringLiteral("1:测试帐套"));
    QVERIFY(!accountSetFileExists(QStringLiteral("2")));
    // Nothing typed is lost: saving again once the file is free succeeds.
    QCOMPARE(form.EditUser_Name->text(), QStringLiteral("第二帐套"));
    form.ToolBtnSave->click();
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")),
        QStringLiteral("1:测试帐套 2:第二帐套"));
    QVERIFY(accountSetFileExists(QStringLiteral("2")));
}

void TestAdmin::deleteOfSetInUseKeepsRowAndFile()
{
    QVERIFY2(m_fixture->addAccountSet(2, QStringLiteral("第二帐套")), qPrintable(m_fixture->lastError()));
    // Another workstation logged in to set 2.
    RemoteConnection other;
    QVERIFY(other.connectToServer(m_fixture->server().host(), m_fixture->server().port()));
    QVERIFY(qxd::test::logInAsAdmin(other, QStringLiteral("2")));
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    selectAccountSet(form, QStringLiteral("2"));
    // Cancel at the question stops the delete with only the question shown. Ok then lets the
    // delete go on to the in-use refusal.
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    form.ToolBtnDel->click();
    QCOMPARE(shownTexts(), QStringList { QStringLiteral("确实要删除该帐套吗?") });
    QCOMPARE(Dialogs::lastShown().caption, QString());
    Dialogs::setNextAnswer(QMessageBox::Ok);
    form.ToolBtnDel->click();
    // The message is compared by its start only, since more text may follow it.
    QVERIFY(Dialogs::lastShown().text.startsWith(QStringLiteral("该帐套正在使用，不能删除！")));
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH")),
        QStringLiteral("1:测试帐套 2:第二帐套"));
    QVERIFY(accountSetFileExists(QStringLiteral("2")));

    other.close(); // it has gone
    QString inUse;
    // Retries until changeUnusedDatabase accepts a change that does nothing, which means the
    // server no longer counts set 2's file as in use.
    QTRY_VERIFY(m_fixture->server().state()->changeUnusedDatabase(
        accountSetPath(m_fixture->server().folder(), QStringLiteral("2")), [](QString*) { return true; },
        &inUse));
    Dialogs::clearShown();
    Dialogs::setNextAnswer(QMessageBox::Ok);
    form.ToolBtnDel->click();
    QCOMPARE(shownTexts(), QStringList { QStringLiteral("确实要删除该帐套吗?") });
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT")), QStringLiteral("1:测试帐套"));
    QVERIFY(!accountSetFileExists(QStringLiteral("2")));
    // The form's list drops the deleted row too, and the newest log row records the deletion with
    // the set's name.
    QCOMPARE(form.ADOQryResult->RecordCount(), 1);
    const RowSet log = m_fixture->read(QStringLiteral("0"),
        QStringLiteral("select Table_CZ, Ting, Remark from LogFile order by NO desc"),
        QStringLiteral("DataSetProviderLogFile"));
    QCOMPARE(log.rows.value(0),
        (Row { QStringLiteral("系统功能"), QStringLiteral("删除"), QStringLiteral("删除帐套：第二帐套") }));
}

void TestAdmin::closeAsksAndReleasesBase()
{
    TfrmSet_zt form;
    QVERIFY(form.openAccountSets());
    form.show();
    // While the form is open it holds the base database in use.
    QVERIFY(!baseDatabaseUnused(*m_fixture));
    form.ToolBtnAdd->click();
    // With an unsaved addition, No keeps the form open; Yes closes it and frees the base database.
    Dialogs::setNextAnswer(QMessageBox::No);
    form.ToolBtnExit->click();
    QVERIFY(form.isVisible());
    QCOMPARE(shownTexts(), QStringList { QStringLiteral("当前帐套信息未保存，确定要关闭吗?") });
    Dialogs::setNextAnswer(QMessageBox::Yes);
    form.ToolBtnExit->click();
    QVERIFY(!form.isVisible());
    QVERIFY(baseDatabaseUnused(*m_fixture));
}

void TestAdmin::helpKeys()
{
    TfrmSet_zt accountSets;
    QVERIFY(accountSets.openAccountSets());
    accountSets.show();
    // The help key is tried on an edit and the grid of the account-set form, then on two edits of
    // the user form.
    QVERIFY(helpKeyOpensHelp(accountSets.EditUser_Name));
    QVERIFY(helpKeyOpensHelp(accountSets.DBGridResult));
    TfrmSet_User users;
    users.show();
    QVERIFY(helpKeyOpensHelp(users.LabeledEdit1));
    QVERIFY(helpKeyOpensHelp(users.LabeledEdit6));
}

// An administrator creates a second account set, adds a user to it, logs in to
// it with switch user, finds both logins in the operation log of the client and
// of the server, and deletes the set again: all through the main window's menu.
void TestAdmin::administratorRound()
{
    auto* window = new TfrmCustomerManagement(clientEntries()); // deletes itself when closed
    window->showLoginState(true);
    window->show();
    // The three menu items the round uses must be enabled for the administrator.
    for (const char* item : { "N24", "N17", "N26" })
        QVERIFY(window->menuItem(QLatin1String(item))->isEnabled());
    // open returns a callable rather than opening at once, so whileModal can set its timer before
    // the modal form starts.
    const auto open = [window](const char* item) { return [=] { window->open(QLatin1String(item)); }; };
    // The N14 item must open the login dialog. Afterwards the globals LoginUserName and
    // LoginAccountSet must name the new user and entry.
    const auto switchTo = [&](const QString& entry, const QString& user, const QString& password) {
        QVERIFY(whileModal<TfrmLogin_c>(open("N14"), [&](TfrmLogin_c* dialog) {
            choose(*dialog, entry);
            submit(*dialog, user, password);
        }));
        QCOMPARE(LoginUserName, user);
        QCOMPARE(LoginAccountSet, entry);
    };

    QVERIFY(whileModal<TfrmSet_zt>(open("N26"), [](TfrmSet_zt* form) {
        form->ToolBtnAdd->click();
        form->EditUser_Name->setText(QStringLiteral("第二帐套"));
        form->ToolBtnSave->click();
        // Inside the form, the new set shows as a second row.
        QCOMPARE(form->ADOQryResult->RecordCount(), 2);
    }));
    switchTo(QStringLiteral("2.第二帐套"), QStringLiteral("admin"), QStringLiteral("530726"));
    QVERIFY(whileModal<TfrmSet_User>(open("N17"), [](TfrmSet_User* form) {
        fill({ { form->LabeledEdit1, QStringLiteral("王五") }, { form->LabeledEdit2, QStringLiteral("王五") },
            { form->LabeledEdit3, QStringLiteral("wangwu") },
            { form->LabeledEdit4, QStringLiteral("wangwu") } });
        screenshot(form, QStringLiteral("set_user.png"));
        form->BitBtn1->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("用户申请成功！"));
    }));
    switchTo(QStringLiteral("2.第二帐套"), QStringLiteral("王五"), QStringLiteral("wangwu"));

    // Newest first: the later login of the new user is listed before the administrator's.
    const QStringList logins { QStringLiteral("王五 切换用户 帐套名：2.第二帐套"),
        QStringLiteral("admin 切换用户 帐套名：2.第二帐套") };
    const auto newestLogins = [](TfrmJXC_LogFile* viewer) {
        ClientDataSet* rows = viewer->DBGridTotal->dataSet();
        QStringList found;
        // Reads at most the first two rows of the queried grid, joining person, action and remark
        // with blanks.
        for (rows->First(); !rows->Eof() && found.size() < 2; rows->Next())
            found.append(QStringList { rows->FieldByName(QStringLiteral("Person")).AsString(),
                rows->FieldByName(QStringLiteral("Ting")).AsString(),
                rows->FieldByName(QStringLiteral("Remark")).AsString() }
                             .join(u' '));
        return found;
    };
    QVERIFY(whileModal<TfrmJXC_LogFile>(open("N24"), [&](TfrmJXC_LogFile* viewer) {
        // Both viewers are queried with the same text in ComboBox3 and must show the same two
        // newest switch-user rows.
        viewer->ComboBox3->setEditText(QStringLiteral("切换"));
        viewer->ToolBtnQry->click();
        QCOMPARE(newestLogins(viewer), logins);
        screenshot(viewer, QStringLiteral("round_logviewer_client.png"));
    }));
    // The server's log viewer is opened directly rather than from a menu, and it must hold the
    // same two logins as the client's log.
    QVERIFY(whileModal<TfrmJXC_LogFile>([&] { showServerLogViewer(m_fixture->server().folder(), nullptr); },
        [&](TfrmJXC_LogFile* viewer) {
            viewer->ComboBox3->setEditText(QStringLiteral("切换"));
            viewer->ToolBtnQry->click();
            QCOMPARE(newestLogins(viewer), logins);
            screenshot(viewer, QStringLiteral("round_logviewer_server.png"));
        }));

    // Switching back to set 1 makes set 2 no longer current, so it can be deleted.
    switchTo(QStringLiteral("1.测试帐套"), QStringLiteral("admin"), QStringLiteral("530726"));
    QVERIFY(whileModal<TfrmSet_zt>(open("N26"), [](TfrmSet_zt* form) {
        selectAccountSet(*form, QStringLiteral("2"));
        Dialogs::setNextAnswer(QMessageBox::Ok);
        form->ToolBtnDel->click();
        QCOMPARE(form->ADOQryResult->RecordCount(), 1);
    }));
    // After the delete the base database is unused, ZT is back to one row, and set 2's file is
    // gone.
    QVERIFY(baseDatabaseUnused(*m_fixture));
    QCOMPARE(zt(QStringLiteral("select ZTBH, ZTMC from ZT")), QStringLiteral("1:测试帐套"));
    QVERIFY(!accountSetFileExists(QStringLiteral("2")));
    window->close();
}

QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
