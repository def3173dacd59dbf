// The login on the server: what a connection may do before it, the password
// hashes that never leave the server, the upgrade of scrambled passwords,
// tickets for a workstation's second connection, the users' methods, the
// log's one delete, and the brake on guessing.
#include "tests/server/ServerTestHelpers.h"

#include "common/core/Password.h"
#include "common/core/SqlQuote.h"
#include "server/core/ServerState.h"
#include "server/engine/PasswordHash.h"

using qxd::LoginAnswer;
using qxd::RemoteConnection;
using qxd::RowSet;
using qxd::test::connectClient;
using qxd::test::countOf;

namespace {
// Runs logins against one live TestServer and checks what each attempt and each call is allowed to
// do. The covered ground is calls and statements made before the login, login outcomes, the
// password column that clients can neither read nor write, the scrambled-to-hash upgrade, the user
// methods, tickets, DeleteLog's date range, the brake on failed guesses, and refusal during
// shutdown. Every case talks to the same m_server, so rows, users and failed logins left by one
// case are seen by the cases after it. Qt Test runs the slots in declaration order, and
// guessingIsBraked relies on the failures made before it.
const QString kComm = QStringLiteral("DataSetProvider1");
const QString kLog = QStringLiteral("DataSetProviderLogFile");
const QString kAdminPassword = QStringLiteral("530726");

// Keeps only the status of qxd::logIn so that an outcome fits in one comparison; the connection
// stays open for further attempts.
LoginAnswer::Status statusOf(
    RemoteConnection& client, const QString& set, const QString& user, const QString& pw)
{
    return qxd::logIn(client, set, user, pw).status;
}
} // namespace

class TestServerLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void beforeLoginOnlyHelloListAndLogin_data();
    void beforeLoginOnlyHelloListAndLogin();
    void loginOutcomes();
    void hashesNeverLeaveTheServer_data();
    void hashesNeverLeaveTheServer();
    void scrambledPasswordUpgradedAtLogin();
    void usersAddedAndPasswordsChangedOnTheServer();
    void ticketJoinsTheLoginWhileItLasts();
    void logRowsDeletedOnlyByDays();
    void guessingIsBraked();
    void noLoginOnceShutdownBegan();

private:
    QString stored(const QString& user);
    qxd::TestServer m_server;
    // Collects the error text of runOnDatabase calls; the text itself is never checked.
    QString m_error;
};

