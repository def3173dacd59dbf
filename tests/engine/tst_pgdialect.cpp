// The client's statements on PostgreSQL: the schema made from schema/*.sql by
// schemaScript, each statement rewritten by pg::translate, and the rows and
// error messages compared with those of the SQLite engine on the same data.
#include "client/customers/CustomerSearch.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PgDialect.h"
#include "server/engine/PgSchema.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgConnection.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qxd;

namespace {

// Rows as text, one line a row, cells joined with '|'; numbers in one form
// (SQLite's 12.0 and PostgreSQL's 12 are the same value), null as <null>.
QString cellText(const QString& text, bool isNull, bool isNumber)
{
    // Null is checked first, so a null cell never reaches the number branch whatever its type.
    if (isNull)
        return QStringLiteral("<null>");
    // A cell flagged as a number whose text does not parse as a double is returned unchanged.
    if (isNumber) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok)
            return numberText(value);
    }
    return text;
}

// What both engines are given before every case: customers with Chinese
// names, letters in both cases, a quote, empty cells and dates; sales; staff.
const char* const kFixture[] = {
    "insert into T_KH_INFO (N_ID, D_R_DATE, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_TEL, N_STATE, N_YWYG_ID) "
    "values "
    "('k1', '2024-01-05', 'C001', '北京科技', 'Abc Company', '010-1', '正常', 'y1')",
    "insert into T_KH_INFO (N_ID, D_R_DATE, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_TEL, N_STATE, N_YWYG_ID) "
    "values "
    "('k2', '2024/2/29 08:30', 'C002', '上海贸易', 'O''Brien Ltd', null, '流失', 'y1')",
    "insert into T_KH_INFO (N_ID, D_R_DATE, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_TEL, N_STATE, N_YWYG_ID) "
    "values "
    "('K3', '2023-12-31 00:00:00', 'c003', 'ÄBC商行', 'äbc shop', '', '正常', 'y2')",
    "insert into T_KH_XS (N_ID, D_DATE_S, N_KH_ID_FK, N_S_MONEY, N_F_MONEY, N_QF_MONEY) values "
    "('x1', '2024-01-05', 'k1', '150.5', '100', '50.5')",
    "insert into T_KH_XS (N_ID, D_DATE_S, N_KH_ID_FK, N_S_MONEY, N_F_MONEY, N_QF_MONEY) values "
    "('x2', '2024/1/20', 'k1', 80, 80, 0)",
    "insert into T_KH_XS (N_ID, D_DATE_S, N_KH_ID_FK, N_S_MONEY, N_F_MONEY, N_QF_MONEY) values "
    "('x3', '2024-02-01 10:00:00', 'k2', '', '0', null)",
    "insert into T_KH_YUYUE (N_ID, D_YY_DATE, N_KH_ID_FK, I_TX_DAY, B_CURRENT) values "
    "('y1', '2024-03-01', 'k1', '3', '1')",
    "insert into T_KH_YUYUE (N_ID, D_YY_DATE, N_KH_ID_FK, I_TX_DAY, B_CURRENT) values "
    "('y2', '2024-03-02', 'k2', '', 'no')",
    "insert into JCGL_BMWH (BMCODE, BMMC, PARENTCODE) values ('B1', '销售部', 'BM')",
    "insert into JCGL_YGWH (YGCODE, YGJC, BMCODE) values ('y1', '张三', 'B1')",
};

} // namespace

// initTestCase fills both engines once with the same schema and fixture; every case then runs its
// statements in a transaction that is rolled back, so each data row starts from the same rows.
class TestPgDialect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameRowsAndMessages_data();
    void sameRowsAndMessages();
    void registerSearch_data();
    void registerSearch();
    void translateRefusesAsSqlite_data();
    void translateRefusesAsSqlite();
    void schemaScriptIsRerunnable();

