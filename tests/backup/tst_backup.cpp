// The backup tools on real installations, on SQLite files and on PostgreSQL:
// a backup taken while a writer commits restores whole transactions only;
// damaged archives fail the check and restore nothing; a restore refuses
// existing data unless forced; rows and documents come back as they were; a
// cancelled backup or restore leaves nothing behind.
#include "common/core/SingleInstance.h"
#include "server/backup/BackupManifest.h"
#include "server/backup/DatabaseSnapshot.h"
#include "server/backup/InstallationBackup.h"
#include "server/backup/InstallationRestore.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PgEngine.h"
#include "tests/support/TestBackend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <zip.h>

#include <atomic>
#include <thread>

using namespace qxd;

namespace {

struct ToolRun {
    // Stays -1 when the process did not exit normally, for example after a crash. errors holds
    // whatever it wrote to stderr.
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 120 seconds. stderr is read only after the wait.
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardError()) };
}

QByteArray randomBytes(int size)
{
    // The content is random, so compression cannot shrink it and its bytes appear unchanged inside
    // the archive. The damage test relies on this to find them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Creates any missing parent folders first. The result is true only if every byte was written.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields the marker <missing>. So a missing document compares
    // unequal even to the empty document, whose expected bytes are "".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program folder without databases yet: on PostgreSQL, its settings name
// the test cluster and a database prefix of its own.
bool prepareFolder(const QString& folder)
{
    QString prefix;
    QString error;
    // The prefix and error text are not used. Only success matters to the callers.
    return QDir().mkpath(folder) && test::prepareInstallationFolder(folder, &prefix, &error);
}

bool makeInstallation(const QString& folder, const QString& accountSetName)
{
    // An account set with the given name and an administrator login. The documents folder QXDFile
    // is created after the installation.
    InstallationOptions options { accountSetName, QStringLiteral("admin"), QStringLiteral("530726") };
    QString error;
    return prepareFolder(folder) && createInstallation(folder, options, &error)
        && QDir().mkpath(folder + QStringLiteral("/QXDFile"));
}

// Adds lines to the settings file, after the database settings a folder on PostgreSQL has.
QByteArray appendSettings(const QString& folder, const QByteArray& lines)
{
    const QString path = folder + QStringLiteral("/ServerIP.ini");
    QFile file(path);
    // A missing settings file starts as empty text. The result is the whole new content, which
    // callers keep to compare with later, or empty if the write failed.
    QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    text += lines;
    return writeFile(path, text) ? text : QByteArray();
}

// The rows of a statement, each row's values joined by '|'.
QStringList rowsOf(const QString& database, const QString& sql)
{
    JetDatabase db;
    RowSet result;
    // A failure comes back as a single row starting with <error>. A comparison against expected
    // rows then fails and shows the database's message.
    if (!db.open(database) || !db.query(sql, result))
        return { QStringLiteral("<error> ") + db.errorString() };
    QStringList rows;
    for (const Row& row : std::as_const(result.rows)) {
        QStringList values;
        for (const QVariant& value : row)
            values << valueText(value);
        rows << values.join(u'|');
    }
    return rows;
}

// The first column of the first row, as text.
QString valueOf(const QString& database, const QString& sql)
{
    // With no rows, value(0) is an empty string. Otherwise the text before the first '|' is taken,
    // so only the first column counts.
    return rowsOf(database, sql).value(0).section(u'|', 0, 0);
}

bool execute(const QString& database, const QString& sql)
{
    JetDatabase db;
    return db.open(database) && db.execute(sql);
}

// Every database whose name starts with the folder's prefix, also a restore's
// temporary ones; none on SQLite.
QStringList serverDatabases(const QString& folder)
{
    const DatabaseBackend backend = databaseBackend(folder);
    QList<QPair<QString, qint64>> found;
    QString error;
    // On SQLite the list is always empty, so comparisons with an empty list hold trivially there.
    if (!backend.postgres)
        return {};
    // Connects through the path of database jxc0 and lists names matching ^prefix_. On failure,
    // the error text is the only entry returned.
    if (!PgEngine::listDatabases(postgresDatabasePath(backend, QStringLiteral("jxc0")),
            QStringLiteral("^") + backend.prefix + u'_', &found, &error))
        return { error };
    QStringList names;
    for (const auto& [name, bytes] : found)
        names << name.mid(backend.prefix.size() + 1);
    return names;
}

// The archive's entry of account set 1's database.
QString accountSetEntry()
{
    return test::onPostgres() ? QStringLiteral("postgresql/jxc1.dump") : QStringLiteral("data/qxd_jxc1.db");
}

// Both statements order their rows, so lists from two databases compare row by row.
const QString kCustomers = QStringLiteral("select N_ID, N_KH_NAME, D_R_DATE from T_KH_INFO order by N_ID");
const QString kDocuments = QStringLiteral("select N_NUM, N_ID, N_PATH, N_NAME from T_FILE order by N_NUM");

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are included and names are sorted. A leftover such as .upload-1.part or a
    // temporary file therefore shows up in the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Replaces (or with an empty name removes) entries of an archive in place.
bool rewriteEntries(const QString& archive, const QList<std::pair<QString, QByteArray>>& entries)
{
    // Entries whose bytes are a null QByteArray are deleted. An empty but non-null array, such as
    // "", writes an empty entry. Changes reach the file only in zip_close.
    int code = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), 0, &code);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), 0);
        if (bytes.isNull()) {
            // Deleting a name the archive does not hold makes the result false. Once ok is false,
            // the short-circuit skips every later delete and add.
            ok = ok && index >= 0 && zip_delete(zip, index) == 0;
            continue;
        }
        // At least one byte is allocated, so even empty content gets a buffer. With the last
        // argument 1, libzip frees the copy once the source is done with it.
        auto* copy = static_cast<char*>(malloc(size_t(std::max<qsizetype>(bytes.size(), 1))));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(zip, copy, zip_uint64_t(bytes.size()), 1);
        ok = ok
            && zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    }
    return zip_close(zip) == 0 && ok;
}

