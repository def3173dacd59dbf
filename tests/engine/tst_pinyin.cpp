// The pinyin search key of customer names: built from ICU's transliteration,
// kept by the database's triggers whoever writes the row, and found by the
// like '%...%' searches of the customer forms.
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PinyinKey.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using qxd::JetDatabase;
using qxd::RowSet;
using qxd::jet::pinyinKey;

// Each test function gets a fresh database from init and closes it in cleanup. The private helpers
// run SQL on m_db and read back one customer's key.
class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void key_data();
    void key();
    void keyPerThread();
    void keyFollowsTheNames();
    void search_data();
    void search();
    void typeGuardsStillRefuse();
    void olderDatabaseGetsTheKey();
    void olderTriggersReplaced();

private:
    bool exec(const QString& sql);
    QString keyOf(const QString& id);
    QTemporaryDir m_dir;
    JetDatabase m_db;
};

// The file name carries the current time in milliseconds, so each test opens its own file inside
// the one temporary directory that lives as long as the test object. That way the KH1 rows that
// several tests insert never meet. Both steps use QVERIFY2, so a failure reports the engine's
// error text.
void TestPinyin::init()
{
    const QString path = m_dir.filePath(QStringLiteral("t%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
    QString error;
    QVERIFY2(qxd::createDatabase(path, { qxd::schemaScript(QStringLiteral("account")) }, {}, &error),
        qPrintable(error));
    QVERIFY2(m_db.open(path), qPrintable(m_db.errorString()));
}

void TestPinyin::cleanup()
{
    m_db.close();
}

// On failure the engine's error and the statement are logged before returning false. A failing
// QVERIFY(exec(...)) therefore still shows why the SQL was refused.
bool TestPinyin::exec(const QString& sql)
{
    if (m_db.execute(sql))
        return true;
    qWarning() << m_db.errorString() << "in" << sql;
    return false;
}

// The sentinels "<no row>" and "<null>" let QCOMPARE tell a missing row, a NULL key and an empty
// key apart, which a plain QString could not. The id is pasted into the SQL, so it is only fit for
// the fixed test ids.
QString TestPinyin::keyOf(const QString& id)
{
    RowSet rows;
    if (!m_db.query(QStringLiteral("select N_PY_KEY from T_KH_INFO where N_ID = '%1'").arg(id), rows)
        || rows.rows.isEmpty())
        return QStringLiteral("<no row>");
    const QVariant key = rows.rows.first().first();
    return key.isNull() ? QStringLiteral("<null>") : key.toString();
}

// A key is built per name, in list order, from three space-separated parts: initials, full pinyin,
// then the text in lower case. For example, "北京科技有限公司" gives "bjkjyxgs",
// "beijingkejiyouxiangongsi" and the Chinese itself. In the pinyin parts, blanks, hyphens and
// accents drop out ("Café" becomes "cafe"), and full-width letters fold to ASCII, while the last
// part keeps the text as typed. A blank name adds nothing. A name of punctuation alone yields the
// text once, and an empty list yields an empty string.
void TestPinyin::key_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("key");
    QTest::newRow("company") << QStringList { "北京科技有限公司" }
                             << "bjkjyxgs beijingkejiyouxiangongsi 北京科技有限公司";
    QTest::newRow("mixed") << QStringList { "ABC科技" } << "abckj abckeji abc科技";
    QTest::newRow("blanks, punctuation, accents")
        << QStringList { "重庆 Café-2号" } << "cqcafe2h chongqingcafe2hao 重庆 café-2号";
    QTest::newRow("full-width letters") << QStringList { "ＡＢ厂" } << "abc abchang ａｂ厂";
    QTest::newRow("two names") << QStringList { "北科", "北京科技" }
                               << "bk beike 北科 bjkj beijingkeji 北京科技";
    QTest::newRow("blank name left out") << QStringList { "  ", "乙" } << "y yi 乙";
    QTest::newRow("punctuation only") << QStringList { "--" } << "--";
    QTest::newRow("nothing") << QStringList {} << "";
}

void TestPinyin::key()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, key);
    QCOMPARE(pinyinKey(texts), key);
}

// The expected key is computed once on the main thread. Four threads then rebuild it 200 times
// each and count any result that differs.
void TestPinyin::keyPerThread()
{
    // Every server connection runs on a thread of its own.
    const QString expected = pinyinKey({ QStringLiteral("上海贸易有限公司") });
    std::vector<std::thread> threads;
    // One counter per thread, indexed by t, so no two threads ever write the same int and the
    // counts need no lock.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (pinyinKey({ QStringLiteral("上海贸易有限公司") }) != expected)
                    ++mismatches[size_t(t)];
        });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(mismatches, std::vector<int>(4, 0));
    // Equal results on every thread would pass even if all were wrong, so the expected key itself
    // is checked against the known initials and pinyin.
    QVERIFY(expected.startsWith(QLatin1String("shmyyxgs shanghaimaoyiyouxiangongsi")));
}

