// The common functions and ServerIP.ini, through a real server.
#include "tests/support/AdminLogin.h"
#include "tests/support/ClientFixture.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <functional>

using namespace qxd;

namespace {

// Daily bill numbers start with the date in yyyyMMdd form.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Creates the parent folders first. It returns true only when the folders exist, the file opens
// and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Returns "<missing>" when the file cannot be opened, so a missing file never compares equal to
// empty content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Walks the tree depth first and indents each item's column-0 text by two spaces per level. The
// std::function captures itself by reference so that the lambda can recurse.
QStringList treeLines(const QTreeWidget& tree)
{
    QStringList lines;
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines.append(QString(depth * 2, u' ') + item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

} // namespace

class TestCommFunc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextBillNo_data();
    void nextBillNo();
    void nextBillNoTwoClientsAtOnce();
    void writeLogStoresTheRowAsGiven();
    void writeLogNeverThrows();
    void serverDateText();
    void loadTreeLevel();
    void restorePrintFormat();
    void openHelpPage();
    void serverIniIgnoresLetterCase();
    void serverHost_data();
    void serverHost();
};

void TestCommFunc::nextBillNo_data()
{
    // An empty stored value means no DH row exists before the call. An empty storedAfter means
    // none should exist after it.
    QTest::addColumn<QString>("stored"); // DH row before; empty: none
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("storedAfter"); // empty: no row
    const QString t = today();
    // Mode 0 numbers are today's date followed by a three-digit counter. A stored number from
    // another day restarts the counter at 001.
    QTest::newRow("daily, never used") << "" << 0 << t + "001" << t + "001";
    QTest::newRow("daily, first of the day") << "20000101007" << 0 << t + "001" << t + "001";
    QTest::newRow("daily, later in the day") << t + "007" << 0 << t + "008" << t + "008";
    // The day's count widens instead of running into the next day's numbers.
    QTest::newRow("daily, after the 999th") << t + "999" << 0 << t + "1000" << t + "1000";
    // Mode 1 numbers are an eight-digit zero-padded counter. After 99999999 the counter widens to
    // nine digits rather than wrapping.
    QTest::newRow("sequential, never used") << "" << 1 << "00000001"
                                            << "00000001";
    QTest::newRow("sequential, padded") << "00000099" << 1 << "00000100"
                                        << "00000100";
    QTest::newRow("sequential, past 8 digits") << "99999999" << 1 << "100000000"
                                               << "100000000";
    // Mode 2 only reads the stored number without advancing it. With no row it returns empty text
    // and creates no row.
    QTest::newRow("read, never used") << "" << 2 << ""
                                      << "";
    QTest::newRow("read, used") << "00000042" << 2 << "00000042"
                                << "00000042";
}

void TestCommFunc::nextBillNo()
{
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QFETCH(QString, storedAfter);
    // A new fixture for each data row starts from an empty DH table. The stored row goes into
    // account set "1", quoted by sqlQuote.
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(fixture.connectClient());
    QVERIFY(qxd::test::logInAsAdmin(*frmDataModule->SocketConnection1));
    if (!stored.isEmpty())
        QVERIFY(fixture.run(QStringLiteral("1"),
            QStringLiteral("insert into DH(tableName, dh) values('T_TEST', %1)").arg(sqlQuote(stored))));

    QCOMPARE(NextBillNo(QStringLiteral("T_TEST"), mode), expected);

    const RowSet rows
        = fixture.read(QStringLiteral("1"), QStringLiteral("select dh from DH where tableName='T_TEST'"));
    // Exactly one DH row remains for the key, so allocation updates that row in place.
    QCOMPARE(rows.rows.size(), storedAfter.isEmpty() ? 0 : 1);
    if (!storedAfter.isEmpty())
        QCOMPARE(valueText(rows.rows.first().first()), storedAfter);
}

// Two workstations allocating under one key at the same moment never share a number.
void TestCommFunc::nextBillNoTwoClientsAtOnce()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    constexpr int kPerClient = 60;
    const QString host = fixture.server().host();
    const quint16 port = fixture.server().port();
    QStringList numbers[2];
    QString errors[2];
    QList<QThread*> threads;
    for (int client = 0; client < 2; ++client) {
        // Each thread has its own RemoteConnection and writes only its own slot in numbers and
        // errors, so the two threads share no written data. Each thread alternates between a
        // sequential key and a daily key.
        threads.append(QThread::create([&, client] {
            RemoteConnection connection;
            if (!connection.connectToServer(host, port) || !qxd::test::logInAsAdmin(connection)) {
                errors[client] = connection.errorString();
                return;
            }
            try {
                for (int i = 0; i < kPerClient; ++i) {
                    numbers[client].append(NextBillNo(connection, QStringLiteral("T_KH_INFO"), 1));
                    numbers[client].append(NextBillNo(connection, QStringLiteral("T_KH_YUYUE"), 0));
                }
            } catch (const DataError& error) {
                errors[client] = error.message();
            }
        }));
    }
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        // Each thread gets up to two minutes before the test fails.
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    const QStringList all = numbers[0] + numbers[1];
    // 2 clients × 60 rounds × 2 keys = 240 numbers.
    QCOMPARE(all.size(), 4 * kPerClient);
    // Every number is unique across both keys and both clients. Daily numbers are longer than
    // eight digits, so the two keys cannot produce the same text.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // Each key issues 120 numbers starting from an empty table, so the last ones must be 00000120
    // and today's date followed by 120.
    QVERIFY(all.contains(QStringLiteral("00000120")));
    QVERIFY(all.contains(today() + QStringLiteral("120")));
}

