// Where an installed program keeps its files, and the client's first-start copy
// of the delivered print templates.
#include "common/core/ProgramFolder.h"
#include "common/report/ReportFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qxd;

namespace {
// Sets an environment variable, or unsets it for an empty value.
void setEnvironment(const char* name, const QString& value)
{
    // An empty column in a data row therefore means the variable is absent for that row.
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}
} // namespace

class TestInstalledFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void folders_data();
    void folders();
    void deliveredTemplatesAreCopiedOnceAndNeverReplaced();
    void templateCopyFailureSaysWhy();

private:
    // Created once for the whole test case, it holds a build tree, an installed usr/bin and
    // usr/share/qxd/report side by side.
    QTemporaryDir m_dir;
    QString m_buildTree; // a program's folder in a build tree
    QString m_installedBin; // <prefix>/bin beside <prefix>/share/qxd
};

void TestInstalledFolders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_buildTree = m_dir.filePath(QStringLiteral("build/client/app"));
    m_installedBin = m_dir.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(m_buildTree));
    QVERIFY(QDir().mkpath(m_installedBin));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("usr/share/qxd/report"))));
    // The XDG variables point into the temporary folder. This is why the installed client and mfg
    // rows expect home/.local/share and home/.config paths under it.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("home/.config")).toUtf8());
}

void TestInstalledFolders::cleanup()
{
    // Rows set these variables for themselves, so they are unset after each one. A later row that
    // leaves them empty then sees them absent.
    qunsetenv("QXD_HOME");
    qunsetenv("STATE_DIRECTORY");
}

void TestInstalledFolders::folders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("home"); // QXD_HOME, relative to the temporary folder
    QTest::addColumn<QString>("stateDirectory"); // $STATE_DIRECTORY, likewise
    QTest::addColumn<QString>("program"); // expected, relative unless absolute
    QTest::addColumn<QString>("settings");

    // Enum values are stored as int so that they fit a plain data column.
    const int server = int(InstalledFolders::ServerState), client = int(InstalledFolders::UserData),
              mfg = int(InstalledFolders::MfgData), beside = int(InstalledFolders::Beside);
    QTest::newRow("build tree: beside the program")
        << client << false << QString() << QString() << "build/client/app/"
        << "build/client/app/";
    // Outside an installation, STATE_DIRECTORY is set but the server still keeps its files beside
    // the program.
    QTest::newRow("build tree server ignores STATE_DIRECTORY") << server << false << QString() << "state"
                                                               << "build/client/app/"
                                                               << "build/client/app/";
    QTest::newRow("installed tool: beside the program")
        << beside << true << QString() << QString() << "usr/bin/"
        << "usr/bin/";
    // The expected path is absolute, so inTemp leaves it as it is instead of placing it under the
    // temporary folder.
    QTest::newRow("installed server: /var/lib/qxd")
        << server << true << QString() << QString() << "/var/lib/qxd/"
        << "/var/lib/qxd/";
    // STATE_DIRECTORY becomes <temp>/var/lib/qxd, and both folders are that path with a trailing
    // slash.
    QTest::newRow("installed server under systemd") << server << true << QString() << "var/lib/qxd"
                                                    << "var/lib/qxd/"
                                                    << "var/lib/qxd/";
    QTest::newRow("installed client: XDG data, settings in XDG config")
        << client << true << QString() << QString() << "home/.local/share/qxd/"
        << "home/.config/qxd/";
    QTest::newRow("installed mfghost: its own XDG data folder")
        << mfg << true << QString() << QString() << "home/.local/share/qxd-mfg/"
        << "home/.local/share/qxd-mfg/";
    QTest::newRow("QXD_HOME wins over the installed folders")
        << client << true << "mine" << QString() << "mine/"
        << "mine/";
    // Both variables are set, and QXD_HOME's folder is the one chosen.
    QTest::newRow("QXD_HOME wins over systemd's folder") << server << true << "mine"
                                                         << "var/lib/qxd"
                                                         << "mine/"
                                                         << "mine/";
}

