// The methods and providers of the server object, through a real server: each
// method's result and the failures a client relies on.
#include "tests/server/ServerTestHelpers.h"

#include "server/core/FwqServer.h"
#include "server/core/ServerState.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

using qxd::JetDatabase;
using qxd::RemoteConnection;
using qxd::RowSet;
using qxd::test::connectClient;
using qxd::test::countOf;
using qxd::test::logInAsAdmin;

namespace {
// Provider for the account set the client is logged in to; the tests count YH rows through it to
// see which set answers.
const QString kComm = QStringLiteral("DataSetProvider1");
// Provider for the base set; it answers only between ConnectBaseZT and FreeBaseZT.
const QString kBase = QStringLiteral("DataSetProviderBase");
} // namespace

// Each private slot is a QtTest case, run in the order declared against the one server in
// m_server, and every slot ending in _data feeds rows to the test of the same name. State left by
// one case is seen by later ones, so cases that change shared settings set them back.
class TestServerMethods : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void setZTMissingFileLeavesProviderClosed();
    void stingWordsAreExact();
    void baseConnectionAndItsTransactions();
    void createZTNeverReplacesASet();
    void delZTRemovesFileAndRefusesInUse();
    void getClientListsEachNameOnce();
    void isTimeOverFollowsTheFlag();
    void getTimeAndGetDir();
    void savedFilesReplaceAndReadBack();
    void storeRefusesPathsOutside_data();
    void storeRefusesPathsOutside();
    void badCallsGetClearErrors_data();
    void badCallsGetClearErrors();
    void wrongProgramRefused();
    void connectionLimitRefusesWithMessage();
    void runawayQueryEndedAndOthersServed();
    void statementsThatReachBeyondTheBooksRefused_data();
    void statementsThatReachBeyondTheBooksRefused();

private:
    // One server for the whole run: account sets 3 and 10 created here stay in its folder for the
    // cases after.
    qxd::TestServer m_server;
};

void TestServerMethods::initTestCase()
{
    // Stops the run at once if the server did not start, showing the server's own error text.
    QVERIFY2(m_server.isRunning(), qPrintable(m_server.errorString()));
}

void TestServerMethods::setZTMissingFileLeavesProviderClosed()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    // Baseline: the set opened by connectClient holds one YH row.
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);

    // A login holds for its own account set: another is reached by logging in.
    QVERIFY(!client.call(QStringLiteral("SetZT"), { QStringLiteral("7") }));
    // Set 7 has no file, so the login must end with NoAccountSet rather than open or create
    // anything.
    const qxd::LoginAnswer missing
        = qxd::logIn(client, QStringLiteral("7"), QStringLiteral("admin"), QStringLiteral("530726"));
    QCOMPARE(missing.status, qxd::LoginAnswer::Status::NoAccountSet);
    // Only the file name is compared, so the check does not depend on where the test folder lies.
    const QString missingName
        = QFileInfo(JetDatabase::displayName(qxd::accountSetPath(m_server.folder(), QStringLiteral("7"))))
              .fileName();
    QVERIFY2(missing.message.contains(missingName), qPrintable(missing.message));
    // The failed login leaves the account set logged in to open.
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
    // A refused login does not drop the connection.
    QVERIFY(client.isConnected());

    // Negative numbers and text with path parts are refused; only plain set numbers are taken.
    QVERIFY(!client.call(QStringLiteral("SetZT"), { QStringLiteral("-1") }));
    QVERIFY(!client.call(QStringLiteral("SetZT"), { QStringLiteral("1/../0") }));
    // Leading zeros name the same account set.
    QXD_VERIFY_OK(client.call(QStringLiteral("SetZT"), { QStringLiteral("01") }), client);
    // Still one YH row, because "01" opened the same set.
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH")), 1);
    // Arguments convert as in a dispatch call: a number for a text, a text for a number.
    QXD_VERIFY_OK(client.call(QStringLiteral("SetZT"), { 1 }), client);
    QCborValue number;
    // Mode " 1" is text with a leading space and is converted to the number 1; with an empty date
    // the first number for T_KH_XS comes back padded to eight digits, "00000001".
    QXD_VERIFY_OK(client.call(QStringLiteral("NextBillNo"), { "T_KH_XS", " 1", "" }, &number), client);
    QCOMPARE(number.toString(), QStringLiteral("00000001"));
}