void TestCommFunc::writeLogStoresTheRowAsGiven()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(fixture.logInAsAdmin());
    // The user name and the remark contain apostrophes and SQL-looking text. The single row read
    // back must hold them exactly as given, and LogFile still has exactly that one row.
    LoginUserName = QStringLiteral("O'Neil");
    const QString remark = QStringLiteral("新增客户：张三's 公司'); delete from LogFile; --");
    WriteLog(QStringLiteral("客户管理"), remark, QStringLiteral("新增"));

    // The log lives in account set "0" and is read through the DataSetProviderLogFile provider.
    const RowSet rows = fixture.read(QStringLiteral("0"),
        QStringLiteral("select Time_CZ, Table_CZ, Person, Ting, Computer, Remark from LogFile"),
        QStringLiteral("DataSetProviderLogFile"));
    QCOMPARE(rows.rows.size(), 1);
    const Row row = rows.rows.first();
    QVERIFY(parseDateText(valueText(row[0])).isValid());
    // The time column is skipped here because its exact value is unknown; above, it is only
    // required to parse.
    QCOMPARE(row.mid(1),
        (Row { QStringLiteral("客户管理"), QStringLiteral("O'Neil"), QStringLiteral("新增"),
            LocalComputerName, remark }));
}

void TestCommFunc::writeLogNeverThrows()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    // The test passes as long as no exception escapes WriteLog. The calls cover never being
    // connected, a stopped server, and a second call after the stop.
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("未连接"), QStringLiteral("测试")); // never connected
    QVERIFY(fixture.connectClient());
    fixture.stopServer();
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("服务器已停止"), QStringLiteral("测试"));
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("连接已断开"), QStringLiteral("测试"));
}

void TestCommFunc::serverDateText()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(fixture.connectClient());
    const QString dateTime = ServerDateText(QStringLiteral("DateTime"));
    // The DateTime text is 19 characters long, parses, and lies within a minute of this computer's
    // clock.
    QCOMPARE(dateTime.size(), 19);
    QVERIFY(parseDateText(dateTime).isValid());
    QVERIFY(qAbs(parseDateText(dateTime).value.secsTo(QDateTime::currentDateTime())) < 60);
    const QString date = ServerDateText(QStringLiteral("Date"));
    QVERIFY(date == dateTime.left(10) || date > dateTime.left(10)); // may cross midnight in between
    // The kind names are matched with their case: "date" gives empty text, and "Time" is not
    // supported.
    QCOMPARE(ServerDateText(QStringLiteral("date")), QString());
    QCOMPARE(ServerDateText(QStringLiteral("Time")), QString());
}