private:
    // The rows of the last statement, or "error: message".
    QString onSqlite(const QStringList& statements);
    // Gives the same form of output as onSqlite, after pg::translate; a translation refusal is
    // reported as an error line too.
    QString onPostgres(const QStringList& statements);
    // Runs one command text on the test database and copies the connection's error message into
    // error when it fails.
    bool runPg(const QString& sql, QString* error);

    // Holds the SQLite file for the whole run.
    QTemporaryDir m_dir;
    JetDatabase m_sqlite;
    // Created only when the PostgreSQL programs are found, so it stays null in a skipped run.
    std::unique_ptr<PgCluster> m_cluster;
    // The connection to qxd_test used by every PostgreSQL case after initTestCase.
    PgConnection m_pg;
};

bool TestPgDialect::runPg(const QString& sql, QString* error)
{
    // The text is sent as UTF-8 bytes, which carries the Chinese literals of the fixture.
    if (m_pg.command(sql.toUtf8()))
        return true;
    *error = m_pg.errorString();
    return false;
}

void TestPgDialect::initTestCase()
{
    const QString bin = PgCluster::findBinDir();
    // QSKIP in initTestCase skips every test of the class, not only this slot.
    if (bin.isEmpty())
        QSKIP("PostgreSQL is not installed (initdb not found): the PostgreSQL dialect is not tested");
    m_cluster = std::make_unique<PgCluster>(bin);
    QVERIFY2(m_cluster->isValid(), qPrintable(m_cluster->errorString()));
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->errorString()));
    {
        // The admin connection, made without a database argument, lives only in this block: it
        // creates qxd_test and is closed before m_pg connects to it.
        PgConnection admin;
        QVERIFY2(admin.connect(m_cluster->host(), m_cluster->port(), m_cluster->user()),
            qPrintable(admin.errorString()));
        QVERIFY2(admin.command(pg::createDatabaseStatement(QStringLiteral("qxd_test")).toUtf8()),
            qPrintable(admin.errorString()));
    }
    QVERIFY2(
        m_pg.connect(m_cluster->host(), m_cluster->port(), m_cluster->user(), QStringLiteral("qxd_test")),
        qPrintable(m_pg.errorString()));
    // Raises the level of messages sent to the client to warning, so notices raised while the
    // scripts run are not sent.
    QVERIFY(m_pg.command("SET client_min_messages = warning"));
    QString error;
    // The support script and the pinyin table rows are loaded before any schema script runs.
    const QString support = pg::supportScript();
    QVERIFY(!support.isEmpty());
    QVERIFY2(runPg(support, &error), qPrintable(error));
    for (const QString& insert : pg::pinyinTableInserts())
        QVERIFY2(runPg(insert, &error), qPrintable(error));

    // The account-set scripts in the order the SQLite engine runs them.
    const QStringList scripts = { QStringLiteral("account"), QStringLiteral("base"), QStringLiteral("log"),
        QStringLiteral("pinyin_key"), QStringLiteral("customer_search"),
        QStringLiteral("customer_search_index"), QStringLiteral("customer_keys"),
        QStringLiteral("document_file_name"), QStringLiteral("customer_query_indexes"),
        QStringLiteral("sales_statistics_indexes"), QStringLiteral("seed_account") };
    // An empty converted script means pg::schemaScript refused it, and the message names the
    // script; when running it fails, the first 3000 characters of the converted text are printed
    // with the error.
    for (const QString& name : scripts) {
        const QString ddl = pg::schemaScript(schemaScript(name), &error);
        QVERIFY2(!ddl.isEmpty(), qPrintable(name + QStringLiteral(": ") + error));
        QVERIFY2(
            runPg(ddl, &error), qPrintable(name + QStringLiteral(": ") + error + u'\n' + ddl.left(3000)));
    }

    const QString path = m_dir.filePath(QStringLiteral("books.db"));
    // The SQLite side is built by createDatabase from the account, base and log scripts, with
    // seed_account passed in a separate list.
    QVERIFY2(createDatabase(path,
                 { schemaScript(QStringLiteral("account")), schemaScript(QStringLiteral("base")),
                     schemaScript(QStringLiteral("log")) },
                 { schemaScript(QStringLiteral("seed_account")) }, &error),
        qPrintable(error));
    QVERIFY2(m_sqlite.open(path), qPrintable(m_sqlite.errorString()));

    // Each insert runs on SQLite as written and on PostgreSQL after pg::translate, so both engines
    // hold the same rows; a failure prints the translated text.
    for (const char* statement : kFixture) {
        const QString sql = QString::fromUtf8(statement);
        QVERIFY2(m_sqlite.execute(sql), qPrintable(m_sqlite.errorString()));
        const QString pgSql = pg::translate(sql, &error);
        QVERIFY2(!pgSql.isEmpty(), qPrintable(error));
        QVERIFY2(runPg(pgSql, &error), qPrintable(pgSql + u'\n' + error));
    }
}