// Sting matches its words with exact letter case, and a word in another case is accepted as a call
// but does nothing.
void TestServerMethods::stingWordsAreExact()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    // Another letter case is no transaction word: the insert commits at once.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("begintrans") }), client);
    QXD_VERIFY_OK(
        client.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('case', '1')")), client);
    // Also accepted without effect; the count of 1 below proves the row was not rolled back.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("ROLLBACKTRANS") }), client);
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from DH where tableName = 'case'")), 1);
    // Ending a transaction that was never begun is an error.
    QVERIFY(!client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }));
    QVERIFY(!client.call(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") }));
    // The exact words work.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), client);
    // Removes the row inside a real transaction, so the commit leaves zero rows.
    QXD_VERIFY_OK(client.exec(kComm, QStringLiteral("delete from DH where tableName = 'case'")), client);
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }), client);
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from DH where tableName = 'case'")), 0);
}

void TestServerMethods::baseConnectionAndItsTransactions()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    RowSet rows;
    // Before ConnectBaseZT the base provider has no connection and refuses.
    QVERIFY(!client.open(kBase, QStringLiteral("select * from ZT"), rows));

    QXD_VERIFY_OK(client.call(QStringLiteral("ConnectBaseZT")), client);
    QCOMPARE(countOf(client, kBase, QStringLiteral("select count(*) from ZT")), 1);
    // StingBaseZT drives the base connection's transaction just as Sting drives the account set's.
    QXD_VERIFY_OK(client.call(QStringLiteral("StingBaseZT"), { QStringLiteral("BeginTrans") }), client);
    QXD_VERIFY_OK(
        client.exec(
            kBase, QStringLiteral("insert into ZT(ZTBH, ZTMC, BZ, CJSJ) values('5', 'x', '', '2024-01-01')")),
        client);
    QXD_VERIFY_OK(client.call(QStringLiteral("StingBaseZT"), { QStringLiteral("RollbackTrans") }), client);
    // The rollback removed the inserted ZT row, so the count is back to 1.
    QCOMPARE(countOf(client, kBase, QStringLiteral("select count(*) from ZT")), 1);
    // The account-set connection is a different one: its transaction words do not reach the base.
    QVERIFY(!client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }));

    // After FreeBaseZT both the base provider and its transaction words are refused again.
    QXD_VERIFY_OK(client.call(QStringLiteral("FreeBaseZT")), client);
    QVERIFY(!client.open(kBase, QStringLiteral("select * from ZT"), rows));
    QVERIFY(!client.call(QStringLiteral("StingBaseZT"), { QStringLiteral("BeginTrans") }));
}