void TestServerLogin::initTestCase()
{
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

QString TestServerLogin::stored(const QString& user)
{
    RowSet rows;
    QString error;
    if (!m_server.queryDatabase(QStringLiteral("1"),
            QStringLiteral("select YHMM from YH where YHMC = %1").arg(qxd::sqlQuote(user)), &rows, &error)
        || rows.rows.isEmpty())
        return QStringLiteral("<none: %1>").arg(error);
    return qxd::valueText(rows.rows.first().first());
}

void TestServerLogin::beforeLoginOnlyHelloListAndLogin_data()
{
    // Each row names a method, its string arguments, and whether a connection that has not logged
    // in may call it.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("GetClient") << "GetClient" << QStringList { "PC-1", "In" } << true;
    QTest::newRow("IsTimeOver") << "IsTimeOver" << QStringList() << true;
    QTest::newRow("ListZT") << "ListZT" << QStringList() << true;
    QTest::newRow("SetZT") << "SetZT" << QStringList { "1" } << false;
    QTest::newRow("ConnectBaseZT") << "ConnectBaseZT" << QStringList() << false;
    QTest::newRow("CreateZT") << "CreateZT" << QStringList { "5" } << false;
    QTest::newRow("DelZT") << "DelZT" << QStringList { "1" } << false;
    QTest::newRow("NextBillNo") << "NextBillNo" << QStringList { "T_KH_XS", "1", "20260101" } << false;
    QTest::newRow("SendFile") << "SendFile" << QStringList { "x" } << false;
    QTest::newRow("AddUser") << "AddUser" << QStringList { "mallory", "x" } << false;
    QTest::newRow("DeleteLog") << "DeleteLog" << QStringList { "2000-01-01", "2100-01-01" } << false;
}

void TestServerLogin::beforeLoginOnlyHelloListAndLogin()
{
    QFETCH(QString, method);
    QFETCH(QStringList, args);
    QFETCH(bool, allowed);
    RemoteConnection client;
    // The empty QString leaves this connection without a login, which the refusals below rely on.
    QXD_VERIFY_OK(connectClient(m_server, client, QString()), client);
    QCborArray cborArgs;
    for (const QString& arg : args)
        cborArgs.append(arg);
    // For allowed methods only the call's success is checked, not what it returns.
    QCOMPARE(client.call(method, cborArgs), allowed);
    if (!allowed)
        QVERIFY2(client.errorString().contains(QStringLiteral("尚未登录")), qPrintable(client.errorString()));
    // Statements never run before the login, on any provider.
    RowSet rows;
    QVERIFY(!client.open(kComm, QStringLiteral("select YHMC from YH"), rows));
    QVERIFY(client.errorString().contains(QStringLiteral("尚未登录")));
    QVERIFY(!client.exec(kLog, QStringLiteral("insert into LogFile(Remark) values('x')")));
    // Refused calls and statements leave the connection open.
    QVERIFY(client.isConnected());
}

void TestServerLogin::loginOutcomes()
{
    // Registers account set 7 in database 0 without creating its data, so logging in to it gives
    // NoAccountSet. The row is deleted at the end only when every check before that passes.
    QVERIFY(m_server.runOnDatabase(
        QStringLiteral("0"), QStringLiteral("insert into ZT(ZTBH, ZTMC) values(7, '无文件')"), &m_error));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client, QString()), client);
    QList<qxd::AccountSetEntry> sets;
    QString error;
    QVERIFY2(qxd::listAccountSets(client, &sets, &error), qPrintable(error));
    // Exactly two entries are expected: set 1 and the set 7 added above.
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets[0].number, QStringLiteral("1"));
    QCOMPARE(sets[1].name, QStringLiteral("无文件"));

    // A near-miss password and an unknown user both report WrongPassword. Each of these failures
    // also adds to the address's failure count used in guessingIsBraked.
    QCOMPARE(statusOf(client, "1", "admin", "530727"), LoginAnswer::Status::WrongPassword);
    QCOMPARE(statusOf(client, "1", "nobody", kAdminPassword), LoginAnswer::Status::WrongPassword);
    QCOMPARE(statusOf(client, "7", "admin", kAdminPassword), LoginAnswer::Status::NoAccountSet);
    // A set number shaped like a relative path is treated as an unknown set and is not resolved to
    // set 1.
    QCOMPARE(statusOf(client, "../1", "admin", kAdminPassword), LoginAnswer::Status::NoAccountSet);
    QVERIFY(!client.call(QStringLiteral("SetZT"), { QStringLiteral("1") }));

    // The user name matches regardless of case; the answer gives back the spelling that is stored.
    const LoginAnswer answer
        = qxd::logIn(client, QStringLiteral("1"), QStringLiteral("ADMIN"), kAdminPassword);
    QCOMPARE(answer.status, LoginAnswer::Status::LoggedIn);
    QCOMPARE(answer.userName, QStringLiteral("admin")); // as stored
    QCOMPARE(answer.userCode, QStringLiteral("1"));
    // Only the ticket's length is checked here; ticketJoinsTheLoginWhileItLasts uses its content.
    QCOMPARE(answer.ticket.size(), 64);
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
    // The login holds for its own account set only.
    QVERIFY(client.call(QStringLiteral("SetZT"), { QStringLiteral("1") }));
    QVERIFY(!client.call(QStringLiteral("SetZT"), { QStringLiteral("0") }));
    QVERIFY(client.errorString().contains(QStringLiteral("已登录帐套 1")));
    // A failed second login leaves the first standing.
    QCOMPARE(statusOf(client, "1", "admin", "wrong"), LoginAnswer::Status::WrongPassword);
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
    QVERIFY(m_server.runOnDatabase(
        QStringLiteral("0"), QStringLiteral("delete from ZT where ZTBH = 7"), &m_error));
}