void TestCommFunc::loadTreeLevel()
{
    ClientFixture fixture;
    QVERIFY(fixture.isReady());
    QVERIFY(fixture.connectClient());
    QVERIFY(qxd::test::logInAsAdmin(*frmDataModule->SocketConnection1));
    // D1 and D5 sit under BM, D2 and D4 under D1, and D3 under D2. One row has a parent code with
    // an apostrophe, and C1 and C2 are each other's parent. Apostrophes are doubled for SQL.
    const QStringList rows = {
        "'D1', '总部', 'BM'",
        "'D2', '销售部', 'D1'",
        "'D3', 'O''Neil 组', 'D2'",
        "'D4', '财务部', 'D1'",
        "'D5', '分部', 'BM'",
        "'Q''1', '引号下级', 'O''Neil'",
        "'C1', '环一', 'C2'",
        "'C2', '环二', 'C1'",
    };
    for (const QString& values : rows)
        QVERIFY2(fixture.run(QStringLiteral("1"),
                     "insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values(" + values + ")"),
            qPrintable(fixture.lastError()));

    QTreeWidget tree;
    LoadTreeLevel(QStringLiteral("BM"), nullptr, &tree, QStringLiteral("JCGL_BMWH"),
        QStringLiteral("PARENTCODE"), QStringLiteral("BMMC"), QStringLiteral("BMCODE"),
        *frmDataModule->ADOQryComm);
    // Loading from BM with no parent item fills the top level. Children nest under their parents,
    // and the C1/C2 loop is never reached from BM.
    QCOMPARE(treeLines(tree), (QStringList { "总部", "  销售部", "    O'Neil 组", "  财务部", "分部" }));
    QVERIFY(tree.topLevelItem(0)->isExpanded() && tree.topLevelItem(0)->child(0)->isExpanded());
    // Each item keeps its code under Qt::UserRole.
    QCOMPARE(tree.topLevelItem(0)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("D2"));

    // A value with a quote is a value; a parent loop ends where it comes round.
    auto* root = new QTreeWidgetItem(&tree, { QStringLiteral("根") });
    LoadTreeLevel(QStringLiteral("O'Neil"), root, &tree, QStringLiteral("JCGL_BMWH"),
        QStringLiteral("PARENTCODE"), QStringLiteral("BMMC"), QStringLiteral("BMCODE"),
        *frmDataModule->ADOQryComm);
    LoadTreeLevel(QStringLiteral("C1"), root, &tree, QStringLiteral("JCGL_BMWH"),
        QStringLiteral("PARENTCODE"), QStringLiteral("BMMC"), QStringLiteral("BMCODE"),
        *frmDataModule->ADOQryComm);
    // mid(5) skips the five lines of the first load. The apostrophe parent finds its one child.
    // Loading from C1 adds C2 and then C1 under it, then stops instead of repeating.
    QCOMPARE(treeLines(tree).mid(5), (QStringList { "根", "  引号下级", "  环二", "    环一" }));
}

void TestCommFunc::restorePrintFormat()
{
    ClientFixture fixture;
    const QString folder = fixture.clientFolder();
    // report/ holds the delivered print formats and print/ the user's copies. Restoring copies
    // report/<name> over print/<name>, creating print/ when needed.
    QVERIFY(writeFile(folder + "report/sale.fr3", "delivered"));
    QVERIFY(writeFile(folder + "secret.txt", "keep"));

    QVERIFY(RestorePrintFormat(QStringLiteral("sale.fr3"))); // print/ is created
    QCOMPARE(readFile(folder + "print/sale.fr3"), QByteArray("delivered"));
    QVERIFY(writeFile(folder + "print/sale.fr3", "redesigned"));
    QVERIFY(RestorePrintFormat(QStringLiteral("sale.fr3")));
    QCOMPARE(readFile(folder + "print/sale.fr3"), QByteArray("delivered"));

    QVERIFY(writeFile(folder + "print/quote.fr3", "mine"));
    // Without a delivered copy the call returns false and the user's file stays as it was.
    QVERIFY(!RestorePrintFormat(QStringLiteral("quote.fr3"))); // no delivered copy
    QCOMPARE(readFile(folder + "print/quote.fr3"), QByteArray("mine"));
    // A name that leads out of report/ is refused even though the file it names exists, and so is
    // an empty name.
    QVERIFY(!RestorePrintFormat(QStringLiteral("../secret.txt")));
    QVERIFY(!RestorePrintFormat(QString()));
}