void TestServerMethods::createZTNeverReplacesASet()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    // Creating a set does not need the creator to be logged in to it.
    QXD_VERIFY_OK(client.call(QStringLiteral("CreateZT"), { QStringLiteral("3") }), client);
    QVERIFY(logInAsAdmin(client, QStringLiteral("3")));
    // A new set carries one admin user, which is what makes logInAsAdmin work.
    QCOMPARE(countOf(client, kComm, QStringLiteral("select count(*) from YH where YHMC = 'admin'")), 1);
    // A row that exists only in set 3, used below to show that refusals kept its books.
    QXD_VERIFY_OK(
        client.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('only in 3', '1')")), client);

    // An existing set is refused, held open or not: its books stay.
    QVERIFY(!client.call(QStringLiteral("CreateZT"), { QStringLiteral("3") }));
    // Logging in to set 1 means set 3 is no longer held open by this client, so the second refusal
    // covers a closed set.
    QVERIFY(logInAsAdmin(client, QStringLiteral("1")));
    QVERIFY(!client.call(QStringLiteral("CreateZT"), { QStringLiteral("3") }));
    QVERIFY2(client.errorString().contains(QStringLiteral("已经存在")), qPrintable(client.errorString()));
    QVERIFY(logInAsAdmin(client, QStringLiteral("3")));
    // The marker row is still there after both refused CreateZT calls.
    QCOMPARE(
        countOf(client, kComm, QStringLiteral("select count(*) from DH where tableName = 'only in 3'")), 1);
    QVERIFY(logInAsAdmin(client, QStringLiteral("1")));

    // The base is never overwritten; numbers are written without leading zeros.
    QVERIFY(!client.call(QStringLiteral("CreateZT"), { QStringLiteral("0") }));
    // Text that is not a number is refused as well.
    QVERIFY(!client.call(QStringLiteral("CreateZT"), { QStringLiteral("x") }));
    QXD_VERIFY_OK(client.call(QStringLiteral("CreateZT"), { QStringLiteral("010") }), client);
    // "010" created the file named by "10": the leading zero is dropped.
    QVERIFY(JetDatabase::exists(qxd::accountSetPath(m_server.folder(), QStringLiteral("10"))));
}