QString TestPgDialect::onSqlite(const QStringList& statements)
{
    // Rolling back at the end keeps updates and inserts of one case out of the next.
    m_sqlite.beginTrans();
    QString result;
    for (const QString& sql : statements) {
        RowSet rows;
        // Statements starting with select go through query; any other goes through execute, which
        // leaves rows empty, so a trailing update yields an empty result.
        const bool ok = sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            ? m_sqlite.query(sql, rows)
            : m_sqlite.execute(sql);
        // The first failure becomes the result and the remaining statements are skipped.
        if (!ok) {
            result = QStringLiteral("error: ") + m_sqlite.errorString();
            break;
        }
        QStringList lines;
        for (const Row& row : rows.rows) {
            QStringList cells;
            for (const QVariant& v : row) {
                // Only 64-bit integers and doubles count as numbers for cellText.
                const bool isNumber = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
                cells << cellText(valueText(v), v.isNull(), isNumber);
            }
            lines << cells.join(u'|');
        }
        // Each statement overwrites result, so only the last one's rows are compared.
        result = lines.join(u'\n');
    }
    m_sqlite.rollbackTrans();
    return result;
}

QString TestPgDialect::onPostgres(const QStringList& statements)
{
    // The same transaction wrapping as onSqlite, so both engines see the same starting rows.
    m_pg.command("BEGIN");
    QString result;
    for (const QString& sql : statements) {
        QString error;
        const QString translated = pg::translate(sql, &error);
        // A translation refusal is reported like a server error, with the message from
        // pg::translate.
        if (translated.isEmpty()) {
            result = QStringLiteral("error: ") + error;
            break;
        }
        const PgResult rows = m_pg.exec(translated.toUtf8());
        // The first line of the message is kept, then what follows the last "ERROR:  "; a line
        // without that prefix is kept whole.
        if (!rows) {
            // The primary message, as the server reports it, without "ERROR:  ".
            result = QStringLiteral("error: ")
                + m_pg.errorString().section(u'\n', 0, 0).section(QStringLiteral("ERROR:  "), -1);
            break;
        }
        QStringList lines;
        // PQgetvalue gives an empty string for a null cell, so PQgetisnull is what tells null
        // apart from empty text.
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            QStringList cells;
            for (int c = 0; c < PQnfields(rows.get()); ++c) {
                // Types other than the six numeric ones, such as text or dates, are compared as
                // their text.
                const Oid type = PQftype(rows.get(), c);
                // int2, int4, int8, float4, float8, numeric
                const bool isNumber
                    = type == 21 || type == 23 || type == 20 || type == 700 || type == 701 || type == 1700;
                cells << cellText(
                    QString::fromUtf8(PQgetvalue(rows.get(), r, c)), PQgetisnull(rows.get(), r, c), isNumber);
            }
            lines << cells.join(u'|');
        }
        result = lines.join(u'\n');
    }
    // ROLLBACK also ends a transaction that an error has aborted, where PostgreSQL would refuse
    // further commands.
    m_pg.command("ROLLBACK");
    return result;
}

