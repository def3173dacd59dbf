// Documents through a real server: round trips with checksums, an upload cut
// off with its connection, the size limit, refused requests, a failed insert,
// a cancelled upload, and deleting a document whose file went missing.
#include "common/core/SqlQuote.h"
#include "common/net/DocumentTransfer.h"
#include "common/net/RemoteConnection.h"
#include "common/net/ServerIni.h"
#include "server/core/ServerRuntime.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/ClientFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qxd;

namespace {
// Each byte is drawn from 0 to 255 with Qt's global generator, so the content differs from run to
// run. The tests compare checksums, not fixed data. A size of 0 gives an empty array.
QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Builds a T_FILE row with the given number as N_ID, the NBWD flag, a name and a fixed date. It
// has no N_PATH, since the server refuses a path sent by the client (see "path from the client").
QCborMap documentRow(const QString& number, const QString& name = QStringLiteral("文档"))
{
    QCborMap row;
    row.insert(QStringLiteral("N_ID"), number);
    row.insert(QStringLiteral("N_FLAG"), QStringLiteral("NBWD"));
    row.insert(QStringLiteral("N_NAME"), name);
    row.insert(QStringLiteral("D_DATE"), QStringLiteral("2024-05-06"));
    return row;
}
} // namespace

class TstDocumentStore : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test. Rows from earlier tests stay, so each
    // test uses its own document numbers.
    std::unique_ptr<ClientFixture> m_client;
    // Logged in once and reused by the tests that need no separate connection.
    RemoteConnection m_connection;
    // Holds the local source files. Writing the same name again overwrites the earlier file.
    QTemporaryDir m_local;

    // The server's document store, ending with a slash so that a file name can be appended
    // directly.
    QString store() const { return m_client->server().folder() + QStringLiteral("QXDFile/"); }
    // Lists hidden files named ".*.part", the server's work files for uploads and deletions. A
    // visible "notes.part" is not matched. Tests expect none to be left once an operation is over.
    QStringList temporaryFiles() const
    {
        return QDir(store()).entryList({ QStringLiteral(".*.part") }, QDir::Files | QDir::Hidden);
    }
    // Returns an empty string if the file cannot be opened or not every byte is written. The store
    // call that receives that empty path then fails, and so does the test.
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_local.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }
    // Returns the row count as the text value() gives, which is why the tests compare it with "0".
    QString rows(const QString& number)
    {
        return m_client->value(
            QStringLiteral("select count(*) from T_FILE where N_ID = ") + sqlQuote(number));
    }
    bool connectTo(RemoteConnection& connection)
    {
        // Logging in is only attempted if the connection succeeded.
        return connection.connectToServer(m_client->server().host(), m_client->server().port())
            && qxd::test::logInAsAdmin(connection);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady(), qPrintable(m_client->lastError()));
        QVERIFY2(connectTo(m_connection), qPrintable(m_connection.errorString()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("storedName");
        // An empty file must also make the round trip. Its stored name is the document number plus
        // the original extension.
        QTest::newRow("empty") << QStringLiteral("空白.txt") << qint64(0) << QStringLiteral("RT1.txt");
        QTest::newRow("Chinese and spaces")
            << QStringLiteral("合同 草稿 第1版.docx") << qint64(3000) << QStringLiteral("RT2.docx");
        // Two full chunks plus 7 bytes, so the transfer needs three chunks and the last one is
        // short.
        QTest::newRow("several chunks")
            << QStringLiteral("scan.pdf") << qint64(2 * DocumentTransfer::kChunkBytes + 7)
            << QStringLiteral("RT3.pdf");
        // Without an extension, the stored file is named just by the number.
        QTest::newRow("no extension") << QStringLiteral("README") << qint64(10) << QStringLiteral("RT4");
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, storedName);
        // The text before the first dot: "RT2.docx" gives "RT2", and "RT4" stays "RT4".
        const QString number = storedName.section(u'.', 0, 0);
        const QByteArray bytes = randomBytes(size);
        DocumentTransfer transfer(m_connection);
        QString path;
        QVERIFY2(transfer.store(
                     localFile(name, bytes), DocumentTransfer::Save::Insert, documentRow(number), &path),
            qPrintable(transfer.errorString()));
        // The server chooses the stored name from the number and extension, drops the original
        // name from the path, and records that path in N_PATH. The original name goes to
        // N_FILE_NAME instead.
        QCOMPARE(path, store() + storedName);
        QCOMPARE(
            m_client->value(QStringLiteral("select N_PATH from T_FILE where N_ID = ") + sqlQuote(number)),
            path);
        QCOMPARE(m_client->value(
                     QStringLiteral("select N_FILE_NAME from T_FILE where N_ID = ") + sqlQuote(number)),
            name);

        QTemporaryDir cache;
        QString fetched;
        // The file is fetched into a fresh folder and takes back its original name, spaces and
        // Chinese characters included.
        QVERIFY2(transfer.fetch(number, cache.path(), &fetched), qPrintable(transfer.errorString()));
        QCOMPARE(QFileInfo(fetched).fileName(), name);
        QFile file(fetched);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Equal SHA-256 hashes show that every byte came back unchanged, and this holds for the
        // empty file too.
        QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // Neither storing nor fetching leaves a work file behind.
        QVERIFY(temporaryFiles().isEmpty());
    }

    // The same file name twice: each document keeps its own stored copy.
    void sameNameKeepsBothFiles()
    {
        DocumentTransfer transfer(m_connection);
        QVERIFY(transfer.store(localFile(QStringLiteral("报告.pdf"), "first"), DocumentTransfer::Save::Insert,
            documentRow(QStringLiteral("SAME1"))));
        QVERIFY(transfer.store(localFile(QStringLiteral("报告.pdf"), "second"),
            DocumentTransfer::Save::Insert, documentRow(QStringLiteral("SAME2"))));
        QTemporaryDir first, second;
        QString one, two;
        QVERIFY(transfer.fetch(QStringLiteral("SAME1"), first.path(), &one));
        QVERIFY(transfer.fetch(QStringLiteral("SAME2"), second.path(), &two));
        QFile a(one), b(two);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Each fetch returns its own content, so storing the second document did not overwrite the
        // first.
        QCOMPARE(a.readAll(), QByteArray("first"));
        QCOMPARE(b.readAll(), QByteArray("second"));
    }

    void cutOffUploadLeavesNothing()
    {
        // A separate connection, so that closing it does not disturb m_connection, which other
        // tests still use.
        RemoteConnection doomed;
        QVERIFY(connectTo(doomed));
        QCborValue id;
        // The upload announces 3 MiB but sends only one 1 MiB chunk, so it is still incomplete
        // when the connection drops.
        QVERIFY(
            doomed.call(QStringLiteral("BeginUpload"), { QStringLiteral("half.bin"), 3 * 1024 * 1024 }, &id));
        QVERIFY(doomed.call(QStringLiteral("UploadChunk"), { id, 0, randomBytes(1024 * 1024) }));
        // While the upload is open, exactly one work file exists.
        QCOMPARE(temporaryFiles().size(), 1);
        doomed.close();
        // The server notices the closed connection on its own schedule, so the check is polled
        // until the work file is gone. No T_FILE row is created either.
        QTRY_VERIFY(temporaryFiles().isEmpty());
        QCOMPARE(
            m_client->value(QStringLiteral("select count(*) from T_FILE where N_FILE_NAME = 'half.bin'")),
            QStringLiteral("0"));
    }

    // A server that ended abruptly leaves its work files; the next start removes
    // them before any workstation connects, and the documents stay.
    void leftoversRemovedAtStart()
    {
        // A fresh installation in its own temporary folder, apart from the fixture's server.
        QTemporaryDir folder;
        QString error;
        QVERIFY2(createInstallation(folder.path(),
                     { QStringLiteral("帐套"), QStringLiteral("admin"), QStringLiteral("1") }, &error),
            qPrintable(error));
        const QString storeFolder = folder.filePath(QStringLiteral("QXDFile/"));
        QVERIFY(QDir().mkpath(storeFolder));
        // Two hidden work files, one stored document, and a visible "notes.part" that does not
        // follow the work-file pattern. Only the two hidden files are expected to go.
        for (const QString& name : { QStringLiteral(".upload-1.part"), QStringLiteral(".deleted-2.part"),
                 QStringLiteral("NB1.txt"), QStringLiteral("notes.part") }) {
            QFile file(storeFolder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ServerRuntime runtime(folder.path() + u'/');
        QVERIFY2(runtime.checkBaseDatabase(&error), qPrintable(error));
        // Running checkBaseDatabase, with no workstation connected, is enough to clear the hidden
        // work files.
        QCOMPARE(QDir(storeFolder).entryList(QDir::Files | QDir::Hidden),
            QStringList({ QStringLiteral("NB1.txt"), QStringLiteral("notes.part") }));
    }

    void overTheLimitIsRefusedBeforeSending()
    {
        // The limit goes beside the installation's own settings, and only it goes again.
        ServerIni ini(m_client->server().folder() + QStringLiteral("ServerIP.ini"));
        // The limit is written and synced before the "limited" connection below is opened.
        ini.setValue(QStringLiteral("document"), QStringLiteral("maxsizemb"), QStringLiteral("1"));
        QVERIFY(ini.sync());
        RemoteConnection limited;
        QVERIFY(connectTo(limited));
        DocumentTransfer transfer(limited);
        int reported = 0;
        // Counts each progress report and always allows the transfer to go on. A count of 0
        // afterwards shows the file was refused before any chunk was sent.
        transfer.setProgress([&](qint64, qint64) { return ++reported > 0; });
        // 1 MiB plus 1 byte, one byte over the 1 MB limit.
        const bool stored
            = transfer.store(localFile(QStringLiteral("large.bin"), randomBytes(1024 * 1024 + 1)),
                DocumentTransfer::Save::Insert, documentRow(QStringLiteral("BIG1")));
        QVERIFY(!stored);
        QVERIFY2(transfer.errorString().contains(QStringLiteral("超过了服务器允许的 1.0 MB")),
            qPrintable(transfer.errorString()));
        QCOMPARE(reported, 0);
        QCOMPARE(rows(QStringLiteral("BIG1")), QStringLiteral("0"));
        QVERIFY(temporaryFiles().isEmpty());
        ini.remove(QStringLiteral("document"), QStringLiteral("maxsizemb"));
        QVERIFY(ini.sync());
    }

    // Every bad request is refused with a message; the live upload `id` stands
    // where the arguments hold -1.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QCborArray>("args");
        QTest::addColumn<QString>("message");
        // Turns documentRow into the CBOR value that a FinishUpload argument list holds.
        const auto row = [](const QString& number) { return documentRow(number).toCborValue(); };
        // An otherwise valid row carrying an N_PATH, which the server must refuse.
        QCborMap pathColumn = documentRow(QStringLiteral("BAD9"));
        pathColumn.insert(QStringLiteral("N_PATH"), QStringLiteral("/etc/passwd"));
        QTest::newRow("parent folder")
            << QStringLiteral("BeginUpload") << QCborArray { QStringLiteral("../x.pdf"), 1 }
            << QStringLiteral("无效");
        QTest::newRow("absolute path")
            << QStringLiteral("BeginUpload") << QCborArray { QStringLiteral("/etc/passwd"), 1 }
            << QStringLiteral("无效");
        QTest::newRow("backslash") << QStringLiteral("BeginUpload")
                                   << QCborArray { QStringLiteral("a\\b.doc"), 1 } << QStringLiteral("无效");
        QTest::newRow("negative size")
            << QStringLiteral("BeginUpload") << QCborArray { QStringLiteral("a.doc"), -5 }
            << QStringLiteral("无效");
        QTest::newRow("unknown upload")
            << QStringLiteral("UploadChunk") << QCborArray { 999, 0, QByteArray("x") }
            << QStringLiteral("没有编号为 999 的上传");
        QTest::newRow("unknown download") << QStringLiteral("DownloadChunk") << QCborArray { 999, 0 }
                                          << QStringLiteral("没有编号为 999 的下载");
        // After one byte has been sent, the next offset must be 1, so offset 5 is refused.
        QTest::newRow("offset ahead")
            << QStringLiteral("UploadChunk") << QCborArray { -1, 5, QByteArray("x") }
            << QStringLiteral("位置 5 不对");
        // The offset, 1, is right, but a single 5 MiB chunk is over the per-call limit.
        QTest::newRow("oversized chunk")
            << QStringLiteral("UploadChunk") << QCborArray { -1, 1, QByteArray(5 * 1024 * 1024, 'x') }
            << QStringLiteral("一次最多");
        // Five more bytes after the first would make 6, against the 2 announced.
        QTest::newRow("more than announced")
            << QStringLiteral("UploadChunk") << QCborArray { -1, 1, QByteArray(5, 'x') }
            << QStringLiteral("超过");
        QTest::newRow("not all sent") << QStringLiteral("FinishUpload")
                                      << QCborArray { -1, QString(), QStringLiteral("insert"), row("BAD1") }
                                      << QStringLiteral("没有传完");
        // A number holding a path. The test's final check confirms that no "evil.txt" appeared in
        // the store.
        QTest::newRow("number with a path")
            << QStringLiteral("FinishUpload")
            << QCborArray { -1, QString(), QStringLiteral("insert"), row("../evil") }
            << QStringLiteral("文档编号");
        // "00" cannot equal the SHA-256 of "ab". Rows that leave the checksum empty get the
        // correct one filled in below.
        QTest::newRow("wrong checksum")
            << QStringLiteral("FinishUpload")
            << QCborArray { -1, QStringLiteral("00"), QStringLiteral("insert"), row("BAD2") }
            << QStringLiteral("校验和不符");
        QTest::newRow("path from the client")
            << QStringLiteral("FinishUpload")
            << QCborArray { -1, QString(), QStringLiteral("insert"), pathColumn } << QStringLiteral("N_PATH");
        QTest::newRow("update of no document")
            << QStringLiteral("FinishUpload")
            << QCborArray { -1, QString(), QStringLiteral("update"), row("BAD3") }
            << QStringLiteral("不存在");
        QTest::newRow("unknown document")
            << QStringLiteral("BeginDownload") << QCborArray { QStringLiteral("NONE") }
            << QStringLiteral("不存在");
    }
    void refusedRequests()
    {
        QFETCH(QString, method);
        QFETCH(QCborArray, args);
        QFETCH(QString, message);
        // An upload of two bytes, one sent, except where the case wants all sent.
        QCborValue id;
        QVERIFY(m_connection.call(QStringLiteral("BeginUpload"), { QStringLiteral("u.txt"), 2 }, &id));
        // Every FinishUpload case except "not all sent" gets both bytes, so that only the fault
        // each case is about is wrong.
        const bool complete = method == QLatin1String("FinishUpload")
            && QByteArray(QTest::currentDataTag()) != "not all sent";
        QVERIFY(
            m_connection.call(QStringLiteral("UploadChunk"), { id, 0, QByteArray(complete ? "ab" : "a") }));
        // Every argument equal to -1 is replaced by the live upload id. Strings, byte arrays and
        // maps read as 0 through toInteger, so they are left alone.
        for (qsizetype i = 0; i < args.size(); ++i)
            if (args[i].toInteger() == -1)
                args[i] = id;
        // Fills an empty checksum slot with the hex SHA-256 of "ab". The BeginUpload rows are
        // skipped because of the method check, even though their second argument is a size.
        if (method == QLatin1String("FinishUpload") && args[1].toString().isEmpty())
            args[1] = QString::fromLatin1(QCryptographicHash::hash("ab", QCryptographicHash::Sha256).toHex());
        QVERIFY(!m_connection.call(method, args));
        QVERIFY2(m_connection.errorString().contains(message), qPrintable(m_connection.errorString()));
        // The upload is cancelled whether or not the failed call already ended it, so the result
        // is ignored. The work-file check follows.
        m_connection.call(QStringLiteral("CancelTransfer"), { id });
        QVERIFY(temporaryFiles().isEmpty());
        // No case may leave a BAD row behind.
        QCOMPARE(m_client->value(QStringLiteral("select count(*) from T_FILE where N_ID like 'BAD%'")),
            QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(store() + QStringLiteral("evil.txt")));
    }

    void failedInsertLeavesNoFile()
    {
        // The trigger makes every insert into T_FILE abort with this message. The uploaded file
        // must then not stay in the store, and the message must reach errorString.
        QVERIFY(m_client->run(QStringLiteral("1"),
            QStringLiteral("create trigger refuse_file before insert on T_FILE begin "
                           "select raise(abort, '磁盘已满'); end")));
        DocumentTransfer transfer(m_connection);
        QVERIFY(!transfer.store(localFile(QStringLiteral("r.doc"), "bytes"), DocumentTransfer::Save::Insert,
            documentRow(QStringLiteral("FAIL1"))));
        QVERIFY2(
            transfer.errorString().contains(QStringLiteral("磁盘已满")), qPrintable(transfer.errorString()));
        // The trigger is dropped so that later tests can insert into T_FILE again.
        QVERIFY(m_client->run(QStringLiteral("1"), QStringLiteral("drop trigger refuse_file")));
        QVERIFY(!QFileInfo::exists(store() + QStringLiteral("FAIL1.doc")));
        QVERIFY(temporaryFiles().isEmpty());
    }

    void cancelledUploadLeavesNothing()
    {
        DocumentTransfer transfer(m_connection);
        // Returns false once the reported progress reaches one chunk. The upload of three chunks
        // is then cancelled partway, and neither a row nor a work file may remain.
        transfer.setProgress([](qint64 done, qint64) { return done < DocumentTransfer::kChunkBytes; });
        QVERIFY(!transfer.store(
            localFile(QStringLiteral("c.bin"), randomBytes(3 * DocumentTransfer::kChunkBytes)),
            DocumentTransfer::Save::Insert, documentRow(QStringLiteral("CANCEL1"))));
        QVERIFY(transfer.wasCancelled());
        QVERIFY(temporaryFiles().isEmpty());
        QCOMPARE(rows(QStringLiteral("CANCEL1")), QStringLiteral("0"));
    }

    void replacingKeepsOneFile()
    {
        DocumentTransfer transfer(m_connection);
        QVERIFY(transfer.store(localFile(QStringLiteral("v1.doc"), "one"), DocumentTransfer::Save::Insert,
            documentRow(QStringLiteral("REP1"))));
        // The update has a .pdf where the first file was a .doc. The stored name follows the new
        // extension, and the old REP1.doc is removed.
        QVERIFY(transfer.store(localFile(QStringLiteral("v2.pdf"), "two"), DocumentTransfer::Save::Update,
            documentRow(QStringLiteral("REP1"))));
        QVERIFY(!QFileInfo::exists(store() + QStringLiteral("REP1.doc")));
        QFile stored(store() + QStringLiteral("REP1.pdf"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("two"));
    }

    void deletingRemovesRowAndFile()
    {
        DocumentTransfer transfer(m_connection);
        QVERIFY(transfer.store(localFile(QStringLiteral("d.txt"), "x"), DocumentTransfer::Save::Insert,
            documentRow(QStringLiteral("DEL1"))));
        QVERIFY(transfer.store(localFile(QStringLiteral("e.txt"), "y"), DocumentTransfer::Save::Insert,
            documentRow(QStringLiteral("DEL2"))));
        QString notice;
        // While the stored file still exists, deleting gives no notice.
        QVERIFY(transfer.remove(QStringLiteral("DEL1"), &notice));
        QVERIFY(notice.isEmpty());
        QVERIFY(!QFileInfo::exists(store() + QStringLiteral("DEL1.txt")));
        QCOMPARE(rows(QStringLiteral("DEL1")), QStringLiteral("0"));
        // A file removed behind the catalogue's back: the row goes, and the user is told.
        QVERIFY(QFile::remove(store() + QStringLiteral("DEL2.txt")));
        QVERIFY(transfer.remove(QStringLiteral("DEL2"), &notice));
        QVERIFY2(notice.contains(QStringLiteral("已不在服务器的文件库中")), qPrintable(notice));
        QCOMPARE(rows(QStringLiteral("DEL2")), QStringLiteral("0"));
        QTemporaryDir cache;
        QString fetched;
        // Once the row is gone, fetching the document fails.
        QVERIFY(!transfer.fetch(QStringLiteral("DEL2"), cache.path(), &fetched));
        // No ".deleted-*" work file stays after either deletion.
        QVERIFY(
            QDir(store()).entryList({ QStringLiteral(".deleted-*") }, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A catalogue written before the original names were kept gets them from
    // the stored paths, whichever separator they use, when the engine opens it.
    void olderCatalogueGetsFileNames()
    {
        const QString path = m_local.filePath(QStringLiteral("older.db"));
        {
            JetDatabase older;
            QVERIFY(older.create(path));
            QVERIFY(older.executeScript(schemaScript(QStringLiteral("account"))));
            // One path with Windows backslashes, one with forward slashes, and one NULL path. In
            // the C++ literal, "\\" becomes a single backslash in the SQL.
            QVERIFY(older.executeScript(QStringLiteral(
                "INSERT INTO T_FILE(N_ID, N_PATH) VALUES ('W1', 'C:\\QXD\\QXDFile\\合同 一.doc'), "
                "('L1', '/srv/QXDFile/报告.pdf'), ('N1', NULL);")));
        }
        JetDatabase db;
        QVERIFY2(db.open(path), qPrintable(db.errorString()));
        RowSet rows;
        // Ordered by N_ID, the rows come as L1, N1, W1. The names are the text after the last
        // separator of either kind, and a NULL path gives a NULL name.
        QVERIFY(db.query(QStringLiteral("select N_FILE_NAME from T_FILE order by N_ID"), rows));
        QCOMPARE(rows.rows.value(0).value(0).toString(), QStringLiteral("报告.pdf"));
        QVERIFY(rows.rows.value(1).value(0).isNull());
        QCOMPARE(rows.rows.value(2).value(0).toString(), QStringLiteral("合同 一.doc"));
    }
};

QTEST_GUILESS_MAIN(TstDocumentStore)
#include "tst_document_store.moc"