void TestCommFunc::openHelpPage()
{
    ClientFixture fixture;
    QVERIFY(OpenHelpPage());
    // Opening the page is recorded as an open-url entry holding a file URL, and the page it points
    // to must contain the expected texts.
    const Dialogs::Shown shown = Dialogs::lastShown();
    QCOMPARE(shown.kind, QStringLiteral("open-url"));
    const QString page = QUrl(shown.text).toLocalFile();
    const QString html = QString::fromUtf8(readFile(page));
    QVERIFY2(html.contains(QStringLiteral("Varnok客户关系管理软件")), qPrintable(page));
    QVERIFY(html.contains(QStringLiteral("帐套")));

    // The program folder's own page comes first.
    QVERIFY(writeFile(fixture.clientFolder() + "help/index.html", "<html>本地帮助</html>"));
    // Once the client folder has its own help/index.html, that page is chosen first.
    QCOMPARE(helpPagePath(), QFileInfo(fixture.clientFolder() + "help/index.html").absoluteFilePath());
}

void TestCommFunc::serverIniIgnoresLetterCase()
{
    ClientFixture fixture;
    // The ini spells one section as [SERVER] and [Server] and mixes the case of its keys. Lookups
    // match regardless of case. Only IP's presence is checked, because the test does not fix which
    // spelling wins.
    fixture.writeIni(QStringLiteral("[SERVER]\nComputer=zhangsan-pc\nip=192.168.1.5\nPORT=21100\n"
                                    "[Server]\nIP=10.0.0.9\n"));
    ServerIni ini(fixture.iniPath());
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer")), QStringLiteral("zhangsan-pc"));
    QVERIFY(!ini.value(QStringLiteral("server"), QStringLiteral("IP")).isEmpty());
    QCOMPARE(serverPort(ini), quint16(21100));

    // Every spelling goes, one is written; texts with commas and Chinese come back as typed.
    const QString password = QStringLiteral("密码,含 逗号;=\"引号\"");
    // Writing a key removes its other spellings, which the raw key count below confirms. The
    // password with commas, a semicolon, an equals sign, quotes and Chinese must read back
    // unchanged.
    ini.setValue(QStringLiteral("server"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("RememberPassword"), QStringLiteral("Password"), password);
    QVERIFY(ini.sync());
    const ServerIni again(fixture.iniPath());
    QCOMPARE(again.value(QStringLiteral("SERVER"), QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
    QCOMPARE(again.value(QStringLiteral("rememberpassword"), QStringLiteral("password")), password);
    // QSettings reads the raw file, where keys appear as section/key. A case-insensitive search
    // for /ip must find a single key.
    QCOMPARE(QSettings(fixture.iniPath(), QSettings::IniFormat)
                 .allKeys()
                 .filter(QStringLiteral("/ip"), Qt::CaseInsensitive)
                 .size(),
        1);

    // A port of 0, an out-of-range 70000, text and an empty value all fall back to
    // kDefaultServerPort.
    for (const char* bad : { "0", "70000", "abc", "" }) {
        fixture.writeIni(QStringLiteral("[server]\nport=") + QLatin1String(bad) + u'\n');
        QCOMPARE(serverPort(ServerIni(fixture.iniPath())), ServerIni::kDefaultServerPort);
    }
}

void TestCommFunc::serverHost_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("ip");
    // An IP of a single space counts as blank, so with no name either, the host becomes an address
    // of this computer.
    QTest::addColumn<QString>("expected"); // empty: an address of this computer
    QTest::newRow("both: the address wins") << "server-pc"
                                            << "192.168.1.5"
                                            << "192.168.1.5";
    QTest::newRow("only the name") << "server-pc"
                                   << ""
                                   << "server-pc";
    QTest::newRow("neither: this computer") << ""
                                            << " "
                                            << "";
}

void TestCommFunc::serverHost()
{
    QFETCH(QString, computer);
    QFETCH(QString, ip);
    QFETCH(QString, expected);
    const QString host = serverHostFor(computer, ip, QSysInfo::machineHostName());
    if (!expected.isEmpty()) {
        QCOMPARE(host, expected);
        return;
    }
    // With no fixed answer, the host must be an IPv4 address that is either loopback or one of
    // this machine's interface addresses.
    const QHostAddress address(host);
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY2(address.isLoopback() || QNetworkInterface::allAddresses().contains(address), qPrintable(host));
}

QTEST_MAIN(TestCommFunc)
#include "tst_commfunc.moc"
