// A new installation: the delivered databases, and never overwriting one.
#include "common/core/Password.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PasswordHash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestInitDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsTheDeliveredDatabases();
    void refusesAnExistingInstallation();
    void passwordScrambling();

private:
    // The three strings feed both tests: the first comes back as the ZT name in the base database,
    // the second as the user name in account set 1, and the third is the password that user must
    // verify with.
    static qxd::InstallationOptions options();
};

qxd::InstallationOptions TestInitDb::options()
{
    return { QStringLiteral("默认帐套"), QStringLiteral("admin"), QStringLiteral("530726") };
}

void TestInitDb::createsTheDeliveredDatabases()
{
    // Each test gets its own empty temporary folder, so a first createInstallation there always
    // meets no earlier installation.
    QTemporaryDir dir;
    QString error;
    QVERIFY2(qxd::createInstallation(dir.path(), options(), &error), qPrintable(error));
    const QString data = dir.filePath(QStringLiteral("data"));
    // Masking with the group and other read bits must leave nothing set, so only the owner can
    // read the data folder.
    QCOMPARE(QFile::permissions(data) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // After a new installation the file named by freshMarkerPath must exist next to the databases.
    QVERIFY(QFile::exists(qxd::freshMarkerPath(dir.path())));

    qxd::JetDatabase base;
    QVERIFY(base.open(data + QStringLiteral("/qxd_jxc0.db")));
    qxd::RowSet rows;
    QVERIFY(base.query(QStringLiteral("select ZTBH, ZTMC from ZT"), rows));
    QCOMPARE(rows.rows.size(), 1);
    // The base holds exactly one account set, numbered 1, and its number comes back as a 64-bit
    // integer.
    QCOMPARE(rows.rows[0][0], QVariant(qint64(1)));
    QCOMPARE(rows.rows[0][1].toString(), QStringLiteral("默认帐套"));

    // Account set 1 is a copy of the base: the first user logs in with 530726,
    // stored only as a salted hash.
    qxd::JetDatabase set1;
    QVERIFY(set1.open(data + QStringLiteral("/qxd_jxc1.db")));
    QVERIFY(set1.query(QStringLiteral("select YHMM FROM YH where YHMC='admin'"), rows));
    QCOMPARE(rows.rows.size(), 1);
    const QString stored = rows.rows[0][0].toString();
    // The stored value must be in hash form and must not contain the plain password text anywhere.
    QVERIFY(qxd::password::isHash(stored));
    QVERIFY(!stored.contains(QLatin1String("530726")));
    QCOMPARE(qxd::password::verify(stored, QStringLiteral("530726")), qxd::password::Match::Yes);
    // A password that differs only in its last digit must give No, so verify does not accept any
    // input.
    QCOMPARE(qxd::password::verify(stored, QStringLiteral("530727")), qxd::password::Match::No);

    qxd::JetDatabase log;
    QVERIFY(log.open(data + QStringLiteral("/LogFile.db")));
    // NO is not given, so the value 1 read back shows the log table numbers its own rows, starting
    // at 1.
    QVERIFY(log.execute(QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, "
                                       "Remark)values('2024-01-05 10:00:00','系统功能',"
                                       "'admin','登陆系统','pc1','帐套名：1.默认帐套')")));
    QVERIFY(log.query(QStringLiteral("select NO, Time_CZ from LogFile order by NO desc"), rows));
    QCOMPARE(rows.rows[0][0], QVariant(qint64(1)));
    // Time_CZ is reported with FieldType::Date in the result columns, not as plain text.
    QCOMPARE(rows.columns[1].type, qxd::FieldType::Date);
}

void TestInitDb::refusesAnExistingInstallation()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(qxd::createInstallation(dir.path(), options(), &error));
    const QString base = dir.filePath(QStringLiteral("data/qxd_jxc0.db"));
    // Hashes the bytes of the base database with SHA-256, so a second run that rewrote the file
    // would show up as a different digest.
    const auto digest = [&] {
        QFile f(base);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // The file list is kept too, so a refused run that added or removed a file in data is caught.
    const QStringList filesBefore = QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files);
    QVERIFY(!qxd::createInstallation(dir.path(), options(), &error));
    // The refusal must be explained through the error text, which is checked for a fixed phrase.
    QVERIFY(error.contains(QStringLiteral("已经存在")));
    QCOMPARE(digest(), before);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), filesBefore);

    // Only the log database left over is enough to refuse, and nothing is created.
    QTemporaryDir other;
    // An empty LogFile.db is made by opening it for writing and closing it; only its presence
    // matters.
    QDir().mkpath(other.filePath(QStringLiteral("data")));
    QFile stray(other.filePath(QStringLiteral("data/LogFile.db")));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    QVERIFY(!qxd::createInstallation(other.path(), options(), &error));
    // The refusal comes before anything is written: the base database must not appear.
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("data/qxd_jxc0.db"))));
}

void TestInitDb::passwordScrambling()
{
    const QString plain = QStringLiteral("530726密码\U0001F600");
    const QString scrambled = qxd::encodePassword(plain);
    // Counting UCS-4 code points means each character must scramble to exactly one, including the
    // emoji that UTF-16 stores as two units.
    QCOMPARE(scrambled.toUcs4().size(), plain.toUcs4().size());
    QVERIFY(scrambled != plain);
    // A fixed expected output pins the scrambling of a digits-only text, so any change to the
    // scheme fails here.
    QCOMPARE(qxd::encodePassword(QStringLiteral("530726")), QStringLiteral(":85<7;"));
    QVERIFY(!scrambled.toUtf8().contains('?'));
}

QTEST_GUILESS_MAIN(TestInitDb)
#include "tst_initdb.moc"