void TestPgDialect::sameRowsAndMessages_data()
{
    QTest::addColumn<QStringList>("statements"); // the rows of the last one are compared

    // Turns UTF-8 literals into one QStringList data row under the given name.
    const auto row = [](const char* name, std::initializer_list<const char*> statements) {
        QStringList list;
        for (const char* s : statements)
            list << QString::fromUtf8(s);
        QTest::newRow(name) << list;
    };
    // TOP at any level, subqueries without a name, DISTINCTROW.
    row("top", { "select top 2 N_ID from T_KH_INFO order by N_ID" });
    // The subquery has no alias, and the outer count must be 2 on both engines.
    row("top in a nameless subquery", { "select count(*) as N from (select top 2 N_ID from T_KH_INFO)" });
    row("top in IN",
        { "select N_ID from T_KH_XS where N_ID in (select top 1 N_ID from T_KH_XS order by N_ID desc)" });
    row("distinctrow", { "select distinctrow N_KH_ID_FK from T_KH_XS order by N_KH_ID_FK" });
    // Jet's functions and operators.
    row("datediff in every unit",
        { "select N_ID, datediff('d', D_R_DATE, '2024/3/1') as D, datediff('m', D_R_DATE, "
          "'2024-03-01') as M, datediff('yyyy', D_R_DATE, '2025-1-1') as Y, "
          "datediff('h', D_R_DATE, '2024-03-01 12:00') as H, datediff('ww', D_R_DATE, "
          "'2024-03-01') as W from T_KH_INFO order by N_ID" });
    // Only x1 matches: 2024-01-05 to 2024-01-20 is 15 days, compared with the quoted text '15'.
    row("datediff compares with a quoted number",
        { "select N_ID from T_KH_XS where datediff('d', D_DATE_S, '2024-01-20') = '15'" });
    // An unknown unit and a text that is no date must end the same way on both engines, as the
    // same rows or the same error message.
    row("datediff of an unknown unit", { "select datediff('x', D_R_DATE, now()) from T_KH_INFO" });
    row("datediff of a text that is no date", { "select datediff('d', N_KH_NAME, now()) from T_KH_INFO" });
    // Only lengths and the day count from date() to now() are compared, not the clock values
    // themselves.
    row("now, date and getdate",
        { "select len(now()) as A, len(date()) as B, len(getdate()) as C, "
          "datediff('d', date(), now()) as D from T_KH_INFO where N_ID = 'k1'" });
    row("iif and isnull",
        { "select N_ID, iif(isnull(N_TEL), '无', N_TEL) as T, iif(N_STATE = '正常', 1, 0) as S "
          "from T_KH_INFO order by N_ID" });
    // No sale belongs to k9, so the sum is null and iif gives 0.
    row("iif and isnull over a sum",
        { "select iif(isnull(sum(N_S_MONEY)), 0, sum(N_S_MONEY)) as Z from T_KH_XS "
          "where N_KH_ID_FK = 'k9'" });
    // Covers mod with a negative left operand, a negative right operand and a fractional operand,
    // where both engines must agree on the sign and value.
    row("ampersand and mod",
        { "select N_ID & '-' & N_KH_NAME as X, 7 mod 3 as A, -7 mod 3 as B, 7 mod -3 as C, "
          "7.5 mod 2 as D from T_KH_INFO where N_ID = 'k1'" });
    // A REAL joined into a text reads "3.0" on SQLite; an INTEGER stays "3".
    row("numbers joined into a text",
        { "select N_ID || '|' || N_S_MONEY || '|' || T_KH_XS.N_F_MONEY & '|' & length(N_ID) from T_KH_XS "
          "order by N_ID" });
    // mid counts from 1: mid(N_KH_NAME, 2, 3) takes three characters starting at the second.
    row("mid, len, ucase, lcase, year, month, day",
        { "select mid(N_KH_NAME, 2, 3) as M, "
          "len(N_KH_S_NAME) as N, ucase(N_KH_NAME) as U, lcase(N_KH_NAME) as W, year(D_R_DATE) as Y, "
          "month(D_R_DATE) as MO, day(D_R_DATE) as D from T_KH_INFO order by N_ID" });
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; D rounds 150.5 times 100.
    row("round half away from zero",
        { "select round(2.5) as A, round(-2.5) as B, round(1.005, 2) as C, "
          "round(N_S_MONEY * 100) as D from T_KH_XS where N_ID = 'x1'" });
    // y1 was inserted with '1' and y2 with 'no'; both engines must agree on which rows true and
    // false select.
    row("true and false against yes/no",
        { "select N_ID from T_KH_YUYUE where B_CURRENT = true",
            "select N_ID, B_CURRENT from T_KH_YUYUE where B_CURRENT = false" });
    row("yes/no words are stored as 0 and 1",
        { "update T_KH_YUYUE set B_CURRENT = 'yes' where N_ID = 'y2'",
            "select N_ID, B_CURRENT from T_KH_YUYUE order by N_ID" });
    // Literals compared with numbers and dates, numbers with texts.
    row("quoted number against a number",
        { "select N_ID from T_KH_XS where N_S_MONEY > '100' order by N_ID" });
    // '2024/1/6' must be read as a date, not compared as text; the second query must find x1,
    // stored from '2024-01-05'.
    row("date in another form against a date",
        { "select N_ID from T_KH_XS where D_DATE_S >= '2024/1/6' order by N_ID",
            "select N_ID from T_KH_XS where D_DATE_S = '2024/1/5'" });
    // Slash dates as BETWEEN bounds select the January sales x1 and x2; the IN list mixes slash
    // and dash forms.
    row("date between and in",
        { "select N_ID from T_KH_XS where D_DATE_S between '2024/1/1' and '2024/1/31' "
          "order by N_ID",
            "select N_ID from T_KH_INFO where D_R_DATE in ('2024/1/5', '2023-12-31') order by N_ID" });
    // N_KEY_FK is compared with a bare 15; T_DIC_M is filled by seed_account, not by the fixture.
    row("bare number against a text",
        { "select N_DIC_INFO from T_DIC_M where N_KEY_FK = 15 order by N_DIC_MR_ID" });
    // Text compares without case for ASCII letters only, as NOCASE does.
    row("equal ignores ASCII case", { "select N_ID from T_KH_INFO where N_KH_NAME = 'ABC COMPANY'" });
    // 'k3' finds the row stored as 'K3'.
    row("key ignores case", { "select N_ID from T_KH_INFO where N_ID = 'k3'" });
    // ä and Ä are outside ASCII, so the lower-case text must not find the 'ÄBC商行' row.
    row("other letters keep their case", { "select N_ID from T_KH_INFO where N_KH_S_NAME = 'äbc商行'" });
    // 'C00_' can match 'c003' only when LIKE folds ASCII case; the underscore stands for one
    // character.
    row("like ignores ASCII case",
        { "select N_ID from T_KH_INFO where N_KH_NAME like '%COMP%' or N_KH_ID like 'C00_' "
          "order by N_ID" });
    row("like on Chinese", { "select N_ID from T_KH_INFO where N_KH_S_NAME like '%科技'" });
    // The escape makes the underscore literal, and no fixture name contains one, so the result is
    // empty on both engines.
    row("like with escape", { "select N_ID from T_KH_INFO where N_KH_NAME like '%\\_%' escape '\\'" });
    row("order by folds ASCII case", { "select N_KH_ID from T_KH_INFO order by N_KH_ID" });
    row("group by folds case",
        { "select count(*) as N from (select N_KH_ID_FK from T_KH_XS group by N_KH_ID_FK)" });
    // A binary comparison puts lower-case before capitals in the order: 'k2' beats 'k1' and 'K3',
    // so max is k2.
    row("collate binary", { "select max(N_ID collate binary) as M from T_KH_INFO" });
    // Quotes, NULLs, Chinese text.
    row("quote inside a value",
        { "update T_KH_INFO set N_REMARK = 'it''s ''quoted''' where N_ID = 'k2'",
            "select N_ID, N_REMARK from T_KH_INFO where N_KH_NAME = 'o''brien ltd'" });
    // k2 has a null N_TEL and K3 an empty one; count(N_TEL) skips the null, giving 2 of 3.
    row("nulls and empty texts",
        { "select N_ID, N_TEL from T_KH_INFO where N_TEL is null or N_TEL = '' order by N_ID",
            "select count(N_TEL) as A, count(*) as B from T_KH_INFO" });
    // IS NOT treats null as different from '010-1', so k2 and K3 are returned.
    row("is and is not", { "select N_ID from T_KH_INFO where N_TEL is not '010-1' order by N_ID" });
    // Dates in every accepted form are stored in one form.
    row("dates stored in one form", { "select N_ID, D_R_DATE from T_KH_INFO order by N_ID" });
    // Fractional seconds and one-digit parts in the written date, and now() written into a date
    // column, must be stored alike.
    row("date written in another form",
        { "update T_KH_INFO set D_R_DATE = '2024/7/8 9:05:03.25' where N_ID = 'k1'",
            "update T_KH_XS set D_DATE_S = now() where N_ID = 'x1'",
            "select D_R_DATE from T_KH_INFO where N_ID = 'k1'" });
    // Values that are not of the column's type.
    row("bad date refused", { "update T_KH_INFO set D_R_DATE = '2024-02-30' where N_ID = 'k1'" });
    // Besides February 30, these rows give texts no column type accepts; each must fail with the
    // same message on both engines.
    row("text that is no date refused", { "insert into T_KH_XS (N_ID, D_DATE_S) values ('x9', 'tomorrow')" });
    row("bad number refused", { "update T_KH_XS set N_S_MONEY = '12,5' where N_ID = 'x1'" });
    row("bad whole number refused", { "update T_KH_YUYUE set I_TX_DAY = 'three' where N_ID = 'y1'" });
    row("bad yes/no refused", { "update T_KH_YUYUE set B_CURRENT = 'maybe' where N_ID = 'y1'" });
    // Blank text, even a single space, goes into number and date columns as null; x3's N_S_MONEY,
    // inserted as '', shows the same.
    row("blank number and date stored as null",
        { "update T_KH_XS set N_F_MONEY = '', D_DATE_E = ' ' where N_ID = 'x1'",
            "select N_F_MONEY, D_DATE_E, N_S_MONEY from T_KH_XS where N_ID in "
            "('x1', 'x3') order by N_ID" });
    // However '2.5' is handled in a whole-number column, both engines must agree on the outcome.
    row("fraction in a whole-number column",
        { "update T_KH_YUYUE set I_TX_DAY = '2.5' where N_ID = 'y1'",
            "select I_TX_DAY from T_KH_YUYUE where N_ID = 'y1'" });
    // The schema's triggers.
    row("pinyin key and search text", { "select N_ID, N_PY_KEY, N_SEARCH from T_KH_INFO order by N_ID" });
    // N_PY_KEY and N_SEARCH are never written by the fixture or by these statements, so their
    // values come from the schema's triggers.
    row("pinyin key follows the name",
        { "update T_KH_INFO set N_KH_S_NAME = '天津' where N_ID = 'k1'",
            "select N_PY_KEY, N_SEARCH from T_KH_INFO where N_ID = 'k1'" });
    // YGQC is never written here: the first select shows what the trigger set on insert, the last
    // its value after YGJC changes.
    row("full name follows the short name",
        { "select YGQC from JCGL_YGWH", "update JCGL_YGWH set YGJC = '李四' where YGCODE = 'y1'",
            "select YGQC from JCGL_YGWH" });
    // B1 still has employee y1, so the delete must be refused with the same message on both
    // engines; Jet's "delete *" form is used.
    row("department with staff not deleted", { "delete * from JCGL_BMWH where BMCODE = 'B1'" });
    // NO is not given; count(distinct NO) equal to count(*) shows each row got its own number.
    row("numbered log rows",
        { "insert into LogFile (Time_CZ, Person) values ('2024-1-2 3:04', 'a')",
            "insert into LogFile (Time_CZ, Person) values (now(), 'b')",
            "select count(*) as N, count(distinct NO) as D from LogFile" });
}