void TestInstalledFolders::folders()
{
    QFETCH(int, kind);
    QFETCH(bool, installed);
    QFETCH(QString, home);
    QFETCH(QString, stateDirectory);
    QFETCH(QString, program);
    QFETCH(QString, settings);
    // Empty stays empty, so setEnvironment unsets the variable. An absolute path is kept, and a
    // relative one is placed in the temporary folder.
    const auto inTemp = [this](const QString& path) {
        return path.isEmpty() || path.startsWith(u'/') ? path : m_dir.filePath(path);
    };
    setEnvironment("QXD_HOME", inTemp(home));
    setEnvironment("STATE_DIRECTORY", inTemp(stateDirectory));
    // Installed rows run from usr/bin, beside usr/share/qxd. The other rows run from the build
    // tree.
    const QString executableFolder = installed ? m_installedBin : m_buildTree;
    const auto folderKind = InstalledFolders(kind);
    QCOMPARE(programFolderFor(folderKind, executableFolder), inTemp(program));
    QCOMPARE(settingsFolderFor(folderKind, executableFolder), inTemp(settings));
    // A delivered folder is found exactly when the program runs from an installed bin folder.
    QCOMPARE(deliveredFolderFor(executableFolder).isEmpty(), !installed);
}

void TestInstalledFolders::deliveredTemplatesAreCopiedOnceAndNeverReplaced()
{
    // The trailing slash lets file names be appended directly.
    const QString delivered = m_dir.filePath(QStringLiteral("usr/share/qxd/report/"));
    QVERIFY(writeTestFile(delivered + QStringLiteral("KeHuYuYue.fr3"), "delivered 1"));
    QVERIFY(writeTestFile(delivered + QStringLiteral("TuiHuoQK.fr3"), "delivered 2"));
    // This delivered file is made read-only so the copy's permissions can be checked below.
    QFile::setPermissions(delivered + QStringLiteral("TuiHuoQK.fr3"), QFile::ReadOwner | QFile::ReadGroup);
    QTemporaryDir home;
    // The copies go to report/ under this QXD_HOME. cleanup unsets the variable after the test.
    qputenv("QXD_HOME", home.path().toUtf8());
    const QString report = home.filePath(QStringLiteral("report/"));

    QString error;
    // error is filled only on failure and is printed if the copy fails.
    QVERIFY2(copyDeliveredTemplates(delivered, error), qPrintable(error));
    QCOMPARE(readTestFile(report + QStringLiteral("KeHuYuYue.fr3")), QByteArray("delivered 1"));
    QCOMPARE(readTestFile(report + QStringLiteral("TuiHuoQK.fr3")), QByteArray("delivered 2"));
    // The user's copy of a read-only delivered file is the user's to edit.
    QVERIFY(QFileInfo(report + QStringLiteral("TuiHuoQK.fr3")).permissions() & QFileDevice::WriteOwner);

    // The user's edit survives an upgrade that delivers a new version and a new file.
    QVERIFY(writeTestFile(report + QStringLiteral("KeHuYuYue.fr3"), "edited"));
    QVERIFY(writeTestFile(delivered + QStringLiteral("KeHuYuYue.fr3"), "delivered 1, version 2"));
    QVERIFY(writeTestFile(delivered + QStringLiteral("customer_price.fr3"), "delivered 3"));
    // The second run keeps the user's edited copy of KeHuYuYue.fr3 and adds only
    // customer_price.fr3, which was missing.
    QVERIFY2(copyDeliveredTemplates(delivered, error), qPrintable(error));
    QCOMPARE(readTestFile(report + QStringLiteral("KeHuYuYue.fr3")), QByteArray("edited"));
    QCOMPARE(readTestFile(report + QStringLiteral("customer_price.fr3")), QByteArray("delivered 3"));
}

void TestInstalledFolders::templateCopyFailureSaysWhy()
{
    const QString delivered = m_dir.filePath(QStringLiteral("usr/share/qxd/report/"));
    QVERIFY(writeTestFile(delivered + QStringLiteral("KeHuYuYue.fr3"), "delivered"));
    QTemporaryDir home;
    // report/ cannot be made: a file holds its name.
    QVERIFY(writeTestFile(home.filePath(QStringLiteral("report")), "not a folder"));
    qputenv("QXD_HOME", home.path().toUtf8());
    QString error;
    QVERIFY(!copyDeliveredTemplates(delivered, error));
    // The error names the path that could not be made.
    QVERIFY2(error.contains(home.filePath(QStringLiteral("report"))), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestInstalledFolders)
#include "tst_installed_folders.moc"