// The key holds the short name N_KH_S_NAME first and then N_KH_NAME, each in the three-part form
// that pinyinKey builds.
void TestPinyin::keyFollowsTheNames()
{
    QVERIFY(exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_S_NAME, N_KH_NAME) values('KH1', '北科', '北京科技有限公司')")));
    QCOMPARE(
        keyOf("KH1"), QStringLiteral("bk beike 北科 bjkjyxgs beijingkejiyouxiangongsi 北京科技有限公司"));

    // Changing only the short name rebuilds its part and leaves the full name's part unchanged.
    QVERIFY(exec(QStringLiteral("update T_KH_INFO set N_KH_S_NAME = '上科' where N_ID = 'KH1'")));
    QCOMPARE(
        keyOf("KH1"), QStringLiteral("sk shangke 上科 bjkjyxgs beijingkejiyouxiangongsi 北京科技有限公司"));
    // A NULL name contributes no part, so only the short name's three words remain.
    QVERIFY(exec(QStringLiteral("update T_KH_INFO set N_KH_NAME = null where N_ID = 'KH1'")));
    QCOMPARE(keyOf("KH1"), QStringLiteral("sk shangke 上科"));
    // Other columns leave the key alone; a key written directly is put right.
    QVERIFY(exec(QStringLiteral("update T_KH_INFO set N_TEL = '123', N_PY_KEY = 'SK' where N_ID = 'KH1'")));
    // The direct write of 'SK' did not stick: the key is still rebuilt from the names.
    QCOMPARE(keyOf("KH1"), QStringLiteral("sk shangke 上科"));
    // A row with no names gets a NULL key rather than the 'x' written or an empty string.
    QVERIFY(exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_PY_KEY) values('KH2', 'x')")));
    QCOMPARE(keyOf("KH2"), QStringLiteral("<null>"));
    // Inside a transaction that is rolled back, nothing of the key stays either.
    QVERIFY(m_db.beginTrans());
    QVERIFY(exec(QStringLiteral("update T_KH_INFO set N_KH_S_NAME = '乙' where N_ID = 'KH1'")));
    QVERIFY(m_db.rollbackTrans());
    // After the rollback the key matches the name it had before the transaction began.
    QCOMPARE(keyOf("KH1"), QStringLiteral("sk shangke 上科"));
}

// The two rows are the ones search inserts: KH1 has both names, KH2 only "ABC科技". Upper-case
// "BJKJ" still finds KH1, because the key is stored in lower case and the like comparison ignores
// ASCII case. "科技" finds both rows through the text part of the key.
void TestPinyin::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("initials") << "bjkj" << QStringList { "KH1" };
    QTest::newRow("full pinyin") << "beijing" << QStringList { "KH1" };
    QTest::newRow("upper case") << "BJKJ" << QStringList { "KH1" };
    QTest::newRow("chinese") << "科技" << QStringList { "KH1", "KH2" };
    QTest::newRow("mixed initials") << "abckj" << QStringList { "KH2" };
    QTest::newRow("mixed pinyin") << "abckeji" << QStringList { "KH2" };
    QTest::newRow("latin part") << "abc" << QStringList { "KH2" };
    QTest::newRow("no match") << "shanghai" << QStringList {};
}