QByteArray entryBytes(const QString& archive, const QString& name)
{
    int code = 0;
    // An archive that won't open, or a missing entry, gives an empty array.
    zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &code);
    zip_stat_t stat;
    QByteArray bytes;
    if (zip && zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0) {
        bytes.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen(zip, name.toUtf8().constData(), 0);
        // The whole entry is read, uncompressed, in one call of stat.size bytes.
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
    }
    if (zip)
        zip_discard(zip);
    return bytes;
}

} // namespace

// initTestCase builds installation A and its archive once. Tests that damage the archive or
// restore over a folder work on copies or on folders of their own, so m_home and m_archive stay as
// built.
class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void backupUnderWriterRestoresWholeTransactions();
    void documentsComeBackByteForByte();
    void damagedArchiveFailsAndRestoresNothing_data();
    void damagedArchiveFailsAndRestoresNothing();
    void restoreRefusesExistingDataUnlessForced();
    void restoreRefusesTheOtherBackend();
    void cancelledBackupLeavesNothing_data();
    void cancelledBackupLeavesNothing();
    void cancelledRestoreChangesNothing();
    void passwordsStayOffTheCommandLine();

private:
    QTemporaryDir m_dir;
    QString m_home; // installation "A" with documents and settings
    QString m_archive; // its backup
    // Maps a path relative to the installation folder to the exact bytes a restore must bring
    // back, including the settings file.
    QMap<QString, QByteArray> m_documents;
};