void TestServerMethods::delZTRemovesFileAndRefusesInUse()
{
    RemoteConnection owner, other;
    QXD_VERIFY_OK(connectClient(m_server, owner), owner);
    // The empty last argument connects without the default login; other then logs in to set 4
    // itself.
    QXD_VERIFY_OK(connectClient(m_server, other, {}), other);
    QXD_VERIFY_OK(owner.call(QStringLiteral("CreateZT"), { QStringLiteral("4") }), owner);
    QVERIFY(logInAsAdmin(other, QStringLiteral("4")));
    // A write by the other connection keeps set 4 in use.
    QXD_VERIFY_OK(other.exec(kComm, QStringLiteral("insert into DH(tableName, dh) values('x', '1')")), other);

    // Another workstation works in it: deleting would lose its data.
    QVERIFY(!owner.call(QStringLiteral("DelZT"), { QStringLiteral("4") }));
    const QString path = qxd::accountSetPath(m_server.folder(), QStringLiteral("4"));
    // The refused delete left the file in place.
    QVERIFY(JetDatabase::exists(path));

    other.close();
    // The server learns of the close later, so the delete is retried until it succeeds or
    // QTRY_VERIFY times out.
    QTRY_VERIFY(owner.call(QStringLiteral("DelZT"), { QStringLiteral("4") }));
    QVERIFY(!JetDatabase::exists(path));
    for (const QString& suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") })
        QVERIFY2(!QFile::exists(path + suffix), qPrintable(path + suffix));
    QVERIFY(!logInAsAdmin(owner, QStringLiteral("4")));
    // A missing file is not an error; the base can never be deleted.
    QXD_VERIFY_OK(owner.call(QStringLiteral("DelZT"), { QStringLiteral("4") }), owner);
    QVERIFY(!owner.call(QStringLiteral("DelZT"), { QStringLiteral("0") }));
    // "00" also names the base and is refused like "0".
    QVERIFY(!owner.call(QStringLiteral("DelZT"), { QStringLiteral("00") }));
    QVERIFY(JetDatabase::exists(qxd::accountSetPath(m_server.folder(), QStringLiteral("0"))));
}

void TestServerMethods::getClientListsEachNameOnce()
{
    QStringList counts;
    // The context object breaks the signal connection when the test returns, so the lambda never
    // touches the local list afterwards.
    QObject context;
    connect(m_server.state(), &qxd::ServerState::clientListChanged, &context,
        [&](const QStringList&, const QString& countText) { counts.append(countText); });
    RemoteConnection client;
    // GetClient is called without a login to any account set.
    QXD_VERIFY_OK(connectClient(m_server, client, {}), client);
    const auto getClient = [&](const char* name, const char* inOut) {
        return client.call(
            QStringLiteral("GetClient"), { QString::fromUtf8(name), QString::fromUtf8(inOut) });
    };
    // PC-A sent In twice is listed once.
    QVERIFY(getClient("PC-A", "In") && getClient("PC-B", "In") && getClient("PC-A", "In"));
    QCOMPARE(m_server.state()->clientList(), QStringList({ QStringLiteral("PC-A"), QStringLiteral("PC-B") }));
    // Out of a name not listed, or another word, changes nothing but refreshes the count.
    QVERIFY(getClient("PC-C", "Out") && getClient("PC-A", "out"));
    QCOMPARE(m_server.state()->clientList(), QStringList({ QStringLiteral("PC-A"), QStringLiteral("PC-B") }));
    // Out with the exact word and a listed name removes it.
    QVERIFY(getClient("PC-A", "Out"));
    QCOMPARE(m_server.state()->clientList(), QStringList({ QStringLiteral("PC-B") }));
    // Each of the six calls so far emits once: three Ins, two Outs that change nothing, and one
    // real Out. So entry 4 (PC-A "out") still shows 2, and entry 5 shows 1.
    QTRY_COMPARE(counts.size(), 6);
    QCOMPARE(counts[4], QStringLiteral("连接客户机数：2 台"));
    QCOMPARE(counts[5], QStringLiteral("连接客户机数：1 台"));
    // Empties the list so only names from the block below are left to check.
    QVERIFY(getClient("PC-B", "Out"));

    // A workstation that ends without "Out" leaves the list with its connection;
    // the same name listed by a living connection stays.
    {
        // Leaving the block destroys dying, which ends its connection without any Out.
        RemoteConnection dying;
        QXD_VERIFY_OK(connectClient(m_server, dying, {}), dying);
        QVERIFY(dying.call(QStringLiteral("GetClient"), { QStringLiteral("PC-D"), QStringLiteral("In") }));
        QVERIFY(dying.call(QStringLiteral("GetClient"), { QStringLiteral("PC-E"), QStringLiteral("In") }));
        // PC-E is now listed by two connections, PC-D by dying alone.
        QVERIFY(getClient("PC-E", "In"));
        // One connection lists a few names, not thousands.
        for (int i = 0; i < qxd::ServerState::kMaxNamesPerOwner - 2; ++i)
            QVERIFY(dying.call(
                QStringLiteral("GetClient"), { QStringLiteral("PC-X%1").arg(i), QStringLiteral("In") }));
        QVERIFY(!dying.call(
            QStringLiteral("GetClient"), { QStringLiteral("PC-TOO-MANY"), QStringLiteral("In") }));
        // Going over the limit refuses the call but keeps the connection.
        QVERIFY(dying.isConnected());
    }
    // Only PC-E stays, because this client listed it too; QTRY waits until the server has seen
    // dying end.
    QTRY_COMPARE(m_server.state()->clientList(), QStringList({ QStringLiteral("PC-E") }));
    // A 101-character name is refused, so names longer than 100 are never listed.
    QVERIFY(!getClient(QByteArray(101, 'x').constData(), "In"));
    // Removes the last name this case added.
    QVERIFY(getClient("PC-E", "Out"));
}

void TestServerMethods::isTimeOverFollowsTheFlag()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client, {}), client);
    QCborValue result;
    QXD_VERIFY_OK(client.call(QStringLiteral("IsTimeOver"), {}, &result), client);
    QCOMPARE(result, QCborValue(false));
    m_server.state()->setTimeOver(true);
    QXD_VERIFY_OK(client.call(QStringLiteral("IsTimeOver"), {}, &result), client);
    // The flag is reset before the compare, so a failing compare, which leaves the function,
    // cannot leave it set for later cases.
    m_server.state()->setTimeOver(false);
    QCOMPARE(result, QCborValue(true));
}