void TestServerLogin::hashesNeverLeaveTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("wantRows");
    // Rows with wantRows false go through exec and must be refused with a message containing the
    // outcome text. "null" means rows come back but every password value in them is null. "empty"
    // means a condition on the hash matches no row.
    QTest::addColumn<QString>("outcome"); // "null", "empty" or the refusal
    QTest::newRow("read the column") << "select YHMM from YH" << true << "null";
    QTest::newRow("select all") << "select * from YH" << true << "null";
    QTest::newRow("probe in a condition")
        << "select YHMC from YH where YHMM like '$argon2id$%'" << true << "empty";
    QTest::newRow("copy through a subquery")
        << "select (select YHMM from YH where YHCODE = 1) as h from DH" << true << "null";
    QTest::newRow("overwrite") << "update YH set YHMM = 'x' where YHCODE = 1" << false
                               << "密码只能通过用户管理修改";
    QTest::newRow("insert a user") << "insert into YH(YHCODE, YHMC, YHMM) values(5, 'mallory', 'x')" << false
                                   << "用户只能通过用户管理添加";
}

void TestServerLogin::hashesNeverLeaveTheServer()
{
    QFETCH(QString, sql);
    QFETCH(bool, wantRows);
    QFETCH(QString, outcome);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    if (!wantRows) {
        QVERIFY(!client.exec(kComm, sql));
        QVERIFY2(client.errorString().contains(outcome), qPrintable(client.errorString()));
        // After a refused write, the stored value is still a hash.
        QVERIFY(qxd::password::isHash(stored(QStringLiteral("admin"))));
        return;
    }
    RowSet rows;
    QXD_VERIFY_OK(client.open(kComm, sql, rows), client);
    if (outcome == QLatin1String("empty")) {
        QCOMPARE(rows.rows.size(), 0);
        return;
    }
    // "select *" and "select YHMM" return a column named YHMM. The subquery row names its column
    // h, so the check falls back to column 0.
    const int column
        = rows.columnIndex(QStringLiteral("YHMM")) >= 0 ? rows.columnIndex(QStringLiteral("YHMM")) : 0;
    QVERIFY(!rows.rows.isEmpty());
    for (const qxd::Row& row : rows.rows)
        QVERIFY2(row.value(column).isNull(), qPrintable(qxd::valueText(row.value(column))));
}

void TestServerLogin::scrambledPasswordUpgradedAtLogin()
{
    // A book from an older installation: the password in its scrambled form.
    QVERIFY(m_server.runOnDatabase(QStringLiteral("1"),
        QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values(20, '老用户', %1)")
            .arg(qxd::sqlQuote(qxd::encodePassword(QStringLiteral("old pw")))),
        &m_error));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client, QString()), client);
    // A wrong attempt leaves the scrambled value untouched; only a successful login replaces it.
    QCOMPARE(statusOf(client, "1", "老用户", "old pw!"), LoginAnswer::Status::WrongPassword);
    QCOMPARE(stored(QStringLiteral("老用户")), qxd::encodePassword(QStringLiteral("old pw")));
    QCOMPARE(statusOf(client, "1", "老用户", "old pw"), LoginAnswer::Status::LoggedIn);
    const QString upgraded = stored(QStringLiteral("老用户"));
    QVERIFY2(qxd::password::isHash(upgraded), qPrintable(upgraded));
    // The hash now carries the login; the scrambled text is no longer a password.
    RemoteConnection again;
    QXD_VERIFY_OK(connectClient(m_server, again, QString()), again);
    QCOMPARE(statusOf(again, "1", "老用户", "old pw"), LoginAnswer::Status::LoggedIn);
    // Logging in against a hash does not rewrite it, so the stored value stays identical.
    QCOMPARE(stored(QStringLiteral("老用户")), upgraded);
}

