/*
 * Runs the workstations' SQL on PostgreSQL through libpq, and creates, copies, renames, drops,
 * lists and probes the server's databases. The static helpers each open a short-lived maintenance
 * connection to the "postgres" database and turn expected SQLSTATE codes into fixed messages. An
 * instance connects with connect(), then open() upgrades the schema, or create() makes a new
 * database and loads its support functions; both fill m_declared with the declared name and type
 * of each column. run() rewrites a statement with pg::translate, refuses what a guarded session
 * may not do and hides the password column. It then sends the statement, under a savepoint inside
 * a transaction, and streams the rows one at a time into a ResultSink while nextResult() watches
 * the deadline and the interrupt check.
 */
#include "server/engine/PgEngine.h"

#include "server/engine/DataFolder.h"
#include "server/engine/JetSql.h"
#include "server/engine/PgDialect.h"
#include "server/engine/PgSchema.h"
#include "server/engine/ResultSink.h"

#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace qxd {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.dat).
enum : Oid {
    // Only these types get their own handling, in typeOfOid and in the value conversion of run();
    // any other type is reported as Unknown and its values pass through as text.
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
};

// Deleter that lets Result own a PGresult, so every return path of a query clears it with PQclear.
struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// The connection settings as libpq's keywords and values.
QList<QPair<QByteArray, QByteArray>> parseSettings(const QString& settings, QString* error)
{
    // PQconninfoParse may allocate an error message on failure, which is freed here in every case.
    // Only options with a non-empty value are kept, so the list holds what the settings set and
    // not libpq's defaults. *error is written only on failure, which is why callers test it rather
    // than the list: settings that set nothing give an empty list with no error.
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(settings.toUtf8().constData(), &message);
    QList<QPair<QByteArray, QByteArray>> pairs;
    if (!options) {
        *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("连接参数无效");
        PQfreemem(message);
        return pairs;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            pairs.append(qMakePair(QByteArray(o->keyword), QByteArray(o->val)));
    PQconninfoFree(options);
    return pairs;
}

// The field type of a result column that is not one of the declared columns; run() replaces it
// from m_declared when the column comes from a known table.
FieldType typeOfOid(Oid type)
{
    switch (type) {
    case kBool:
        return FieldType::Boolean;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return FieldType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldType::Number;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldType::Date;
    default:
        return FieldType::Unknown; // from its values, as an expression on SQLite
    }
}

// The statement's first word, after blanks and comments.
QString firstWord(const QList<jet::Token>& tokens)
{
    // Only the first significant token counts, so a statement that opens with a symbol or a quoted
    // item gives an empty word; for example, "(select 1)" gives "".
    for (const jet::Token& t : tokens) {
        if (t.kind == jet::Token::Space || t.kind == jet::Token::Comment)
            continue;
        return t.kind == jet::Token::Word ? t.text.toLower() : QString();
    }
    return {};
}

// A query that only reads: no word of it writes (a WITH may hold an INSERT).
bool readsOnlyRows(const QList<jet::Token>& tokens)
{
    // Any token that jet::wordIs matches against insert, update or delete makes the answer false.
    // This is the condition under which run() may cut a query short when the client stops reading.
    const QString first = firstWord(tokens);
    if (first != QLatin1String("select") && first != QLatin1String("with")
        && first != QLatin1String("values"))
        return false;
    return std::none_of(tokens.cbegin(), tokens.cend(), [](const jet::Token& t) {
        return jet::wordIs(t, QLatin1String("insert")) || jet::wordIs(t, QLatin1String("update"))
            || jet::wordIs(t, QLatin1String("delete"));
    });
}

} // namespace

// Closing ends the session, so a transaction still open is rolled back on the server.
PgEngine::~PgEngine()
{
    close();
}

// A parse error is ignored here: unparsable settings, or settings without dbname, give an empty
// name, which create() refuses.
QString PgEngine::databaseName(const QString& location)
{
    QString error;
    for (const auto& [keyword, value] : parseSettings(postgresConnectionSettings(location), &error))
        if (keyword == "dbname")
            return QString::fromUtf8(value);
    return {};
}

// Each call opens its own connection to the maintenance database "postgres", so the target
// database need not be open, and the connection closes when the local engine goes out of scope. On
// success *state is "found" when rows came back and empty otherwise. On failure it holds the
// SQLSTATE, or is empty when the server gave none, and *error holds the server's message.
bool PgEngine::onServer(
    const QString& location, const QByteArray& statement, QByteArray* state, QString* error)
{
    PgEngine maintenance;
    if (!maintenance.connect(postgresConnectionSettings(location), QStringLiteral("postgres"))) {
        *error = QStringLiteral("无法连接 PostgreSQL 服务器：%1").arg(maintenance.m_error);
        return false;
    }
    Result result(PQexec(maintenance.m_conn, statement.constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (state)
            *state = status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0 ? "found" : "";
        return true;
    }
    const char* code = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    if (state)
        *state = code ? code : "";
    *error = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
    return false;
}

// Any failure to connect or to query counts as absent, with no error text. The name goes as a
// parameter, so it needs no quoting.
bool PgEngine::databaseExists(const QString& location)
{
    PgEngine maintenance;
    if (!maintenance.connect(postgresConnectionSettings(location), QStringLiteral("postgres")))
        return false;
    const QByteArray name = databaseName(location).toUtf8();
    const char* values[] = { name.constData() };
    Result result(PQexecParams(maintenance.m_conn, "select 1 from pg_database where datname = $1", 1, nullptr,
        values, nullptr, nullptr, 0));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) > 0;
}

// One expected SQLSTATE gets a fixed message of its own; any other failure gets the failure prefix
// followed by the server's message. For example, in createEmptyDatabase 42P04 gives the
// already-exists message alone.
bool PgEngine::onServerSaying(const QString& location, const QString& statement, const QByteArray& knownState,
    const QString& knownMessage, const QString& failure, QString* error)
{
    QByteArray state;
    if (onServer(location, statement.toUtf8(), &state, error))
        return true;
    *error = state == knownState ? knownMessage : failure + *error;
    return false;
}