void TestServerMethods::getTimeAndGetDir()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QCborValue result;
    QXD_VERIFY_OK(client.call(QStringLiteral("GetTime"), {}, &result), client);
    // GetTime must answer as "yyyy-MM-dd HH:mm:ss"; the pattern is static so it is built only
    // once.
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    QVERIFY2(dateTime.match(result.toString()).hasMatch(), qPrintable(result.toString()));
    QXD_VERIFY_OK(client.call(QStringLiteral("GetDir"), {}, &result), client);
    // GetDir gives the absolute QXDFile folder with a trailing slash, so a file name can be
    // appended to it directly.
    QCOMPARE(result.toString(), QDir(m_server.folder()).absolutePath() + QStringLiteral("/QXDFile/"));
    QVERIFY(QFileInfo(result.toString()).isDir());
}

void TestServerMethods::savedFilesReplaceAndReadBack()
{
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    // A name with non-ASCII letters, a space and a dot checks that names reach the disk unchanged.
    const QString name = QStringLiteral("合同 v1.doc");
    // The first content is longer than the second, so any leftover tail from the first write would
    // show in the comparison.
    QXD_VERIFY_OK(
        client.call(QStringLiteral("SaveFileHw"), { QByteArray("first, longer content"), name }), client);
    // The length is given explicitly because the char* constructor alone would stop at the NUL
    // byte, giving 6 bytes instead of 15.
    const QByteArray second("second\0with nul", 15);
    QXD_VERIFY_OK(client.call(QStringLiteral("SaveFileHw"), { second, name }), client);
    QCborValue dir, bytes;
    QXD_VERIFY_OK(client.call(QStringLiteral("GetDir"), {}, &dir), client);
    // SendFile takes a full path, here the store folder from GetDir plus the name.
    QXD_VERIFY_OK(client.call(QStringLiteral("SendFile"), { dir.toString() + name }, &bytes), client);
    QCOMPARE(bytes.toByteArray(), second);
    // Nothing but the stored file is left beside it.
    QCOMPARE(QDir(dir.toString()).entryList(QDir::Files), QStringList { name });
    // A missing file is an error whose text names the file.
    QVERIFY(!client.call(QStringLiteral("SendFile"), { dir.toString() + QStringLiteral("missing.doc") }));
    QVERIFY(client.errorString().contains(QStringLiteral("missing.doc")));
}

void TestServerMethods::storeRefusesPathsOutside_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path"); // "<store>" and "<folder>" stand for the folders
    // SaveFileHw rows each give something other than a plain file name: a parent step, a separator
    // of either kind, "..", nothing, or a full path.
    QTest::newRow("save ../x") << "SaveFileHw"
                               << "../x";
    QTest::newRow("save a/b") << "SaveFileHw"
                              << "a/b";
    QTest::newRow("save a\\b") << "SaveFileHw"
                               << "a\\b";
    QTest::newRow("save ..") << "SaveFileHw"
                             << "..";
    QTest::newRow("save empty") << "SaveFileHw"
                                << "";
    QTest::newRow("save absolute") << "SaveFileHw"
                                   << "<folder>data/x";
    // SendFile rows take full paths, so they aim at files outside the store by absolute path,
    // through "..", as a relative path, at the store folder itself, and through a link.
    QTest::newRow("send base database") << "SendFile"
                                        << "<folder>data/qxd_jxc0.db";
    QTest::newRow("send through ..") << "SendFile"
                                     << "<store>../data/qxd_jxc0.db";
    QTest::newRow("send relative ..") << "SendFile"
                                      << "../ServerIP.ini";
    QTest::newRow("send system file") << "SendFile"
                                      << "/etc/passwd";
    QTest::newRow("send store folder itself") << "SendFile"
                                              << "<store>";
    QTest::newRow("send link to outside") << "SendFile"
                                          << "<store>link.db";
    // Save rows through links: one points at the base database, the other at a file that does not
    // exist and must not be created.
    QTest::newRow("save through a link") << "SaveFileHw"
                                         << "link.db";
    QTest::newRow("save through a dangling link") << "SaveFileHw"
                                                  << "dangling.db";
}

