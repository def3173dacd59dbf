// What the server reads at its start: the port from ServerIP.ini, the base
// database check, and a log database that may be missing.
#include "server/core/ServerSettings.h"
#include "server/core/ServerState.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestServerStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portFromIni_data();
    void portFromIni();
    void missingDatabasesAreReported();
};

void TestServerStartup::portFromIni_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file at all
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("warned"); // a value that is there but is no port
    QTest::newRow("no file") << QByteArray() << 211 << false;
    QTest::newRow("names in other case") << QByteArray("[Server]\nPort=2000\n") << 2000 << false;
    QTest::newRow("other section") << QByteArray("[user]\nport=2000\n") << 211 << false;
    QTest::newRow("not a number") << QByteArray("[server]\nport=abc\n") << 211 << true;
}

void TestServerStartup::portFromIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, port);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    if (!ini.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("ServerIP.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    QString warning;
    QCOMPARE(int(qxd::serverPortFromIni(dir.path(), &warning)), port);
    QCOMPARE(!warning.isEmpty(), warned);
}

void TestServerStartup::missingDatabasesAreReported()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!qxd::checkBaseDatabase(dir.path(), &error));
    QVERIFY2(error.contains(QStringLiteral("qxd_jxc0.db")), qPrintable(error));

    qxd::ServerState state(dir.path());
    QVERIFY(!state.openLogDatabase(&error));
    qint64 affected = 0;
    QVERIFY(!state.logExecute(QStringLiteral("insert into LogFile(Remark) values('x')"), &affected, &error));
    QVERIFY2(error.contains(QStringLiteral("LogFile.db")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestServerStartup)
#include "tst_server_startup.moc"