void TestPgDialect::sameRowsAndMessages()
{
    QFETCH(QStringList, statements);
    const QString sqlite = onSqlite(statements);
    const QString postgres = onPostgres(statements);
    QCOMPARE(postgres, sqlite);
}

void TestPgDialect::registerSearch_data()
{
    // The typed texts include a quote and the LIKE pattern characters _ and %, which the condition
    // builder must handle alike on both engines.
    QTest::addColumn<QString>("typed");
    QTest::newRow("three letters of a name") << "abc";
    QTest::newRow("capitals") << "COMPANY";
    QTest::newRow("Chinese") << "北京科";
    QTest::newRow("pinyin initials") << "bjkj";
    QTest::newRow("full pinyin") << "shanghai";
    QTest::newRow("quote") << "o'brien";
    QTest::newRow("pattern characters") << "10_1%";
    QTest::newRow("short") << "c0";
}

void TestPgDialect::registerSearch()
{
    QFETCH(QString, typed);
    // The register's quick search on both paths, and the index probe.
    for (const SearchPath path : { SearchPath::Index, SearchPath::Scan }) {
        const QString sql = QStringLiteral("select N_ID from T_KH_INFO where %1 order by N_ID")
                                .arg(customerRegisterSearchCondition(typed, path));
        QCOMPARE(onPostgres({ sql }), onSqlite({ sql }));
    }
    const QString probe = customerSearchIndexProbe(typed);
    if (!probe.isEmpty())
        QCOMPARE(onPostgres({ probe }), onSqlite({ probe }));
}