// The target is created from the source database by pg::createDatabaseStatement; 55006 is answered
// with the message that the source is in use by other connections.
bool PgEngine::copyDatabase(const QString& from, const QString& to, QString* error)
{
    const QString source = databaseName(from);
    return onServerSaying(to, pg::createDatabaseStatement(databaseName(to), source), "55006",
        QStringLiteral("数据库 %1 正在被其他连接使用，暂时不能复制，请稍后再试").arg(source),
        QStringLiteral("无法创建数据库 %1：").arg(databaseName(to)), error);
}

bool PgEngine::createEmptyDatabase(const QString& location, QString* error)
{
    const QString name = databaseName(location);
    return onServerSaying(location, pg::createDatabaseStatement(name), "42P04",
        QStringLiteral("数据库 %1 已经存在").arg(name), QStringLiteral("无法创建数据库 %1：").arg(name),
        error);
}

// IF EXISTS makes dropping a missing database succeed. endSessions adds WITH (FORCE), which ends
// the other sessions on it instead of failing with 55006. The name is quoted with sqlQuoteName
// because a database name cannot be a parameter.
bool PgEngine::dropDatabase(const QString& location, QString* error, bool endSessions)
{
    const QString name = databaseName(location);
    return onServerSaying(location,
        QStringLiteral("DROP DATABASE IF EXISTS %1%2")
            .arg(sqlQuoteName(name), endSessions ? QStringLiteral(" WITH (FORCE)") : QString()),
        "55006", QStringLiteral("数据库 %1 正在被其他连接使用，不能删除").arg(name),
        QStringLiteral("无法删除数据库 %1：").arg(name), error);
}

// namePattern is a POSIX regular expression for the ~ operator, matched anywhere in the name, so
// an empty pattern lists every database; sizes are pg_database_size's bytes. *found is cleared
// only after the query succeeded, so on failure it keeps its old content.
bool PgEngine::listDatabases(
    const QString& location, const QString& namePattern, QList<QPair<QString, qint64>>* found, QString* error)
{
    PgEngine maintenance;
    if (!maintenance.connect(postgresConnectionSettings(location), QStringLiteral("postgres"))) {
        *error = QStringLiteral("无法连接 PostgreSQL 服务器：%1").arg(maintenance.m_error);
        return false;
    }
    const QByteArray pattern = namePattern.toUtf8();
    const char* values[] = { pattern.constData() };
    Result result(PQexecParams(maintenance.m_conn,
        "select datname, pg_database_size(datname) from pg_database where datname ~ $1 order by datname", 1,
        nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        *error = QStringLiteral("无法列出 PostgreSQL 服务器上的数据库：%1")
                     .arg(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed());
        return false;
    }
    found->clear();
    for (int r = 0; r < PQntuples(result.get()); ++r)
        found->append(qMakePair(QString::fromUtf8(PQgetvalue(result.get(), r, 0)),
            QByteArray(PQgetvalue(result.get(), r, 1)).toLongLong()));
    return true;
}

bool PgEngine::renameDatabase(const QString& location, const QString& newName, QString* error)
{
    const QString name = databaseName(location);
    return onServerSaying(location,
        QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(sqlQuoteName(name), sqlQuoteName(newName)),
        "55006", QStringLiteral("数据库 %1 正在被其他连接使用，不能改名").arg(name),
        QStringLiteral("无法把数据库 %1 改名为 %2：").arg(name, newName), error);
}

// Splits the settings for libpq's client programs. dbname is tested first, so it always goes into
// *connection. Every other option that has an environment variable goes into environment, and the
// rest are quoted into *connection. A secret option with no environment variable fails the whole
// call, so it never reaches a command line.
bool PgEngine::clientSettings(
    const QString& location, QProcessEnvironment* environment, QString* connection, QString* error)
{
    char* message = nullptr;
    PQconninfoOption* options
        = PQconninfoParse(postgresConnectionSettings(location).toUtf8().constData(), &message);
    if (!options) {
        *error = QStringLiteral("PostgreSQL 连接参数无效：%1")
                     .arg(message ? QString::fromUtf8(message).trimmed() : QString());
        PQfreemem(message);
        return false;
    }
    const auto freeOptions = qScopeGuard([options] { PQconninfoFree(options); });
    // A value in libpq's connection string form: quoted, with \ and ' escaped.
    const auto quoted = [](const QByteArray& value) {
        // Backslashes are doubled before quotes are escaped, or the backslashes added for the
        // quotes would be doubled too; for example, it's a\b becomes 'it\'s a\\b'.
        return u'\''
            + QString::fromUtf8(value)
                  .replace(u'\\', QStringLiteral("\\\\"))
                  .replace(u'\'', QStringLiteral("\\'"))
            + u'\'';
    };
    QStringList rest;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QByteArray keyword(o->keyword);
        if (keyword == "dbname") {
            rest << QStringLiteral("dbname=") + quoted(o->val);
        } else if (o->envvar) {
            environment->insert(QString::fromLatin1(o->envvar), QString::fromUtf8(o->val));
        } else if (o->dispchar && QByteArray(o->dispchar) == "*") {
            // A secret libpq reads from no environment variable (sslpassword).
            *error = QStringLiteral(
                "PostgreSQL 连接参数 %1 不能交给 pg_dump / pg_restore，请改用 .pgpass 或密钥文件")
                         .arg(QString::fromLatin1(keyword));
            return false;
        } else {
            rest << QString::fromLatin1(keyword) + u'=' + quoted(o->val);
        }
    }
    *connection = rest.join(u' ');
    return true;
}

// Keeps the message for the caller and returns false, so that a failure can be returned in one
// expression.
bool PgEngine::fail(const QString& message)
{
    m_error = message;
    return false;
}