void TestServerMethods::storeRefusesPathsOutside()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QCborValue dir;
    QXD_VERIFY_OK(client.call(QStringLiteral("GetDir"), {}, &dir), client);
    const QString outside = m_server.folder() + QStringLiteral("data/qxd_jxc0.db");
    // Both links are made for every row; after the first row they already exist, and the return
    // value is not checked.
    QFile::link(outside, dir.toString() + QStringLiteral("link.db"));
    QFile::link(m_server.folder() + QStringLiteral("x"), dir.toString() + QStringLiteral("dangling.db"));
    // The placeholders are replaced with folders whose paths end in a slash, so the row's
    // remainder is appended directly.
    path.replace(QStringLiteral("<store>"), dir.toString())
        .replace(QStringLiteral("<folder>"), m_server.folder());
    // The base database's modification time, taken now, shows afterwards that nothing was written
    // to it.
    const QFileInfo before(outside);

    // SaveFileHw takes the bytes and then the name; SendFile takes only the path.
    const QCborArray args
        = method == QLatin1String("SaveFileHw") ? QCborArray { QByteArray("x"), path } : QCborArray { path };
    QVERIFY(!client.call(method, args));
    QVERIFY(!client.errorString().isEmpty());
    QVERIFY(client.isConnected());
    QCOMPARE(QFileInfo(outside).lastModified(), before.lastModified());
    // The dangling link's target must still be missing, so no save followed that link.
    QVERIFY(!QFile::exists(m_server.folder() + QStringLiteral("x")));
}

void TestServerMethods::badCallsGetClearErrors_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QCborArray>("args");
    // The part the error text must contain: the method name, or the bad value when a single
    // argument is wrong.
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("unknown method") << "DropAll" << QCborArray {} << "DropAll";
    // Method names are matched with exact letter case.
    QTest::newRow("name in other case") << "setzt" << QCborArray { "1" } << "setzt";
    QTest::newRow("too few arguments") << "GetClient" << QCborArray { "PC" } << "GetClient";
    QTest::newRow("too many arguments") << "GetTime" << QCborArray { "x" } << "GetTime";
    // A yes/no value is not converted to text, although a number is.
    QTest::newRow("yes/no for text") << "SetZT" << QCborArray { true } << "SetZT";
    QTest::newRow("text for number") << "NextBillNo" << QCborArray { "T_KH_INFO", "one", "" } << "NextBillNo";
    QTest::newRow("text for bytes") << "SaveFileHw" << QCborArray { "abc", "a.txt" } << "SaveFileHw";
    // Mode 5 is refused, and the message names the 5.
    QTest::newRow("bill number mode") << "NextBillNo" << QCborArray { "T_KH_INFO", 5, "" } << "5";
    // Month 13 makes the date invalid, and the message repeats the date.
    QTest::newRow("bill number date") << "NextBillNo" << QCborArray { "HT", 0, "20241301" } << "20241301";
    // An empty table key is refused.
    QTest::newRow("bill number key") << "NextBillNo" << QCborArray { "", 1, "" } << "键";
}

void TestServerMethods::badCallsGetClearErrors()
{
    QFETCH(QString, method);
    QFETCH(QCborArray, args);
    QFETCH(QString, messagePart);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    QVERIFY(!client.call(method, args));
    QVERIFY2(client.errorString().contains(messagePart), qPrintable(client.errorString()));
    // The connection goes on serving.
    QXD_VERIFY_OK(client.call(QStringLiteral("GetTime")), client);
    RowSet rows;
    // An unknown provider name is refused, and the message names it.
    QVERIFY(!client.open(QStringLiteral("DataSetProvider9"), QStringLiteral("select 1"), rows));
    QVERIFY(client.errorString().contains(QStringLiteral("DataSetProvider9")));
}