void TestPgDialect::translateRefusesAsSqlite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("open quote") << "select * from T where a = 'x";
    QTest::newRow("open bracket") << "select [a from T";
    QTest::newRow("top without a count") << "select top x * from T";
    QTest::newRow("top percent") << "select top 5 percent * from T";
}

void TestPgDialect::translateRefusesAsSqlite()
{
    QFETCH(QString, sql);
    QString jetError, pgError;
    // The Jet translator's message is the reference: the PostgreSQL translator must refuse the
    // same texts with exactly that message.
    QVERIFY(jet::translate(sql, &jetError).isEmpty());
    QVERIFY(pg::translate(sql, &pgError).isEmpty());
    QCOMPARE(pgError, jetError);
}

void TestPgDialect::schemaScriptIsRerunnable()
{
    // Upgrades run the scripts again on a database that has their tables.
    QString error;
    // Runs after the other slots, as QTest keeps declaration order, on the database initTestCase
    // built, so each script must succeed with its tables already present.
    QVERIFY2(runPg(pg::supportScript(), &error), qPrintable(error));
    for (const char* name : { "account", "pinyin_key", "customer_search_index", "customer_query_indexes" }) {
        const QString ddl = pg::schemaScript(schemaScript(QLatin1String(name)), &error);
        QVERIFY2(runPg(ddl, &error), qPrintable(QLatin1String(name) + QStringLiteral(": ") + error));
    }
}

QTEST_GUILESS_MAIN(TestPgDialect)
#include "tst_pgdialect.moc"