// The primary message is taken without the severity prefix and detail that PQresultErrorMessage
// adds. With no result, as after a send that failed, the connection's message is used instead. Two
// SQLSTATEs get their own words: a unique violation, and a cancel that this engine asked for.
bool PgEngine::failResult(const PGresult* result)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    m_error = QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn)).trimmed();
    const QByteArray code(state ? state : "");
    if (code == "23505") {
        // A key taken meanwhile: the same words as on SQLite, naming the key.
        const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
        const char* table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
        QString what = QString::fromUtf8(detail ? detail : "");
        const qsizetype open = what.indexOf(u'('), close = what.indexOf(u')');
        if (open >= 0 && close > open) {
            // The table and column as the schema declares them, as SQLite names them.
            QString tableName = QString::fromUtf8(table ? table : "");
            QString column = what.mid(open + 1, close - open - 1);
            if (const pg::SchemaTable* declared = pg::deliveredSchema().table(tableName)) {
                tableName = declared->name;
                if (const pg::SchemaColumn* declaredColumn = declared->column(column))
                    column = declaredColumn->name;
            }
            what = tableName + u'.' + column;
        }
        m_error = QStringLiteral(
            "数据重复：%1 的值已被另一条记录使用（可能是另一个工作站刚刚保存了它），没有保存。")
                      .arg(what);
    } else if (code == "57014" && m_cancelled) {
        // The server's cancel error is replaced by the reason nextResult() recorded, either the
        // time limit or the interrupt check.
        m_error = m_cancelReason;
    }
    return false;
}