void TestBackup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_home = m_dir.filePath(QStringLiteral("a"));
    QVERIFY(makeInstallation(m_home, QStringLiteral("帐套A")));
    // A customer, and a document of the store with its row; quotes and Chinese stay as typed.
    const QString books = accountSetPath(m_home, QStringLiteral("1"));
    // The doubled quote stores a single apostrophe, so the restored name must keep a quote next to
    // Chinese text.
    QVERIFY(execute(books,
        QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH001', '张三''s 公司', "
                       "'2024-03-05')")));
    QVERIFY(execute(books,
        QStringLiteral("insert into T_FILE(N_ID, N_PATH, N_NAME) values('WD001', '旧合同.doc', '旧合同')")));
    QVERIFY(execute(books,
        QStringLiteral("insert into T_FILE(N_ID, N_PATH, N_NAME) values('WD002', '合同 2024.pdf', '合同')")));
    QVERIFY(
        execute(books, QStringLiteral("delete from T_FILE where N_ID = 'WD001'"))); // a gap in the numbers
    // Three documents: 300000 random bytes, 5000 random bytes, and an empty file. The large one is
    // what the damage test searches for in the archive.
    m_documents = { { QStringLiteral("QXDFile/scan.bin"), randomBytes(300000) },
        { QStringLiteral("QXDFile/合同 2024.pdf"), randomBytes(5000) },
        { QStringLiteral("QXDFile/空.txt"), "" } };
    // A partly uploaded file is left in QXDFile but not in m_documents. The restore tests count
    // three documents, so it does not come back.
    QVERIFY(writeFile(m_home + QStringLiteral("/QXDFile/.upload-1.part"), "unfinished upload"));
    for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it)
        QVERIFY(writeFile(m_home + u'/' + it.key(), it.value()));
    // The settings file, with a port line appended, is expected back unchanged where the folder
    // has no settings of its own.
    m_documents.insert(QStringLiteral("ServerIP.ini"), appendSettings(m_home, "[server]\nport=21100\n"));
    m_archive = m_dir.filePath(QStringLiteral("a.zip"));
    // The backup runs as a separate program, the same way an installation would run it.
    const ToolRun backup = runTool(QStringLiteral(QXD_BACKUP_EXE), { m_home, m_archive });
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.errors));
}

void TestBackup::backupUnderWriterRestoresWholeTransactions()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(makeInstallation(home, QStringLiteral("写入中")));
    const QString database = accountSetPath(home, QStringLiteral("1"));
    {
        // Enough pages that the copy takes many steps.
        JetDatabase setup;
        QVERIFY(setup.open(database));
        // 2000 rows of about 400 bytes each come to roughly 800 KB. The PostgreSQL rows are 12 md5
        // texts of 32 characters, 384 bytes in all.
        const QString padding = test::onPostgres()
            ? QStringLiteral("CREATE TABLE PADDING(BYTES TEXT);"
                             " INSERT INTO PADDING SELECT repeat(md5(cast(random() as text)), 12)"
                             " FROM generate_series(1, 2000);")
            : QStringLiteral("CREATE TABLE PADDING(BYTES BLOB);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                             " INSERT INTO PADDING SELECT randomblob(400) FROM n;");
        QVERIFY2(setup.executeScript(
                     QStringLiteral("CREATE TABLE PAIRS(PAIR_NO INTEGER, SIDE INTEGER);") + padding),
            qPrintable(setup.errorString()));
    }
    // Each transaction inserts both sides of one pair.
    std::atomic<bool> stop = false;
    std::atomic<int> commits = 0;
    QString writerError;
    // Both rows of a pair go in one transaction. A copy that caught a transaction half-done would
    // show a PAIR_NO with one side only.
    std::thread writer([&] {
        JetDatabase db;
        if (!db.open(database)) {
            writerError = db.errorString();
            return;
        }
        for (int pair = 1; !stop; ++pair) {
            const QString insert = QStringLiteral("insert into PAIRS(PAIR_NO, SIDE) values (%1, %2)");
            if (!db.beginTrans() || !db.execute(insert.arg(pair).arg(1))
                || !db.execute(insert.arg(pair).arg(2)) || !db.commitTrans()) {
                writerError = db.errorString();
                return;
            }
            ++commits;
        }
    });
    // Waits until more than five pairs are committed, or the writer has failed, so the backup
    // starts under load.
    QTRY_VERIFY(commits > 5 || !writerError.isEmpty());
    const int commitsBefore = commits;
    const QString archive = dir.filePath(QStringLiteral("busy.zip"));
    QString error;
    // Small steps with a pause between them: the writer commits while the copy runs.
    const bool written = writeBackup(
        home, archive,
        [](double, const QString&) {
            QThread::msleep(1);
            return true;
        },
        &error, nullptr, 4);
    // Counted before the writer is stopped, so only commits made while writeBackup ran are
    // included.
    const int commitsDuring = commits - commitsBefore;
    stop = true;
    writer.join();
    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY2(written, qPrintable(error));
    QVERIFY2(commitsDuring > 0, "the writer was blocked while the backup ran");

    const QString restored = dir.filePath(QStringLiteral("restored"));
    QVERIFY(prepareFolder(restored));
    const ToolRun restore = runTool(QStringLiteral(QXD_RESTORE_EXE), { archive, restored });
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.errors));
    const QString copy = accountSetPath(restored, QStringLiteral("1"));
    // The structural check applies only to the SQLite file.
    if (!test::onPostgres())
        QCOMPARE(databaseProblems(copy), QStringList());
    // Every pair committed before the backup started must be present.
    const int pairs = valueOf(copy, QStringLiteral("select count(distinct PAIR_NO) from PAIRS")).toInt();
    QVERIFY(pairs >= commitsBefore);
    // Twice as many rows as distinct pairs means no half transaction. A maximum PAIR_NO equal to
    // the count means no gaps. With 40 pairs: 80 rows, maximum 40, so exactly commits 1 to 40.
    QCOMPARE(valueOf(copy, QStringLiteral("select count(*) from PAIRS")).toInt(), 2 * pairs);
    QCOMPARE(valueOf(copy, QStringLiteral("select max(PAIR_NO) from PAIRS")).toInt(), pairs);
}