void TestServerLogin::usersAddedAndPasswordsChangedOnTheServer()
{
    RemoteConnection admin;
    QXD_VERIFY_OK(connectClient(m_server, admin), admin);
    QCborValue code;
    // The surrounding blanks in the password are kept, as the logins below show. The new user's
    // code is above 1, the code that admin holds.
    QXD_VERIFY_OK(
        admin.call(QStringLiteral("AddUser"), { QStringLiteral("张三"), QStringLiteral(" zs ") }, &code),
        admin);
    QVERIFY(code.toInteger() > 1);
    // A name that is already taken is refused with this exact message.
    QVERIFY(!admin.call(QStringLiteral("AddUser"), { QStringLiteral("张三"), QStringLiteral("x") }));
    QCOMPARE(admin.errorString(), QStringLiteral("用户名已被占用，请重新填入！"));
    QVERIFY(qxd::password::isHash(stored(QStringLiteral("张三"))));

    RemoteConnection zs;
    QXD_VERIFY_OK(connectClient(m_server, zs, QString()), zs);
    QCOMPARE(statusOf(zs, "1", "张三", "zs"), LoginAnswer::Status::WrongPassword); // blanks are part of it
    QCOMPARE(statusOf(zs, "1", "张三", " zs "), LoginAnswer::Status::LoggedIn);

    QCborValue outcome;
    // ChangePassword reports its outcome as the result text ("wrong", "nouser" or "ok"), while the
    // call itself still succeeds.
    QXD_VERIFY_OK(admin.call(QStringLiteral("ChangePassword"),
                      { QStringLiteral("张三"), QStringLiteral("wrong"), QStringLiteral("new") }, &outcome),
        admin);
    QCOMPARE(outcome.toString(), QStringLiteral("wrong"));
    QXD_VERIFY_OK(admin.call(QStringLiteral("ChangePassword"),
                      { QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("new") }, &outcome),
        admin);
    QCOMPARE(outcome.toString(), QStringLiteral("nouser"));
    QXD_VERIFY_OK(admin.call(QStringLiteral("ChangePassword"),
                      { QStringLiteral("张三"), QStringLiteral(" zs "), QStringLiteral("new") }, &outcome),
        admin);
    QCOMPARE(outcome.toString(), QStringLiteral("ok"));
    // The old password no longer works; a failed second login on a connection that is already
    // logged in leaves that login standing.
    QCOMPARE(statusOf(zs, "1", "张三", " zs "), LoginAnswer::Status::WrongPassword);
    QCOMPARE(statusOf(zs, "1", "张三", "new"), LoginAnswer::Status::LoggedIn);
}

void TestServerLogin::ticketJoinsTheLoginWhileItLasts()
{
    // Held by pointer so the first connection can be destroyed partway through the test to end its
    // ticket.
    auto first = std::make_unique<RemoteConnection>();
    QXD_VERIFY_OK(first->connectToServer(m_server.host(), m_server.port()), *first);
    const LoginAnswer answer
        = qxd::logIn(*first, QStringLiteral("1"), QStringLiteral("admin"), kAdminPassword);
    QCOMPARE(answer.status, LoginAnswer::Status::LoggedIn);

    RemoteConnection second;
    QXD_VERIFY_OK(connectClient(m_server, second, QString()), second);
    QString error;
    // A ticket with its first two characters replaced is refused, and the real one is then
    // accepted on the same connection.
    QVERIFY(!qxd::logInWithTicket(second, QStringLiteral("00") + answer.ticket.mid(2), &error));
    QVERIFY2(qxd::logInWithTicket(second, answer.ticket, &error), qPrintable(error));
    QCOMPARE(countOf(second, kComm, QStringLiteral("select count(*) from YH where YHCODE = 1")), 1);

    // The ticket ends with the connection that was given it.
    first.reset();
    RemoteConnection third;
    QXD_VERIFY_OK(connectClient(m_server, third, QString()), third);
    // Retried, because the server learns of the closed connection only some time after the reset.
    QTRY_VERIFY(!qxd::logInWithTicket(third, answer.ticket, &error));
}