// A non-empty database replaces any dbname of the settings, which is how the static helpers reach
// "postgres" with the same host and credentials. The keyword and value arrays point into pairs,
// which outlives the call, and both end with the null entry libpq needs. expand_dbname 0 keeps
// dbname from being read as a connection string of its own.
bool PgEngine::connect(const QString& settings, const QString& database)
{
    QString error;
    QList<QPair<QByteArray, QByteArray>> pairs = parseSettings(settings, &error);
    if (!error.isEmpty())
        return fail(QStringLiteral("PostgreSQL 连接参数无效：%1").arg(error));
    if (!database.isEmpty()) {
        pairs.removeIf([](const auto& p) { return p.first == "dbname"; });
        pairs.append(qMakePair(QByteArray("dbname"), database.toUtf8()));
    }
    pairs.append(qMakePair(QByteArray("client_encoding"), QByteArray("UTF8")));
    pairs.append(qMakePair(QByteArray("application_name"), QByteArray("QXD_ZIDE_Ser")));
    std::vector<const char*> keywords, values;
    for (const auto& [k, v] : pairs) {
        keywords.push_back(k.constData());
        values.push_back(v.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    // A failed PGconn still has to be freed with PQfinish; m_conn is reset so that close() and
    // command() see no connection.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    // The server's notices (an index that exists, a trigger dropped that was
    // not there) are not the workstation's business.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    // Dates and times in the stored form; texts of the statements as UTF-8.
    return command("SET datestyle = ISO, YMD; SET TIME ZONE LOCAL");
}

// The "does not exist" test looks for the server's English wording for a missing database; any
// other message gets the general wording with the server's text. If the upgrade or the loading of
// types fails, the message is built from m_error first and the connection is closed, so no
// half-opened database stays in use.
bool PgEngine::open(const QString& location)
{
    close();
    m_error.clear();
    const QString name = databaseName(location);
    if (!connect(postgresConnectionSettings(location), QString())) {
        m_error = m_error.contains(QLatin1String("does not exist"))
            ? QStringLiteral("找不到数据库 %1").arg(name)
            : QStringLiteral("无法打开数据库 %1：%2").arg(name, m_error);
        return false;
    }
    if (!upgradeSchema() || !loadDeclaredTypes()) {
        const QString message = QStringLiteral("无法打开数据库 %1：%2").arg(name, m_error);
        close();
        return fail(message);
    }
    return true;
}

// The steps, in order: check that a name is given, connect to "postgres", create the database,
// reconnect to it, run the support script and the pinyin inserts, then load the declared types. A
// failure after CREATE DATABASE leaves the new database on the server and the connection open to
// it; nothing here drops it.
bool PgEngine::create(const QString& location)
{
    close();
    m_error.clear();
    const QString name = databaseName(location);
    if (name.isEmpty())
        return fail(QStringLiteral("PostgreSQL 连接参数中没有数据库名（dbname）"));
    // A new database is made from the server's maintenance database.
    if (!connect(postgresConnectionSettings(location), QStringLiteral("postgres")))
        return fail(QStringLiteral("无法连接 PostgreSQL 服务器：%1").arg(m_error));
    const QByteArray statement = pg::createDatabaseStatement(name).toUtf8();
    Result created(PQexec(m_conn, statement.constData()));
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(created.get(), PG_DIAG_SQLSTATE);
        const QString message = state && QByteArray(state) == "42P04"
            ? QStringLiteral("数据库 %1 已经存在").arg(name)
            : QStringLiteral("无法创建数据库 %1：%2")
                  .arg(name, QString::fromUtf8(PQresultErrorMessage(created.get())).trimmed());
        close();
        return fail(message);
    }
    close();
    if (!connect(postgresConnectionSettings(location), QString()))
        return fail(QStringLiteral("无法打开数据库 %1：%2").arg(name, m_error));
    // The functions the rewritten statements call, and the pinyin of each
    // character for the search key of names.
    if (!command(pg::supportScript().toUtf8().constData()))
        return false;
    // Each insert runs as its own command, and the first one that fails stops the loop with
    // m_error set by failResult.
    for (const QString& insert : pg::pinyinTableInserts())
        if (!command(insert.toUtf8().constData()))
            return false;
    return loadDeclaredTypes();
}

// Can be called with no connection. It also forgets the savepoint and the declared types, which
// belong to the session and the database.
void PgEngine::close()
{
    if (m_conn)
        PQfinish(m_conn); // an open transaction ends with the session, rolled back
    m_conn = nullptr;
    m_savepoint = false;
    m_declared.clear();
}

// Used for whole scripts as well as single statements: with several statements in the text, libpq
// reports only the last result or the error that stopped them. A null result reads as
// PGRES_FATAL_ERROR, and failResult then uses the connection's message.
bool PgEngine::command(const char* sql)
{
    if (!m_conn)
        return fail(QStringLiteral("数据库连接没有打开"));
    Result result(PQexec(m_conn, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    return failResult(result.get());
}

// Each column is keyed by its table's oid and its column number, the same pair that PQftable and
// PQftablecol give for a result column, so run() can find a column's declared name and type from
// the result alone. Tables, views and partitioned tables of the public schema are read, without
// system or dropped columns. A column the delivered schema does not declare keeps PostgreSQL's
// name and a type derived from format_type.
bool PgEngine::loadDeclaredTypes()
{
    m_declared.clear();
    Result result(PQexec(m_conn,
        "select a.attrelid, a.attnum, format_type(a.atttypid, a.atttypmod), c.relname, a.attname "
        "from pg_attribute a join pg_class c on c.oid = a.attrelid "
        "where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'p') "
        "and a.attnum > 0 and not a.attisdropped"));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return failResult(result.get());
    // A column of the delivered schema keeps its declared name and type (the
    // database holds dates as text and yes/no as numbers, in lower-case names).
    const pg::SchemaModel& schema = pg::deliveredSchema();
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        const QPair<quint32, int> key(QByteArray(PQgetvalue(result.get(), r, 0)).toUInt(),
            QByteArray(PQgetvalue(result.get(), r, 1)).toInt());
        const QString table = QString::fromUtf8(PQgetvalue(result.get(), r, 3));
        const QString name = QString::fromUtf8(PQgetvalue(result.get(), r, 4));
        DeclaredColumn column { name,
            fieldTypeFromDeclared(QString::fromUtf8(PQgetvalue(result.get(), r, 2))) };
        if (const pg::SchemaTable* declaredTable = schema.table(table))
            if (const pg::SchemaColumn* declared = declaredTable->column(name))
                column = { declared->name, declared->type };
        m_declared.insert(key, column);
        // The yh table's yhmm column is remembered by its key, so that run() can blank its values
        // in any result, whatever name the query gives them.
        if (table.compare(QLatin1String("yh"), Qt::CaseInsensitive) == 0
            && name.compare(QLatin1String("yhmm"), Qt::CaseInsensitive) == 0)
            m_passwordColumn = key;
    }
    return true;
}

// The values are text parameters $1, $2 and so on; their number is taken from the list, so the
// query must use exactly that many.
bool PgEngine::hasRows(const char* query, const QList<const char*>& values, bool* has)
{
    Result result(
        PQexecParams(m_conn, query, int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return failResult(result.get());
    *has = PQntuples(result.get()) > 0;
    return true;
}

// An empty column asks only whether the table exists, since ($2 = '' or …) then holds for each of
// its columns. Names compare without case, so T_KH_INFO finds t_kh_info.
bool PgEngine::hasColumn(const char* table, const char* column, bool* has)
{
    return hasRows("select 1 from information_schema.columns where table_schema = 'public' "
                   "and lower(table_name) = lower($1) and ($2 = '' or lower(column_name) = lower($2))",
        { table, column }, has);
}

// The name is lowered on the server to match a trigger created without quotes; the triggers
// PostgreSQL makes for constraints are left out.
bool PgEngine::hasTrigger(const char* name, bool* has)
{
    return hasRows("select 1 from pg_trigger where tgname = lower($1) and not tgisinternal", { name }, has);
}

// A database without T_KH_INFO is taken to hold no account tables and gets no upgrades. An upgrade
// is skipped when its column exists, or, when no column is given, when the trigger named in its
// table field exists, so running this on every open applies each upgrade once. Each script runs in
// its own transaction; on failure it is rolled back, and the script's error is kept rather than
// ROLLBACK's.
bool PgEngine::upgradeSchema()
{
    bool accountTables = false;
    if (!hasColumn("T_KH_INFO", "", &accountTables))
        return false;
    if (!accountTables)
        return true;
    // The same upgrades as on SQLite, from the same scripts.
    for (const SchemaUpgrade& upgrade : schemaUpgrades()) {
        bool has = false;
        if (!(upgrade.column ? hasColumn(upgrade.table, upgrade.column, &has)
                             : hasTrigger(upgrade.table, &has)))
            return false;
        if (has)
            continue;
        const QString script = schemaScript(QLatin1String(upgrade.script));
        if (script.isEmpty())
            return fail(QStringLiteral("缺少数据库更新脚本 %1.sql").arg(QLatin1String(upgrade.script)));
        if (!command("BEGIN"))
            return false;
        if (!executeScript(script) || !command("COMMIT")) {
            const QString error = m_error;
            command("ROLLBACK");
            return fail(error);
        }
    }
    // An index script runs only when one of its indexes is missing: creating
    // an index, even one that exists, waits for every open write transaction.
    static const QRegularExpression indexName(
        QStringLiteral("CREATE\\s+INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // For example, a script that creates idx_a and idx_b gives the list idx_a,idx_b. If only idx_a
    // is found, the count of 1 is below 2 and the whole script runs, and IF NOT EXISTS skips
    // idx_a. A script with no such statement gives an empty list and a count of 0, which is not
    // below 0, so it never runs.
    for (const QString& name : indexScripts()) {
        const QString script = schemaScript(name);
        if (script.isEmpty())
            return fail(QStringLiteral("缺少数据库更新脚本 %1.sql").arg(name));
        QStringList names;
        for (const QRegularExpressionMatch& m : indexName.globalMatch(script))
            names << m.captured(1).toLower();
        const QByteArray list = names.join(u',').toUtf8();
        const char* values[] = { list.constData() };
        Result present(PQexecParams(m_conn,
            "select count(*) from pg_indexes where schemaname = 'public' "
            "and lower(indexname) = any(string_to_array($1, ','))",
            1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(present.get()) != PGRES_TUPLES_OK)
            return failResult(present.get());
        if (QByteArray(PQgetvalue(present.get(), 0, 0)).toInt() < names.size() && !executeScript(script))
            return false;
    }
    return true;
}

// The SQLite script is rewritten by pg::schemaScript and runs as one command. The declared types
// are then reloaded, since the script may have added or changed columns.
bool PgEngine::executeScript(const QString& schemaSql)
{
    QString error;
    const QString native = pg::schemaScript(schemaSql, &error);
    if (native.isEmpty() && !error.isEmpty())
        return fail(error);
    return command(native.toUtf8().constData()) && loadDeclaredTypes();
}

// Always fails: a database on the server is not copied as a file, and the message points to the
// backup tool instead.
bool PgEngine::copyTo(const QString& path)
{
    Q_UNUSED(path);
    return fail(QStringLiteral("PostgreSQL 上的数据库由 qxd-backup 用 pg_dump 备份"));
}

// Savepoints end with their transaction, so m_savepoint is reset and the next run() does not try
// to release one; commit() and rollback() do the same.
bool PgEngine::begin()
{
    m_savepoint = false;
    return command("BEGIN");
}

bool PgEngine::commit()
{
    m_savepoint = false;
    return command("COMMIT");
}

bool PgEngine::rollback()
{
    m_savepoint = false;
    return command("ROLLBACK");
}

// A failed transaction, PQTRANS_INERROR, is still open until it is rolled back, and PQTRANS_ACTIVE
// means a command is in progress inside the session.
bool PgEngine::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// Names are lowered because pg_get_serial_sequence folds its argument as an identifier and the
// tables use lower-case names. A column without a sequence gives null from pg_get_serial_sequence,
// and a sequence never used has a null last value; coalesce turns both into 0.
bool PgEngine::autoNumberCounter(const QString& table, const QString& column, qint64* last)
{
    *last = 0;
    if (!m_conn)
        return fail(QStringLiteral("数据库连接没有打开"));
    const QByteArray t = table.toLower().toUtf8(), c = column.toLower().toUtf8();
    const char* values[] = { t.constData(), c.constData() };
    // An identity's sequence does not move when rows bring their own keys.
    Result result(
        PQexecParams(m_conn, "select coalesce(pg_sequence_last_value(pg_get_serial_sequence($1, $2)), 0)", 2,
            nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return failResult(result.get());
    *last = QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
    return true;
}

// Worked values: last 41 gives setval(seq, 41, true), so the next key is 42. Last 0 gives
// setval(seq, 1, false), so the next key is 1. A negative last also gives 1 through greatest().
bool PgEngine::setAutoNumberCounter(const QString& table, const QString& column, qint64 last)
{
    if (!m_conn)
        return fail(QStringLiteral("数据库连接没有打开"));
    const QByteArray t = table.toLower().toUtf8(), c = column.toLower().toUtf8();
    const QByteArray value = QByteArray::number(last);
    const char* values[] = { t.constData(), c.constData(), value.constData() };
    // The next key is last + 1; a table that never had a key starts at 1.
    Result result(PQexecParams(m_conn,
        "select setval(pg_get_serial_sequence($1, $2), greatest($3::bigint, 1), $3::bigint > 0)", 3, nullptr,
        values, nullptr, nullptr, 0));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK || failResult(result.get());
}

// The lock is a transaction-level advisory lock: it waits while another session holds the same key
// and is released at commit or rollback. Outside a transaction it ends with the statement itself.
// The key is upper-cased and prefixed before hashtext makes it a number, so 'ab' and 'AB' take the
// same lock.
bool PgEngine::lockCounter(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    const char* values[] = { utf8.constData() };
    Result result(PQexecParams(m_conn, "select pg_advisory_xact_lock(hashtext('qxd.DH.' || upper($1)))", 1,
        nullptr, values, nullptr, nullptr, 0));
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK || failResult(result.get());
}

// Returns an empty text to allow the statement, or the message to fail with. The first check holds
// for every session: rows may be asked only of select, with or values, and neither select nor
// values may be executed, while with is allowed either way because it may hold a write. For
// example, "(select 1)" has no first word, so it is refused when rows are wanted. The checks after
// m_guarded hold only for guarded sessions.
QString PgEngine::refusal(const QList<jet::Token>& tokens, bool wantRows) const
{
    const QString first = firstWord(tokens);
    if (wantRows) {
        if (first != QLatin1String("select") && first != QLatin1String("with")
            && first != QLatin1String("values"))
            return QStringLiteral("该语句不返回结果集，请用执行方式运行");
    } else if (first == QLatin1String("select") || first == QLatin1String("values")) {
        return QStringLiteral("该语句返回结果集，请用打开方式运行");
    }
    if (!m_guarded)
        return {};
    // A workstation's statements read and write rows, nothing else.
    static const QStringList allowed
        = { QStringLiteral("select"), QStringLiteral("with"), QStringLiteral("values"),
              QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete") };
    if (first == QLatin1String("vacuum"))
        return QStringLiteral("服务器不执行 VACUUM 语句");
    if (first == QLatin1String("attach") || first == QLatin1String("detach"))
        return QStringLiteral("服务器不执行附加或分离数据库的语句");
    if (first == QLatin1String("pragma"))
        return QStringLiteral("服务器不执行 PRAGMA 语句");
    if (!allowed.contains(first))
        return first == QLatin1String("begin") || first == QLatin1String("commit")
                || first == QLatin1String("rollback") || first == QLatin1String("savepoint")
                || first == QLatin1String("release") || first == QLatin1String("start")
                || first == QLatin1String("end") || first == QLatin1String("abort")
            ? QStringLiteral(
                "事务只能由 BeginTrans、CommitTrans 和 RollbackTrans 控制，不能在语句中开始或结束")
            : QStringLiteral("服务器不执行改变数据库结构的语句");
    // The significant words, to find what a statement writes and names.
    QStringList words;
    // Quoted names lose their quotes and are lowered, so "YH" counts as yh. Strings, numbers,
    // spaces and comments are left out, so indexes into words count only these tokens.
    for (const jet::Token& t : tokens) {
        if (t.kind == jet::Token::Word)
            words << t.text.toLower();
        else if (t.kind == jet::Token::QuotedName)
            words << t.text.mid(1, t.text.size() - 2).toLower();
        else if (t.kind == jet::Token::Symbol)
            words << t.text;
    }
    for (const QString& w : words) {
        if (w == QLatin1String("load_extension"))
            return QStringLiteral("服务器不加载扩展");
        // Settings of the session (the role, the guards) are the server's.
        if (w == QLatin1String("set_config") || w == QLatin1String("current_setting")
            || w.startsWith(QLatin1String("pg_")) || w.startsWith(QLatin1String("lo_"))
            || w == QLatin1String("dblink"))
            return QStringLiteral("服务器不执行函数 %1").arg(w);
    }
    // The word after the first occurrence of the given word; for example, in "insert into yh (…)"
    // the word after into is yh.
    const auto target = [&](const QString& after) {
        const qsizetype at = words.indexOf(after);
        return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
    };
    // An update of yh is refused only when it names yhmm somewhere, so the users' other columns
    // can still be changed by a statement.
    if (first == QLatin1String("insert") && target(QStringLiteral("into")) == QLatin1String("yh"))
        return QStringLiteral("用户只能通过用户管理添加");
    if (first == QLatin1String("update") && target(QStringLiteral("update")) == QLatin1String("yh")
        && words.contains(QLatin1String("yhmm")))
        return QStringLiteral("密码只能通过用户管理修改");
    if (first == QLatin1String("update") && target(QStringLiteral("update")) == QLatin1String("logfile"))
        return QStringLiteral("操作日志不能修改");
    if (first == QLatin1String("delete") && target(QStringLiteral("from")) == QLatin1String("logfile"))
        return QStringLiteral("操作日志只能在日志查看中按日期段删除");
    return {};
}

// Each token that names yhmm, bare or quoted, becomes a text NULL, and a qualifier joined to it by
// a dot is blanked with it. Tokens are reassembled only when something changed; otherwise the text
// is returned as it came.
QString PgEngine::withoutPasswords(QList<jet::Token> tokens, const QString& sql)
{
    // The users' password hashes never leave the server: a workstation's
    // statement reads the column as NULL wherever it names it, as on SQLite.
    const auto significant = [&](qsizetype i, int step) {
        for (i += step; i >= 0 && i < tokens.size(); i += step)
            if (tokens[i].kind != jet::Token::Space && tokens[i].kind != jet::Token::Comment)
                return i;
        return qsizetype(-1);
    };
    const auto isWord = [&](qsizetype i, QLatin1String word) {
        return i >= 0 && tokens[i].kind == jet::Token::Word
            && tokens[i].text.compare(word, Qt::CaseInsensitive) == 0;
    };
    const auto isSymbol = [&](qsizetype i, QChar c) {
        return i >= 0 && tokens[i].kind == jet::Token::Symbol && tokens[i].text == c;
    };
    bool changed = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const jet::Token& t = tokens[i];
        const bool names
            = (t.kind == jet::Token::Word && t.text.compare(QLatin1String("yhmm"), Qt::CaseInsensitive) == 0)
            || (t.kind == jet::Token::QuotedName
                && t.text.mid(1, t.text.size() - 2).compare(QLatin1String("yhmm"), Qt::CaseInsensitive) == 0);
        if (!names)
            continue;
        // A qualified name (YH.YHMM, "a"."yhmm") goes whole.
        qsizetype from = i;
        if (const qsizetype dot = significant(i, -1); isSymbol(dot, u'.')) {
            const qsizetype qualifier = significant(dot, -1);
            if (qualifier >= 0)
                from = qualifier;
        }
        const qsizetype before = significant(from, -1), after = significant(i, 1);
        // In a select list the column keeps its name.
        const bool listed = (isWord(before, QLatin1String("select"))
                                || isWord(before, QLatin1String("distinct")) || isSymbol(before, u','))
            && (after < 0 || isSymbol(after, u',') || isWord(after, QLatin1String("from")));
        // The replaced tokens become empty space tokens rather than being removed, so the indexes
        // of the loop stay valid.
        for (qsizetype k = from; k < i; ++k)
            tokens[k] = { jet::Token::Space, QString() };
        tokens[i] = { jet::Token::Word,
            listed ? QStringLiteral("NULL::text AS yhmm") : QStringLiteral("NULL::text") };
        changed = true;
    }
    if (!changed)
        return sql;
    QString out;
    for (const jet::Token& t : tokens)
        out += t.text;
    return out;
}

// Reads results until the sync result, then leaves pipeline mode. A null result only ends one
// statement's results, so the loop goes on. A broken connection ends the loop with pipeline mode
// still on.
void PgEngine::drainPipeline()
{
    // What is left of the pipeline up to its sync point, then back to one
    // statement at a time.
    while (PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF) {
        Result res { nextResult() };
        if (!res) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                break;
            continue; // the end of one statement's results
        }
        if (PQresultStatus(res.get()) == PGRES_PIPELINE_SYNC) {
            PQexitPipelineMode(m_conn);
            break;
        }
    }
}

// Waits in slices of 50 ms, so the deadline and the interrupt check are tested while the server
// works. On the first reason it sends one cancel request, and m_cancelled stops any further
// checks. It keeps reading because the server answers the cancel with an error result, which
// failResult turns into the reason. A poll error other than EINTR, or a failed read, stops the
// waiting and leaves the rest to PQgetResult.
PGresult* PgEngine::nextResult()
{
    while (PQisBusy(m_conn)) {
        pollfd descriptor { PQsocket(m_conn), POLLIN, 0 };
        const int ready = poll(&descriptor, 1, 50);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && !PQconsumeInput(m_conn))
            break;
        if (m_cancelled)
            continue;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QString reason;
        if (m_deadlineMs > 0 && now > m_deadlineMs)
            reason = QStringLiteral("语句执行超过 %1 秒的限制，已中止").arg(m_limits.maxSeconds);
        else if (m_interruptCheck)
            reason = m_interruptCheck();
        if (!reason.isEmpty()) {
            m_cancelled = true;
            m_cancelReason = reason;
            if (PGcancel* cancel = PQgetCancel(m_conn)) {
                char message[256];
                PQcancel(cancel, message, sizeof message);
                PQfreeCancel(cancel);
            }
        }
    }
    return PQgetResult(m_conn);
}

// The steps, in order: translate, tokenize the rewritten text, refuse, hide the passwords when
// guarded, call beforeSteps, send, and read. The refusal and the password rewrite see the
// PostgreSQL text, not the client's. If beforeSteps returns false, the call ends before anything
// is sent.
bool PgEngine::run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
    qint64* rowsAffected, ResultParts* parts, const std::function<bool()>& beforeSteps)
{
    if (!m_conn)
        return fail(QStringLiteral("数据库连接没有打开"));
    m_error.clear();
    QString translateError;
    QString sql = pg::translate(jetSql, &translateError);
    if (sql.isEmpty())
        return fail(translateError.isEmpty() ? QStringLiteral("SQL 语句为空") : translateError);
    // One reading of the rewritten statement serves both checks.
    QList<jet::Token> tokens = jet::tokenize(sql);
    if (const QString refused = refusal(tokens, wantRows); !refused.isEmpty())
        return fail(refused);
    const bool readsOnly = wantRows && readsOnlyRows(tokens); // may end early when asked
    if (m_guarded)
        sql = withoutPasswords(std::move(tokens), sql);
    if (beforeSteps && !beforeSteps())
        return false;

    // Inside a transaction a failed statement is undone alone, as on SQLite:
    // the statement runs under a savepoint, sent with it in one pipeline so
    // that the savepoint costs no round trip of its own.
    const bool guardedBySavepoint = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    // Keeps the statement's error across the ROLLBACK TO, whose own failure would otherwise
    // replace m_error; the rollback runs only when the transaction is in error.
    const auto undo = [&] {
        const QString message = m_error;
        if (guardedBySavepoint && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            command("ROLLBACK TO SAVEPOINT qxd_statement");
        m_error = message;
        return false;
    };
    // With no parameters, PQsendQueryParams still uses the extended protocol, which accepts only
    // one statement and is allowed in pipeline mode.
    const auto send = [&](const char* statement) {
        return PQsendQueryParams(m_conn, statement, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    const QByteArray utf8 = sql.toUtf8();
    // With m_savepoint set, the pipeline is RELEASE, SAVEPOINT, the statement, then sync, so
    // savepoints do not pile up over a long transaction.
    if (guardedBySavepoint) {
        const bool sent = PQenterPipelineMode(m_conn) == 1
            && (!m_savepoint || send("RELEASE SAVEPOINT qxd_statement")) && send("SAVEPOINT qxd_statement")
            && send(utf8.constData()) && PQpipelineSync(m_conn) == 1;
        QString savepointError;
        // The pending results are those of RELEASE, when it was sent, and of SAVEPOINT; for
        // example, with m_savepoint set, pending is 2. Each result set ends with a null result,
        // and the statement's results are left for the loop below.
        for (int pending = sent ? (m_savepoint ? 2 : 1) : 0; pending > 0; --pending) {
            while (Result res { nextResult() })
                if (PQresultStatus(res.get()) != PGRES_COMMAND_OK && savepointError.isEmpty()) {
                    failResult(res.get());
                    savepointError = m_error;
                }
        }
        // If sending or either savepoint command fails, the rest of the pipeline, including the
        // statement, is read and discarded up to the sync, and then undo() rolls back if needed.
        if (!sent || !savepointError.isEmpty()) {
            if (!sent)
                failResult(nullptr);
            else
                m_error = savepointError;
            const QString message = m_error;
            drainPipeline();
            m_error = message;
            return undo();
        }
        // The next run() in this transaction releases this savepoint first.
        m_savepoint = true;
    } else if (!send(utf8.constData())) {
        // One statement only: the extended protocol refuses several.
        return failResult(nullptr) || undo();
    }
    // Single-row mode has to be set before the statement's first result is read; in pipeline mode
    // the savepoint results have already been read, so it applies to the statement. Each row then
    // arrives as a PGRES_SINGLE_TUPLE result, followed by an empty PGRES_TUPLES_OK.
    if (wantRows)
        PQsetSingleRowMode(m_conn);
    // A limit of 0 means no deadline; a maxSeconds of 30 puts the deadline 30 000 ms after now.
    m_deadlineMs
        = m_limits.maxSeconds > 0 ? QDateTime::currentMSecsSinceEpoch() + m_limits.maxSeconds * 1000LL : 0;
    m_cancelled = false;
    m_cancelReason.clear();

    int columnCount = -1;
    std::vector<Oid> types;
    std::vector<bool> hidden; // the password hashes read as NULL
    // A sink exists only when a RowSet is given; without one the rows are read and dropped.
    std::optional<ResultSink> sink;
    if (result)
        sink.emplace(m_limits, result, encoder, parts);
    QString failure; // the statement's own error; the results are drained first
    bool halted = false; // the workstation wants no more rows: the rest is drained
    const auto cancelStatement = [&] {
        if (PGcancel* cancel = PQgetCancel(m_conn)) {
            char text[256];
            PQcancel(cancel, text, sizeof text);
            PQfreeCancel(cancel);
        }
    };
    const auto stop = [&](const QString& message) {
        failure = message;
        cancelStatement();
    };
    // Every result is read to the end, even after a failure or a halt, so the connection is free
    // for the next command.
    while (Result res { nextResult() }) {
        const ExecStatusType status = PQresultStatus(res.get());
        if (!failure.isEmpty() || halted)
            continue; // drained (a halted statement's cancel error included)
        // The first error is kept, and the results that follow it are only drained.
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
            failResult(res.get());
            failure = m_error;
            continue;
        }
        // PQcmdTuples gives an empty text for commands without a count, which reads as 0.
        if (status == PGRES_COMMAND_OK) {
            if (rowsAffected)
                *rowsAffected = QByteArray(PQcmdTuples(res.get())).toLongLong();
            continue;
        }
        if ((status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) || !sink)
            continue;
        // The columns are set up from the first result with rows in it. A query that returns no
        // rows still ends with a PGRES_TUPLES_OK carrying its columns, so they are added then.
        if (columnCount < 0) {
            columnCount = PQnfields(res.get());
            for (int c = 0; c < columnCount; ++c) {
                types.push_back(PQftype(res.get(), c));
                const QPair<quint32, int> source(PQftable(res.get(), c), PQftablecol(res.get(), c));
                // A computed column has table oid 0 and is never hidden. Hiding needs m_guarded,
                // so an unguarded session reads the stored values.
                hidden.push_back(m_guarded && source.first != 0 && source == m_passwordColumn);
                QString name = QString::fromUtf8(PQfname(res.get(), c));
                FieldType type = typeOfOid(types.back());
                // A table's column under its own name keeps its declared spelling and type.
                if (const auto declared = m_declared.constFind(source); declared != m_declared.cend()) {
                    if (name.compare(declared->name, Qt::CaseInsensitive) == 0)
                        name = declared->name;
                    type = declared->type;
                }
                sink->addColumn(name, type);
            }
        }
        if (status == PGRES_TUPLES_OK)
            continue; // the end of the rows
        // A non-empty text from beginRow becomes the statement's error and cancels it.
        if (const QString limit = sink->beginRow(); !limit.isEmpty()) {
            stop(limit);
            continue;
        }
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(res.get(), 0, c) || hidden[size_t(c)]) {
                sink->appendNull();
                continue;
            }
            const char* text = PQgetvalue(res.get(), 0, c);
            const int size = PQgetlength(res.get(), 0, c);
            // A maxValueBytes of 0 means no limit. The length checked is that of the text form the
            // server sent. After the break, endRow is skipped because failure is set, and the sink
            // drops the rows at the end.
            if (m_limits.maxValueBytes > 0 && size > m_limits.maxValueBytes) {
                stop(QStringLiteral("值超过 %1 字节的限制").arg(m_limits.maxValueBytes));
                break;
            }
            switch (types[size_t(c)]) {
            case kBool:
                // A bool arrives in text form as t or f.
                sink->appendInteger(text[0] == 't' ? 1 : 0);
                break;
            case kInt2:
            case kInt4:
            case kInt8:
            case kOid:
                sink->appendInteger(QByteArray(text, size).toLongLong());
                break;
            case kFloat4:
            case kFloat8:
            case kNumeric:
                sink->appendDouble(QByteArray(text, size).toDouble());
                break;
            case kDate:
            case kTimestamp:
            case kTimestampTz: {
                // The session's datestyle sends ISO text. The first 19 characters, the date and
                // time to the second, drop any fraction and zone offset before being put into the
                // stored form.
                const QByteArray stored
                    = formatDateText(parseDateText(QString::fromUtf8(text, size).left(19))).toUtf8();
                sink->appendText(stored.constData(), int(stored.size()));
                break;
            }
            case kBytea: {
                size_t length = 0;
                // PQunescapeBytea decodes the text form into bytes in a buffer that libpq
                // allocates, which must be freed with PQfreemem.
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
                sink->appendBytes(reinterpret_cast<const char*>(bytes), int(length));
                PQfreemem(bytes);
                break;
            }
            default:
                sink->appendText(text, size);
            }
        }
        // When endRow fails, three cases follow. A stop the client asked for halts a read-only
        // query with a cancel. A query that may write is never cut short, so the stop is ignored
        // and every row is read. If no stop was asked, the rows could not be delivered, and that
        // is an error.
        if (failure.isEmpty() && !sink->endRow()) {
            if (sink->stopAsked() && readsOnly) {
                halted = true;
                cancelStatement();
            } else if (!sink->stopAsked()) {
                stop(QStringLiteral("结果未能送达，查询已中止"));
            } else {
                sink->ignoreStop();
            }
        }
    }
    // The deadline is cleared so that draining the pipeline through nextResult() cannot send a
    // cancel of its own.
    m_deadlineMs = 0;
    if (guardedBySavepoint)
        drainPipeline();
    // A cancel reason counts only when no other error came first. A halt does not set m_cancelled,
    // so its cancel error is never reported, and the call succeeds with the rows read so far.
    if (failure.isEmpty() && m_cancelled)
        failure = m_cancelReason;
    // The cancel of a halted statement leaves the transaction failed: back to
    // before the statement, which only read.
    if (halted && failure.isEmpty() && guardedBySavepoint && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        command("ROLLBACK TO SAVEPOINT qxd_statement");
    // A connection lost during the statement is reported even when no result said so.
    if (failure.isEmpty() && PQstatus(m_conn) != CONNECTION_OK)
        failure = QStringLiteral("与 PostgreSQL 服务器的连接已断开：%1")
                      .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    // On failure the sink is told to drop its rows, and undo() rolls back to the savepoint when
    // the transaction is in error.
    if (!failure.isEmpty()) {
        if (sink)
            sink->dropRows();
        m_error = failure;
        return undo();
    }
    // Reached only when every result was read without an error.
    if (sink)
        sink->settleTypes();
    return true;
}

} // namespace qxd