void TestBackup::documentsComeBackByteForByte()
{
    // The unchanged archive must pass the check before it is restored.
    const ToolRun verify = runTool(QStringLiteral(QXD_BACKUP_EXE), { QStringLiteral("--verify"), m_archive });
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.errors));

    QTemporaryDir dir;
    // Missing folders are made; on PostgreSQL the new folder's settings name a new prefix.
    const QString restored = dir.filePath(QStringLiteral("new/home"));
    // On SQLite the folder does not exist yet, and the restore must create new and new/home.
    if (test::onPostgres())
        QVERIFY(prepareFolder(restored));
    // Read before the restore. On PostgreSQL these are the settings made by prepareFolder, which
    // the restore must keep. On SQLite the value is unused.
    const QByteArray restoredSettings = readFile(restored + QStringLiteral("/ServerIP.ini"));
    const ToolRun restore = runTool(QStringLiteral(QXD_RESTORE_EXE), { m_archive, restored });
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.errors));
    for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it)
        if (!(test::onPostgres() && it.key() == QLatin1String("ServerIP.ini"))) // the folder keeps its own
            QVERIFY2(readFile(restored + u'/' + it.key()) == it.value(), qPrintable(it.key()));
    if (test::onPostgres())
        QCOMPARE(readFile(restored + QStringLiteral("/ServerIP.ini")), restoredSettings);
    // Only the three documents are in QXDFile. The partial upload was not carried over.
    QCOMPARE(entriesOf(restored + QStringLiteral("/QXDFile")).size(), 3);
    QCOMPARE(valueOf(accountSetPath(restored, QStringLiteral("0")), QStringLiteral("select ZTMC from ZT")),
        QStringLiteral("帐套A"));
    // The parent folder holds nothing but home, so the restore left no temporary folder behind.
    QCOMPARE(entriesOf(dir.filePath(QStringLiteral("new"))), QStringList { QStringLiteral("home") });

    // The rows as they were; a new document continues the numbers after the highest one.
    const QString books = accountSetPath(restored, QStringLiteral("1"));
    const QString original = accountSetPath(m_home, QStringLiteral("1"));
    QCOMPARE(rowsOf(books, kCustomers), rowsOf(original, kCustomers));
    QCOMPARE(rowsOf(books, kDocuments), rowsOf(original, kDocuments));
    QCOMPARE(rowsOf(books, kCustomers).size(), 1);
    QVERIFY(execute(books, QStringLiteral("insert into T_FILE(N_ID, N_NAME) values('WD003', '新文档')")));
    // The highest remaining N_NUM is 2, so the new row gets 3. It does not reuse the freed 1.
    QCOMPARE(valueOf(books, QStringLiteral("select N_NUM from T_FILE where N_ID = 'WD003'")).toInt(), 3);
    // Exactly the three databases under the new folder's prefix, with none of the restore's
    // temporary ones left.
    if (test::onPostgres())
        QCOMPARE(serverDatabases(restored),
            QStringList({ QStringLiteral("jxc0"), QStringLiteral("jxc1"), QStringLiteral("logfile") }));
}