void TestServerMethods::wrongProgramRefused()
{
    RemoteConnection client;
    // The last argument names a program other than the one the server expects, so the connection
    // is refused and the message names it.
    QVERIFY(!client.connectToServer(
        m_server.host(), m_server.port(), 5000, QStringLiteral("QXD_ZIDE_Ser.Other")));
    QVERIFY2(client.errorString().contains(QStringLiteral("QXD_ZIDE_Ser.Other")),
        qPrintable(client.errorString()));
    QVERIFY(!client.isConnected());
    // After the refusal the same object can still connect normally.
    QXD_VERIFY_OK(connectClient(m_server, client), client);
}

void TestServerMethods::connectionLimitRefusesWithMessage()
{
    RemoteConnection first, second;
    QXD_VERIFY_OK(connectClient(m_server, first), first);
    // With one connection already open, a limit of 1 refuses the next one.
    m_server.server()->setMaxConnections(1);
    QVERIFY(!connectClient(m_server, second));
    // Restored before the message checks, so a failing check cannot leave the limit at 1.
    m_server.server()->setMaxConnections(qxd::FwqServer::kDefaultMaxConnections);
    QVERIFY2(second.errorString().contains(QStringLiteral("上限")), qPrintable(second.errorString()));
    first.close();
    // The slot frees only once the server has seen first close, so the connect is retried.
    QTRY_VERIFY(connectClient(m_server, second));
    second.close();

    // One computer cannot take every connection: beyond its own limit it is
    // refused while the server still has room for others.
    qxd::FwqServer* server = m_server.server();
    // Reads the count in the server object's thread and waits for the answer, so the count is read
    // where it is changed.
    const auto openConnections = [server] {
        int count = 0;
        QMetaObject::invokeMethod(
            server, [&] { count = server->connectionCount(); }, Qt::BlockingQueuedConnection);
        return count;
    };
    // Waiting for zero makes the per-address count start empty.
    QTRY_COMPARE(openConnections(), 0); // the connections above end on the server's threads
    server->setMaxPerAddress(2);
    const auto restore
        = qScopeGuard([server] { server->setMaxPerAddress(qxd::FwqServer::kDefaultMaxPerAddress); });
    RemoteConnection one, two, three;
    QXD_VERIFY_OK(connectClient(m_server, one), one);
    QXD_VERIFY_OK(connectClient(m_server, two), two);
    QVERIFY(!connectClient(m_server, three));
    QVERIFY2(three.errorString().contains(QStringLiteral("来自 127.0.0.1 的连接数已达上限 2")),
        qPrintable(three.errorString()));
    two.close();
    // The connect is retried only after the server has dropped two, leaving one open.
    QTRY_COMPARE(openConnections(), 1);
    QXD_VERIFY_OK(connectClient(m_server, three), three);
}

// A query without end no longer grows the server until it dies: it is ended
// by the limits of ServerIP.ini, and the server goes on serving everyone.
void TestServerMethods::runawayQueryEndedAndOthersServed()
{
    // The file's present bytes are saved, if it exists, so that the end of the case can put it
    // back.
    QFile ini(m_server.folder() + QStringLiteral("ServerIP.ini"));
    const bool existed = ini.exists();
    QByteArray before;
    if (existed) {
        QVERIFY(ini.open(QIODevice::ReadOnly));
        before = ini.readAll();
        ini.close();
    }
    QVERIFY(ini.open(QIODevice::Append));
    // The limits section is written before the connections below are made.
    ini.write("\n[limits]\nmaxrows=1000\nmaxseconds=2\n");
    ini.close();
    RemoteConnection runaway, other;
    QXD_VERIFY_OK(connectClient(m_server, runaway), runaway);
    QXD_VERIFY_OK(connectClient(m_server, other), other);
    RowSet rows;
    // A recursive query with no stopping condition, which would count up without end.
    const QString endless
        = QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c) ");
    QVERIFY(
        !runaway.open(QStringLiteral("DataSetProvider1"), endless + QStringLiteral("select n from c"), rows));
    // Selecting the rows stops at the 1000-row limit, and the message names it.
    QVERIFY2(runaway.errorString().contains(QStringLiteral("1000 行")), qPrintable(runaway.errorString()));
    // count(*) returns a single row but never finishes, so this query runs into the 2-second limit
    // instead of the row limit.
    QVERIFY(!runaway.open(
        QStringLiteral("DataSetProvider1"), endless + QStringLiteral("select count(*) from c"), rows));
    QVERIFY2(runaway.errorString().contains(QStringLiteral("2 秒")), qPrintable(runaway.errorString()));
    QVERIFY(runaway.isConnected());
    // A second connection is still answered while the other one's queries were stopped.
    QCOMPARE(countOf(other, QStringLiteral("DataSetProvider1"), QStringLiteral("select 7")), 7);
    // Puts back the saved contents, or removes the file if the test created it.
    if (existed) {
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(before);
    } else {
        QVERIFY(ini.remove());
    }
}

