// REGSERVER / UNREGSERVER: the switches, and the systemd units they write and remove.
#include "server/window/ServerRegistration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qxd;

// Tests ServerRegistration: actionOf turns command-line arguments into None, Register or
// Unregister; registerUnits writes a socket unit and a service unit into a folder, and
// unregisterUnits deletes them; serviceText renders the service unit. The switches rows check the
// argument forms, and the last two tests check file contents and quoting.
class TestServerRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switches_data();
    void switches();
    void unitsAreWrittenAndRemoved();
    void valuesStayLiteralInUnits();
};

void TestServerRegistration::switches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    // Actions are compared as int because the data column is declared int.
    const int none = int(ServerRegistration::Action::None), reg = int(ServerRegistration::Action::Register),
              unreg = int(ServerRegistration::Action::Unregister);
    QTest::newRow("none") << QStringList() << none;
    QTest::newRow("slash") << QStringList { QStringLiteral("/REGSERVER") } << reg;
    QTest::newRow("dash, lower case") << QStringList { QStringLiteral("-regserver") } << reg;
    // Case does not matter, and a folder after the switch does not change the action.
    QTest::newRow("mixed case, folder")
        << QStringList { QStringLiteral("/UnRegServer"), QStringLiteral("/tmp") } << unreg;
    // Without a slash or dash the word is not taken as a switch.
    QTest::newRow("no prefix") << QStringList { QStringLiteral("REGSERVER") } << none;
    QTest::newRow("other switch") << QStringList { QStringLiteral("-embedding") } << none;
}

void TestServerRegistration::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QCOMPARE(int(ServerRegistration::actionOf(arguments)), action);
}

void TestServerRegistration::unitsAreWrittenAndRemoved()
{
    QTemporaryDir dir;
    const QString units = dir.filePath(QStringLiteral("units"));
    // The units folder does not exist yet, so registerUnits must create it to pass.
    ServerRegistration registration(
        units, QStringLiteral("/opt/qxd/QXD_ZIDE_Ser"), QStringLiteral("/srv/qxd/"), 2110);
    QString report;
    QVERIFY2(registration.registerUnits(&report), qPrintable(report));
    QFile socket(QDir(units).filePath(QString::fromLatin1(ServerRegistration::kSocketFile)));
    QFile service(QDir(units).filePath(QString::fromLatin1(ServerRegistration::kServiceFile)));
    QVERIFY(socket.open(QIODevice::ReadOnly) && service.open(QIODevice::ReadOnly));
    // The port becomes the socket's ListenStream line.
    QVERIFY(socket.readAll().contains("ListenStream=2110\n"));
    const QByteArray serviceText = service.readAll();
    QVERIFY(serviceText.contains("ExecStart=\"/opt/qxd/QXD_ZIDE_Ser\"\n"));
    QVERIFY(serviceText.contains("Environment=\"QXD_HOME=/srv/qxd/\"\n"));
    socket.close();
    service.close();

    QVERIFY2(registration.unregisterUnits(&report), qPrintable(report));
    // exists() checks by path, so the files must be gone from disk.
    QVERIFY(!socket.exists() && !service.exists());
    // Removing what is not there is no error.
    QVERIFY2(registration.unregisterUnits(&report), qPrintable(report));
}

void TestServerRegistration::valuesStayLiteralInUnits()
{
    const ServerRegistration registration(
        QStringLiteral("/x"), QStringLiteral("/a b/QXD_ZIDE_Ser"), QStringLiteral("/d \"q\" 100%\\n/"), 211);
    const QString text = registration.serviceText();
    QVERIFY2(text.contains(QStringLiteral("ExecStart=\"/a b/QXD_ZIDE_Ser\"\n")), qPrintable(text));
    // The value /d "q" 100%\n/ must come out as /d \"q\" 100%%\\n/: each quote gets a backslash, %
    // is doubled and the backslash is doubled.
    QVERIFY2(text.contains(QStringLiteral("Environment=\"QXD_HOME=/d \\\"q\\\" 100%%\\\\n/\"\n")),
        qPrintable(text));
}

QTEST_GUILESS_MAIN(TestServerRegistration)
#include "tst_server_registration.moc"