void TestBackup::damagedArchiveFailsAndRestoresNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reported");
    // Each row names a kind of damage and a text that both the check and the restore must report.
    QTest::newRow("bytes flipped in a document") << "flip"
                                                 << "QXDFile/scan.bin";
    QTest::newRow("manifest missing") << "no-manifest"
                                      << "没有清单";
    QTest::newRow("document replaced") << "replace"
                                       << "QXDFile/空.txt 的校验和与清单不符";
    QTest::newRow("entry outside the folder") << "escape"
                                              << "../escaped.txt";
    QTest::newRow("database damaged, sums redone")
        << "database" << accountSetEntry() + QStringLiteral(" 未通过完整性检查");
}

void TestBackup::damagedArchiveFailsAndRestoresNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("damaged.zip"));
    QVERIFY(QFile::copy(m_archive, archive));
    if (damage == QLatin1String("flip")) {
        // The random document is stored as it is: its bytes are found in the archive.
        QByteArray bytes = readFile(archive);
        // 64 bytes from the middle of scan.bin are searched for. The match is past the archive's
        // first byte, so at is greater than 0.
        const qsizetype at
            = bytes.indexOf(m_documents.value(QStringLiteral("QXDFile/scan.bin")).mid(150000, 64));
        QVERIFY(at > 0);
        // Flips bits of one byte ten bytes into the match, so the stored checksum of scan.bin no
        // longer fits.
        bytes[at + 10] = char(bytes[at + 10] ^ 0x5a);
        QVERIFY(writeFile(archive, bytes));
    } else if (damage == QLatin1String("no-manifest")) {
        // A null array removes the manifest entry.
        QVERIFY(rewriteEntries(archive, { { backupEntry::manifest, QByteArray() } }));
    } else if (damage == QLatin1String("replace")) {
        // The empty document now holds text, so its checksum no longer matches the manifest.
        QVERIFY(rewriteEntries(archive, { { QStringLiteral("QXDFile/空.txt"), "changed" } }));
    } else if (damage == QLatin1String("escape")) {
        // Adds an entry whose name leads outside the restore folder.
        QVERIFY(rewriteEntries(archive, { { QStringLiteral("../escaped.txt"), "outside" } }));
    } else {
        const QString name = accountSetEntry();
        QByteArray database = entryBytes(archive, name);
        // In this branch the manifest's checksum is redone below, so only the database's own
        // integrity check can catch the damage.
        if (test::onPostgres()) {
            // Cut short: its table of contents at the start still reads.
            QVERIFY(database.size() > 10000);
            // Keeps the first two thirds of the dump.
            database.truncate(database.size() * 2 / 3);
        } else {
            // Every page after the first loses its header: SQLite still opens the file.
            const int pageSize = (uchar(database[16]) << 8) | uchar(database[17]);
            QVERIFY(pageSize >= 512 && database.size() > 4 * pageSize);
            // The first 8 bytes of every page from the second on are set to 0xff. The header page
            // stays intact.
            for (qsizetype page = pageSize; page < database.size(); page += pageSize)
                database.replace(page, 8, QByteArray(8, char(0xff)));
        }
        const QByteArray oldSum
            = QCryptographicHash::hash(entryBytes(archive, name), QCryptographicHash::Sha256).toHex();
        const QByteArray newSum = QCryptographicHash::hash(database, QCryptographicHash::Sha256).toHex();
        QByteArray manifest = entryBytes(archive, backupEntry::manifest);
        // The hex SHA-256 of the original entry is swapped for that of the damaged one. This takes
        // effect only if the manifest spells the sum the way toHex does.
        manifest.replace(oldSum, newSum);
        QVERIFY(rewriteEntries(archive, { { name, database }, { backupEntry::manifest, manifest } }));
    }

    const ToolRun verify = runTool(QStringLiteral(QXD_BACKUP_EXE), { QStringLiteral("--verify"), archive });
    // Exit code 1 for a failed check, with the offending entry or reason named on stderr.
    QCOMPARE(verify.exitCode, 1);
    QVERIFY2(verify.errors.contains(reported), qPrintable(verify.errors));

    const QString home = dir.filePath(QStringLiteral("home"));
    // On PostgreSQL the folder needs settings first, so the restore has a server and prefix to
    // use.
    if (test::onPostgres())
        QVERIFY(prepareFolder(home));
    // Taken after the archive copy and, on PostgreSQL, the prepared folder, so any later change to
    // the folder's entries is the restore's.
    const QStringList before = entriesOf(dir.path());
    const ToolRun restore = runTool(QStringLiteral(QXD_RESTORE_EXE), { archive, home });
    QCOMPARE(restore.exitCode, 1);
    QVERIFY2(restore.errors.contains(reported), qPrintable(restore.errors));
    QCOMPARE(entriesOf(dir.path()), before); // no folder, no leftovers, nothing outside
    QCOMPARE(serverDatabases(home), QStringList()); // and no database on the server
}