// What a program speaking the protocol could send to write files elsewhere or
// change the books' structure: refused with a message, the connection kept.
void TestServerMethods::statementsThatReachBeyondTheBooksRefused_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("messagePart");
    const QString comm = QStringLiteral("DataSetProvider1");
    const QString log = QStringLiteral("DataSetProviderLogFile");
    // VACUUM INTO would write a copy of the books to a file outside the folder.
    QTest::newRow("vacuum into a file") << comm << "vacuum into '/tmp/qxd-stolen.db'"
                                        << "VACUUM";
    // A leading comment does not hide the statement's first word.
    QTest::newRow("vacuum behind a comment") << comm << "/* x */ vacuum"
                                             << "VACUUM";
    QTest::newRow("attach a file") << comm << "attach '/tmp/qxd-other.db' as other"
                                   << "附加";
    QTest::newRow("pragma") << comm << "pragma writable_schema = 1"
                            << "PRAGMA";
    QTest::newRow("drop a table") << comm << "drop table T_KH_INFO"
                                  << "结构";
    QTest::newRow("create a table") << comm << "create table x(a)"
                                    << "结构";
    QTest::newRow("create a trigger")
        << comm << "create trigger t after insert on YH begin delete from YH; end"
        << "结构";
    // Statements that open their own transaction are refused; Sting is the way to start one.
    QTest::newRow("own transaction") << comm << "begin"
                                     << "事务";
    QTest::newRow("savepoint") << comm << "savepoint s"
                               << "事务";
    // Starts with "select", so it goes through open rather than exec.
    QTest::newRow("load an extension") << comm << "select load_extension('/tmp/x.so')"
                                       << "扩展";
    // The log provider refuses structure changes too.
    QTest::newRow("drop the log") << log << "drop table LogFile"
                                  << "结构";
}

void TestServerMethods::statementsThatReachBeyondTheBooksRefused()
{
    QFETCH(QString, provider);
    QFETCH(QString, statement);
    QFETCH(QString, messagePart);
    RemoteConnection client;
    QXD_VERIFY_OK(connectClient(m_server, client), client);
    RowSet rows;
    // Statements starting with "select" are sent with open, all others with exec.
    const bool ran = statement.startsWith(QLatin1String("select")) ? client.open(provider, statement, rows)
                                                                   : client.exec(provider, statement);
    QVERIFY(!ran);
    QVERIFY2(client.errorString().contains(messagePart), qPrintable(client.errorString()));
    QVERIFY(client.isConnected());
    // The VACUUM INTO target was never written.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/qxd-stolen.db")));
    // The query only succeeds while T_KH_INFO exists, so a count of 0 shows the table is still
    // there and still empty.
    QCOMPARE(
        countOf(client, QStringLiteral("DataSetProvider1"), QStringLiteral("select count(*) from T_KH_INFO")),
        0);
    // BeginTrans still opens the server's own transaction.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }), client);
    // The rollback ends the transaction opened just above, so no transaction is left open on the
    // connection.
    QXD_VERIFY_OK(client.call(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") }), client);
}

// Runs the cases with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestServerMethods)
#include "tst_server_methods.moc"