// Each data row inserts KH1 and KH2 again, which relies on init giving every run an empty table.
void TestPinyin::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QVERIFY(exec(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_S_NAME, N_KH_NAME) values('KH1', '北科', '北京科技有限公司')")));
    QVERIFY(exec(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME) values('KH2', 'ABC科技')")));
    RowSet rows;
    // After arg, the pattern '%%1%' becomes, for example, '%bjkj%': only %1 is a placeholder, and
    // the outer percent signs stay as like wildcards.
    QVERIFY2(
        m_db.query(
            QStringLiteral("select N_ID from T_KH_INFO where N_PY_KEY like '%%1%' order by N_ID").arg(typed),
            rows),
        qPrintable(m_db.errorString()));
    // The query orders by N_ID, so the list compares against found without depending on the order
    // of insertion.
    QStringList ids;
    for (const auto& row : rows.rows)
        ids << row.first().toString();
    QCOMPARE(ids, found);
}

void TestPinyin::typeGuardsStillRefuse()
{
    // The date guard and the key triggers work side by side.
    QVERIFY(!m_db.execute(QStringLiteral(
        "insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH1', '甲', 'not a date')")));
    // The refused insert leaves no row at all, so its key never appears either.
    QCOMPARE(keyOf("KH1"), QStringLiteral("<no row>"));
    QVERIFY(exec(
        QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_NAME, D_R_DATE) values('KH1', '甲', '2024/1/5')")));
    RowSet rows;
    QVERIFY(m_db.query(QStringLiteral("select D_R_DATE, N_PY_KEY from T_KH_INFO"), rows));
    // '2024/1/5' is stored in the form 2024-01-05, while the key triggers fill N_PY_KEY in the
    // same insert.
    QCOMPARE(rows.rows.first().at(0).toString(), QStringLiteral("2024-01-05"));
    QCOMPARE(rows.rows.first().at(1).toString(), QStringLiteral("j jia 甲"));
    // The bad date makes the whole update fail, so the new name '乙' and its key are both
    // discarded.
    QVERIFY(!m_db.execute(QStringLiteral("update T_KH_INFO set N_KH_NAME = '乙', D_R_DATE = 'x'")));
    QCOMPARE(keyOf("KH1"), QStringLiteral("j jia 甲"));
}

// A customer table written before the search columns existed gets them,
// filled, when the engine opens the file; their triggers work from then on.
void TestPinyin::olderDatabaseGetsTheKey()
{
    // A separate file, so this test does not touch the database that init opened.
    const QString path = m_dir.filePath(QStringLiteral("older.db"));
    {
        // The file is made with create and executeScript rather than createDatabase. The block's
        // end destroys this object before db opens the same path.
        JetDatabase older;
        QVERIFY(older.create(path));
        QVERIFY(older.executeScript(qxd::schemaScript(QStringLiteral("account"))));
        QVERIFY(older.executeScript(
            QStringLiteral("INSERT INTO T_KH_INFO(N_ID, N_KH_ID, N_KH_S_NAME, N_KH_NAME, "
                           "N_STATE) VALUES ('KH1', 'C01', '北科', '北京科技有限公司', '正常');")));
    }
    JetDatabase db;
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    RowSet rows;
    QVERIFY(db.query(QStringLiteral("select N_PY_KEY from T_KH_INFO"), rows));
    // contains rather than an exact compare; on failure the whole key is printed.
    QVERIFY2(rows.rows.value(0).value(0).toString().contains(QStringLiteral("bjkj")),
        qPrintable(rows.rows.value(0).value(0).toString()));
    // The update runs, the file is closed and reopened, and the key is then searched. This shows
    // the trigger added on the first open still works after a second open.
    QVERIFY(db.execute(QStringLiteral("update T_KH_INFO set N_KH_S_NAME = '上海' where N_ID = 'KH1'")));
    db.close();
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    QVERIFY(
        db.query(QStringLiteral("select count(*) from T_KH_INFO where N_PY_KEY like '%shanghai%'"), rows));
    QCOMPARE(rows.rows.value(0).value(0).toInt(), 1);
    // The register's joined search column: each column on its own, none across two.
    for (const auto& [typed, found] :
        { std::pair { "C01", 1 }, { "上海", 1 }, { "正常", 1 }, { "01上", 0 } }) {
        QVERIFY(db.query(QStringLiteral("select count(*) from T_KH_INFO where N_SEARCH like '%%1%'")
                             .arg(QString::fromUtf8(typed)),
            rows));
        QCOMPARE(rows.rows.value(0).value(0).toInt(), found);
    }
}

// A book whose keys were kept by the triggers of an earlier version (one
// update of the row per key) gets the triggers of this one when opened.
void TestPinyin::olderTriggersReplaced()
{
    // Closing and reopening first lets an open install this version's triggers. The script then
    // swaps them for the earlier trigger that writes 'earlier'.
    const QString path = m_dir.filePath(QStringLiteral("earlier.db"));
    {
        JetDatabase earlier;
        QVERIFY(earlier.create(path));
        QVERIFY(earlier.executeScript(qxd::schemaScript(QStringLiteral("account"))));
        earlier.close();
        QVERIFY2(earlier.open(path), qPrintable(earlier.errorString()));
        // What an earlier version left: its own trigger, none of this one's.
        QVERIFY(earlier.executeScript(
            QStringLiteral("DROP TRIGGER T_KH_INFO_KEYS_INSERT; DROP TRIGGER T_KH_INFO_KEYS_UPDATE;"
                           "CREATE TRIGGER T_KH_INFO_PY_KEY_INSERT AFTER INSERT ON T_KH_INFO BEGIN "
                           "UPDATE T_KH_INFO SET N_PY_KEY = 'earlier' WHERE rowid = NEW.rowid; END;")));
    }
    JetDatabase db;
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    RowSet rows;
    // Opening db must have dropped T_KH_INFO_PY_KEY_INSERT and created the two KEYS triggers
    // again. Listing the names in order makes the comparison exact.
    QVERIFY(db.query(QStringLiteral("select name from sqlite_master where type = 'trigger' and name like "
                                    "'T_KH_INFO_%' order by name"),
        rows));
    QStringList triggers;
    for (const auto& row : rows.rows)
        triggers << row.value(0).toString();
    QCOMPARE(triggers,
        QStringList({ "T_KH_INFO_FTS_DELETE", "T_KH_INFO_FTS_INSERT", "T_KH_INFO_FTS_UPDATE",
            "T_KH_INFO_KEYS_INSERT", "T_KH_INFO_KEYS_UPDATE" }));
    // A match on 'beike' shows the insert went through the current triggers into the FTS table,
    // not through the one that wrote 'earlier'.
    QVERIFY(db.execute(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_S_NAME) values('KH1', '北科')")));
    QVERIFY(
        db.query(QStringLiteral("select count(*) from T_KH_INFO_FTS where N_SEARCH match 'beike'"), rows));
    QCOMPARE(rows.rows.value(0).value(0).toInt(), 1);
}

// Only the database engine is used, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