void TestBackup::restoreRefusesExistingDataUnlessForced()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("b"));
    QVERIFY(makeInstallation(home, QStringLiteral("帐套B")));
    QVERIFY(writeFile(home + QStringLiteral("/QXDFile/only-in-b.txt"), "b"));
    // The folder's own settings, with a different port, are what the forced restore must keep.
    const QByteArray settings = appendSettings(home, "[server]\nport=21200\n");
    QVERIFY(!settings.isEmpty());
    const QString base = accountSetPath(home, QStringLiteral("0"));
    const QStringList restoreArgs = { QStringLiteral("--force"), m_archive, home };
    {
        // Holds the server's single-instance lock for this folder, which the restore treats as a
        // running server. Even --force is refused until the block ends and the lock is released.
        SingleInstance runningServer(serverMutexName(), home);
        QVERIFY(runningServer.acquire());
        const ToolRun refused = runTool(QStringLiteral(QXD_RESTORE_EXE), restoreArgs);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.errors.contains(QStringLiteral("服务器正在")), qPrintable(refused.errors));
    }
    // Without --force, existing data is refused, and the message names the option that would allow
    // it.
    const ToolRun refused = runTool(QStringLiteral(QXD_RESTORE_EXE), { m_archive, home });
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.errors.contains(QStringLiteral("--force")), qPrintable(refused.errors));
    QCOMPARE(valueOf(base, QStringLiteral("select ZTMC from ZT")), QStringLiteral("帐套B"));

    const ToolRun forced = runTool(QStringLiteral(QXD_RESTORE_EXE), restoreArgs);
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.errors));
    // After the forced restore, the account set is A's. QXDFile holds A's three documents, and
    // only-in-b.txt is gone.
    QCOMPARE(valueOf(base, QStringLiteral("select ZTMC from ZT")), QStringLiteral("帐套A"));
    QCOMPARE(entriesOf(home + QStringLiteral("/QXDFile")),
        QStringList(
            { QStringLiteral("scan.bin"), QStringLiteral("合同 2024.pdf"), QStringLiteral("空.txt") }));
    // The settings file is still B's, including its port, not the archive's.
    QCOMPARE(readFile(home + QStringLiteral("/ServerIP.ini")), settings);
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("b") }); // the old data is gone
    if (test::onPostgres()) // so are the old databases, and the restore's temporary ones
        QCOMPARE(serverDatabases(home),
            QStringList({ QStringLiteral("jxc0"), QStringLiteral("jxc1"), QStringLiteral("logfile") }));
}

void TestBackup::restoreRefusesTheOtherBackend()
{
    if (!test::onPostgres())
        QSKIP("the folder needs a PostgreSQL server to name");
    // A folder whose settings keep it on SQLite: the PostgreSQL backup has no place there.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("sqlite"));
    // Settings with only a port line and no database settings leave the folder on SQLite.
    QVERIFY(writeFile(home + QStringLiteral("/ServerIP.ini"), "[server]\nport=21300\n"));
    QStringList problems;
    // Called directly, without --force and with no progress callback. The reason ends up in
    // problems instead of on stderr.
    QVERIFY(!restoreBackup(m_archive, home, false, {}, &problems));
    QVERIFY2(problems.join(u'\n').contains(QStringLiteral("备份中的数据库在 PostgreSQL 上")),
        qPrintable(problems.join(u'\n')));
    // Nothing was written beside the settings file.
    QCOMPARE(entriesOf(home), QStringList { QStringLiteral("ServerIP.ini") });
}

void TestBackup::cancelledBackupLeavesNothing_data()
{
    QTest::addColumn<double>("cancelAt");
    // Fractions of the progress at which the callback first refuses to continue.
    QTest::newRow("while copying the databases") << 0.1;
    QTest::newRow("while writing the archive") << 0.7;
}