void TestServerLogin::logRowsDeletedOnlyByDays()
{
    // Seeds the log directly: one row late on 03-01, one at the last second of 03-02, and one at
    // midnight starting 03-03, to test the edges of the day range.
    for (const char* day : { "2025-03-01 08:00:00", "2025-03-02 23:59:59", "2025-03-03 00:00:00" })
        QVERIFY(m_server.runOnDatabase(QString(),
            QStringLiteral("insert into LogFile(Time_CZ, Person, Remark) values('%1', 'admin', 'x')")
                .arg(QLatin1String(day)),
            &m_error, kLog));
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    const QString days = QStringLiteral("select count(*) from LogFile where Time_CZ like '2025-03-0%'");
    // Neither an unrestricted delete nor an update of the log is accepted as a statement.
    for (const char* sql : { "delete from LogFile", "update LogFile set Remark = 'y'" }) {
        QVERIFY(!client.exec(kLog, QLatin1String(sql)));
        QVERIFY(client.errorString().contains(QStringLiteral("操作日志")));
    }
    // Appending a row to the log is allowed.
    QVERIFY(client.exec(
        kLog, QStringLiteral("insert into LogFile(Time_CZ, Person, Remark) values(now(), 'admin', '追加')")));
    QCOMPARE(countOf(client, kLog, days), 3);

    // An end bound that is not a date is refused with the invalid-range message, and nothing is
    // deleted.
    QVERIFY(!client.call(
        QStringLiteral("DeleteLog"), { QStringLiteral("2025-03-01"), QStringLiteral("x'); --") }));
    QVERIFY(client.errorString().contains(QStringLiteral("日期段无效")));
    QCborValue deleted;
    // The range covers whole days, end day included. The 03-01 08:00 and 03-02 23:59:59 rows go (2
    // deleted), and the 03-03 00:00 row stays (1 left).
    QXD_VERIFY_OK(client.call(QStringLiteral("DeleteLog"),
                      { QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02") }, &deleted),
        client);
    QCOMPARE(deleted.toInteger(), 2);
    QCOMPARE(countOf(client, kLog, days), 1);
}

void TestServerLogin::guessingIsBraked()
{
    // All connections of one address share the count (earlier cases made some
    // failures already): at the latest the last allowed guess is followed by
    // refusals, even of the right password.
    int guesses = 0;
    LoginAnswer answer;
    // Each guess comes from a new connection from the same address. The loop ends when the answer
    // stops being WrongPassword or after kMaxFailures+1 wrong answers. With k failures already
    // made by earlier cases, roughly kMaxFailures − k guesses pass before Failed.
    do {
        RemoteConnection guesser;
        QXD_VERIFY_OK(connectClient(m_server, guesser, QString()), guesser);
        answer = qxd::logIn(guesser, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("guess"));
    } while (
        answer.status == LoginAnswer::Status::WrongPassword && ++guesses <= qxd::LoginRegistry::kMaxFailures);
    QVERIFY(guesses < qxd::LoginRegistry::kMaxFailures);
    // Once braked, the answer is Failed rather than WrongPassword.
    QCOMPARE(answer.status, LoginAnswer::Status::Failed);
    RemoteConnection next;
    QXD_VERIFY_OK(connectClient(m_server, next, QString()), next);
    const LoginAnswer refused
        = qxd::logIn(next, QStringLiteral("1"), QStringLiteral("admin"), kAdminPassword);
    // While the brake holds, even the right password is refused, with the too-many-attempts
    // message.
    QCOMPARE(refused.status, LoginAnswer::Status::Failed);
    QVERIFY2(refused.message.contains(QStringLiteral("次数太多")), qPrintable(refused.message));
}

void TestServerLogin::noLoginOnceShutdownBegan()
{
    // Turns the shutdown flag on only around this one login.
    m_server.state()->setTimeOver(true);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client, QString()), client);
    const LoginAnswer refused
        = qxd::logIn(client, QStringLiteral("1"), QStringLiteral("admin"), kAdminPassword);
    // Reset before the checks, so that a failing QCOMPARE, which returns early, does not leave the
    // server refusing logins.
    m_server.state()->setTimeOver(false);
    QCOMPARE(refused.status, LoginAnswer::Status::Failed);
    QCOMPARE(refused.message, QStringLiteral("服务器即将关闭，不再接受登录"));
}

QTEST_GUILESS_MAIN(TestServerLogin)
#include "tst_server_login.moc"