void TestBackup::cancelledBackupLeavesNothing()
{
    QFETCH(double, cancelAt);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("cancelled.zip"));
    // The copy of the earlier archive stands in the target's place. A cancelled backup must leave
    // it byte for byte as it was.
    QVERIFY(QFile::copy(m_archive, archive)); // an older backup of that name stays as it was
    double reached = 0;
    QString error;
    const bool written = writeBackup(
        m_home, archive,
        [&](double fraction, const QString&) {
            reached = fraction;
            // Returns false at the first fraction at or above cancelAt. With 0.1, every report
            // below 0.1 continues, and the first at 0.1 or above cancels.
            return fraction < cancelAt;
        },
        &error);
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("已取消"));
    // The fraction that cancelled was reached, and it was below 1, so the backup stopped before it
    // finished.
    QVERIFY(reached >= cancelAt && reached < 1);
    // No temporary or partial file is left beside the archive.
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("cancelled.zip") });
    QCOMPARE(readFile(archive), readFile(m_archive));
}

void TestBackup::cancelledRestoreChangesNothing()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("c"));
    QVERIFY(makeInstallation(home, QStringLiteral("帐套C")));
    // Taken before the restore, so the installation's own databases can be compared afterwards.
    const QStringList databases = serverDatabases(home);
    // On PostgreSQL once a database is being restored (a fast pg_restore may
    // never be asked twice), on SQLite while the archive is checked.
    bool cancelled = false;
    QStringList problems;
    const bool restored = restoreBackup(
        m_archive, home, true,
        [&](double fraction, const QString& step) {
            // Once set, cancelled stays true, so every later report also asks to stop.
            cancelled = cancelled
                || (test::onPostgres() ? step.startsWith(QStringLiteral("恢复数据库")) : fraction >= 0.6);
            return !cancelled;
        },
        &problems);
    QVERIFY(!restored);
    QVERIFY(cancelled);
    QVERIFY2(problems.contains(QStringLiteral("已取消")), qPrintable(problems.join(u'\n')));
    // The account set is still C's, and the server holds the same databases as before.
    QCOMPARE(valueOf(accountSetPath(home, QStringLiteral("0")), QStringLiteral("select ZTMC from ZT")),
        QStringLiteral("帐套C"));
    QCOMPARE(serverDatabases(home), databases);
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("c") });
}

void TestBackup::passwordsStayOffTheCommandLine()
{
    // pg_dump and pg_restore get the password in their environment; their
    // command line, which every user of the computer can read, has the rest.
    QProcessEnvironment environment;
    QString connection;
    QString error;
    // The connection text after postgresql: uses keyword=value pairs. The quoted password contains
    // an escaped quote and a blank, and comes back as p'w d.
    QVERIFY(PgEngine::clientSettings(
        QStringLiteral(
            "postgresql:host=db.lan port=5433 user=qxd password='p\\'w d' keepalives=1 dbname=firm_jxc1"),
        &environment, &connection, &error));
    // Host, port, user and password move into PG environment variables, and the connection string
    // keeps only the remaining keywords.
    QCOMPARE(environment.value(QStringLiteral("PGPASSWORD")), QStringLiteral("p'w d"));
    QCOMPARE(environment.value(QStringLiteral("PGHOST")), QStringLiteral("db.lan"));
    QCOMPARE(environment.value(QStringLiteral("PGPORT")), QStringLiteral("5433"));
    QCOMPARE(environment.value(QStringLiteral("PGUSER")), QStringLiteral("qxd"));
    QStringList parts = connection.split(u' ');
    // Sorted before comparing, because the order of the remaining keywords is not fixed. Each
    // value comes back in single quotes.
    parts.sort();
    QCOMPARE(parts, QStringList({ QStringLiteral("dbname='firm_jxc1'"), QStringLiteral("keepalives='1'") }));
    // A secret libpq reads from no environment variable is refused, not passed on.
    QVERIFY(!PgEngine::clientSettings(
        QStringLiteral("postgresql:sslpassword=s dbname=x"), &environment, &connection, &error));
    QVERIFY2(error.contains(QStringLiteral("sslpassword")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
