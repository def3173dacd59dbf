// qxd-bench --vs-postgres: the same customers and the same work on our server
// and on a throwaway PostgreSQL reached through libpq, in one run, so that
// the figures read as ratios on a shared, noisy machine. Ends with a Markdown
// table for docs/performance.md.
#include "bench/VsPostgres.h"

#include "bench/BenchOutput.h"
#include "bench/ConcurrentSaves.h"
#include "bench/CustomerWork.h"
#include "bench/ProcessMemory.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgConnection.h"

#include "bench/FigureText.h"
#include "client/customers/CustomerSearch.h"
#include "common/core/SqlQuote.h"
#include "common/net/RemoteConnection.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PinyinKey.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <memory>

namespace {

// One line of the closing table: a figure of ours, PostgreSQL's, and ours ÷ PostgreSQL.
struct Comparison {
    // Label text of the line.
    QString what;
    // Both figures are stored already formatted; only the ratio keeps a number.
    QString ours;
    QString postgres;
    double ratio = -1; // negative: no ratio
};

class ComparisonTable {
public:
    // Formats both figures when added and takes the ratio from the raw values: ours 0.42 s against
    // PostgreSQL 0.30 s gives 1.40. A negative figure on either side, or a zero reference, leaves
    // the ratio negative, which prints as a dash.
    void add(const QString& what, double ours, double postgres, const QString& unit, int decimals)
    {
        m_lines.append({ what, figureText(ours, unit, decimals), figureText(postgres, unit, decimals),
            ratioOf(ours, postgres) });
        const Comparison& line = m_lines.last();
        out() << "    " << what << ": ours " << line.ours << ", PostgreSQL " << line.postgres << "\n";
        out().flush();
    }

    void print(const QString& postgresName) const
    {
        // The PostgreSQL column header carries the server's version name, as read at the start of
        // the run.
        out() << "\n| | ours | " << postgresName << " | ours ÷ PostgreSQL |\n|---|---|---|---|\n";
        for (const Comparison& line : m_lines)
            out() << "| " << line.what << " | " << line.ours << " | " << line.postgres << " | "
                  << ratioText(line.ratio) << " |\n";
        out().flush();
    }

private:
    QList<Comparison> m_lines;
};

// A negative kB reading (unreadable) stays -1 so it prints as a dash; 2048 kB gives 2.0 MiB.
double mib(qint64 kb)
{
    return kb < 0 ? -1 : double(kb) / 1024;
}

// The first three fields of /proc/loadavg, the 1-, 5- and 15-minute load averages; "?" when the
// file cannot be read.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

// A position in customerColumns() is also the position of that value in customerValues().
int columnIndex(const QString& name)
{
    return int(customerColumns().indexOf(name));
}

// The pinyin key of a customer's names as our database's trigger computes it.
QString pinyinKeyOf(const QStringList& values)
{
    // The key is computed from the short name and the full name only, so other values do not
    // change it.
    return qxd::jet::pinyinKey({ values[columnIndex(QStringLiteral("N_KH_S_NAME"))],
        values[columnIndex(QStringLiteral("N_KH_NAME"))] });
}

// N_PY_KEY of the filled customers, by number (index 0: customer 0, which
// only the saves write). PostgreSQL has no pinyin function, so its rows get
// the keys our database computed: the same text in both.
QStringList readPinyinKeys(const QString& folder, int count)
{
    // N_ID order is customer-number order because the keys are zero-padded, so row i holds
    // customer i + 1 and lands at index i + 1.
    qxd::JetDatabase db;
    qxd::RowSet rows;
    if (!db.open(qxd::accountSetPath(folder, QStringLiteral("1")))
        || !db.query(QStringLiteral("select N_PY_KEY from T_KH_INFO order by N_ID"), rows))
        die(db.errorString());
    if (rows.rows.size() != count)
        die(QStringLiteral("expected %1 customers, found %2").arg(count).arg(rows.rows.size()));
    // Customer 0 is never filled; its key is computed here so that save number 0 finds one.
    QStringList keys { pinyinKeyOf(customerValues(benchCustomerId(0), 0)) };
    keys.reserve(count + 1);
    for (const qxd::Row& row : std::as_const(rows.rows))
        keys.append(row.first().toString());
    // Checks one stored key against the local computation, so the keys handed to PostgreSQL are
    // known to match what the trigger writes.
    if (keys[1] != pinyinKeyOf(customerValues(benchCustomerId(1), 1)))
        die(QStringLiteral("the pinyin key of customer 1 differs from the database's: %1").arg(keys[1]));
    return keys;
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// T_KH_INFO as PostgreSQL types it, with N_PY_KEY and N_SEARCH after the 45
// columns as in ours. N_SEARCH is what our triggers keep: the searched
// columns and the pinyin key joined with char(31).
QByteArray customerTable()
{
    // Columns starting with D_ become date, all others text, and N_ID is the primary key.
    QStringList columns;
    for (const QString& name : customerColumns()) {
        QString column = name
            + (name.startsWith(QLatin1String("D_")) ? QStringLiteral(" date") : QStringLiteral(" text"));
        if (name == QLatin1String("N_ID"))
            column += QStringLiteral(" primary key");
        columns << column;
    }
    columns << QStringLiteral("N_PY_KEY text");
    QStringList joined;
    for (const char* name : { "N_KH_ID", "N_KH_S_NAME", "N_KH_NAME", "N_LIANXIREN", "N_KH_LY", "N_KY_PHASE",
             "N_STATE", "N_KH_JB", "N_PY_KEY" })
        joined << QStringLiteral("coalesce(%1, '')").arg(QLatin1String(name));
    // A stored generated column recomputes N_SEARCH on every insert. coalesce keeps a null field
    // from turning the whole concatenation null, since || with a null yields null.
    columns << QStringLiteral("N_SEARCH text generated always as (%1) stored")
                   .arg(joined.join(QStringLiteral(" || chr(31) || ")));
    return utf8(QStringLiteral("create table T_KH_INFO (%1)").arg(columns.join(QStringLiteral(", "))));
}

// "($1, ..., $46, default)" for the row that starts at parameter `first`.
QString insertRow(int first)
{
    // i runs from 0 to 45, giving 46 placeholders: 45 columns plus N_PY_KEY. insertRow(1) yields
    // "($1,...,$46,default)", and a second row starts at $47.
    QStringList places;
    for (int i = 0; i <= customerColumns().size(); ++i)
        places << u'$' + QString::number(first + i);
    places << QStringLiteral("default"); // N_SEARCH
    return u'(' + places.join(u',') + u')';
}

// 46 parameters in the order insertRow numbers them: the 45 values, then the pinyin key.
QList<QByteArray> insertParams(const QString& id, int n, const QString& pinyinKey)
{
    QList<QByteArray> params;
    for (const QString& value : customerValues(id, n))
        params << utf8(value);
    params << utf8(pinyinKey);
    return params;
}

// PostgreSQL's plan of a statement on one line, to tell why a figure is what it is.
QString planOf(PgConnection& pg, const QByteArray& sql, const QList<QByteArray>& params = {})
{
    // Each row of the explain output is one plan line; on failure the error text is returned
    // instead, so the caller's report still prints.
    const PgResult plan = pg.execParams("explain (costs off) " + sql, params);
    if (!plan)
        return pg.errorString();
    QStringList lines;
    for (int i = 0; i < PQntuples(plan.get()); ++i)
        lines << QString::fromUtf8(PQgetvalue(plan.get(), i, 0)).trimmed();
    return lines.join(QStringLiteral(" / "));
}

void commandOrDie(PgConnection& pg, const QByteArray& sql)
{
    // Only the first 200 bytes of the statement go into the message, as a multi-row insert can be
    // very long.
    if (!pg.command(sql))
        die(QStringLiteral("PostgreSQL: %1\n%2").arg(pg.errorString(), QString::fromUtf8(sql.left(200))));
}

// The same customers as fillCustomers(), the counter and the log table; the
// trigram index after the rows (faster than row by row), then statistics and
// a checkpoint, so that the measured steps find a settled database.
void fillPostgres(PgConnection& pg, int count, const QStringList& pinyinKeys)
{
    // pg_trgm provides gin_trgm_ops, which the index below needs.
    commandOrDie(pg, "create extension pg_trgm");
    commandOrDie(pg, customerTable());
    commandOrDie(pg, "create table DH (tableName text primary key, dh text)");
    // The counter starts at all zeros, so the first save gets number 00000001.
    commandOrDie(pg, "insert into DH values ('T_KH_INFO', '00000000')");
    commandOrDie(pg,
        "create table LogFile (NO bigint generated always as identity primary key, Time_CZ timestamp, "
        "Table_CZ text, Person text, Ting text, Computer text, Remark text)");
    // All batches go into one transaction, committed once at the end.
    commandOrDie(pg, "begin");
    // 1000 rows × 46 parameters = 46,000, within libpq's 65,535 parameters a statement.
    const int batch = 1000; // 46 parameters a row: within libpq's 65,535
    for (int first = 1; first <= count; first += batch) {
        // For count 2,500 the batches are 1–1,000, 1,001–2,000 and 2,001–2,500.
        const int last = qMin(count, first + batch - 1);
        QStringList rows;
        QList<QByteArray> params;
        for (int n = first; n <= last; ++n) {
            // Placeholders go on from the parameters gathered so far: the k-th row of a batch
            // (from 0) starts at $46k+1.
            rows << insertRow(int(params.size()) + 1);
            params << insertParams(benchCustomerId(n), n, pinyinKeys[n]);
        }
        if (!pg.execParams(utf8(QStringLiteral("insert into T_KH_INFO values ") + rows.join(u',')), params))
            die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
    }
    commandOrDie(pg, "commit");
    // The GIN index is built once over all rows instead of being updated row by row.
    commandOrDie(pg, "create index T_KH_INFO_SEARCH on T_KH_INFO using gin (N_SEARCH gin_trgm_ops)");
    // VACUUM cannot run inside a transaction block, so it follows the commit; it also refreshes
    // planner statistics.
    commandOrDie(pg, "vacuum analyze");
    commandOrDie(pg, "checkpoint");
}

// No database name is passed, so the connection opens the cluster's default database, the one
// fillPostgres fills.
void connectPostgresOrDie(PgConnection& pg, const PgCluster& cluster)
{
    if (!pg.connect(cluster.host(), cluster.port(), cluster.user()))
        die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
}

// select * of the whole table, three rounds of PostgreSQL then ours; memory
// on the first round. Each side's freed memory goes back to the system before
// the other starts, so neither grows into the other's free blocks.
void compareWholeTable(
    const ServerProcess& server, const PgCluster& cluster, int rowCount, ComparisonTable& table)
{
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    PgConnection pg;
    connectPostgresOrDie(pg, cluster);
    // The server's process id and, at 1006, the PostgreSQL backend serving this connection: the
    // two processes that do the work, whose peak RSS is compared.
    const QString serverPid = QString::number(server.processId());
    const QString backendPid = QString::number(pg.backendPid());
    struct Figures {
        QList<double> seconds;
        qint64 peakAddedKb = -1, heldAddedKb = -1, serverPeakKb = -1;
    } ours, postgres;
    // Frees spare heap, takes the client's RSS as a base, then resets the client's peak and the
    // server's peak before timing the open. Only the first round records memory: the added peak
    // (VmHWM − base) and the added held RSS (VmRSS − base). Example: base 100 MiB, peak 180, after
    // 150 gives 80 peak and 50 held. A failed server reset leaves -1.
    const auto measure
        = [](Figures& figures, bool first, const QString& serverProcess, const std::function<void()>& open) {
              releaseFreedMemory();
              const qint64 baseKb = statusKb("VmRSS:");
              resetPeakRss();
              const bool serverReset = resetPeakRss(serverProcess);
              QElapsedTimer timer;
              timer.start();
              open();
              figures.seconds.append(double(timer.nsecsElapsed()) / 1e9);
              if (first) {
                  figures.peakAddedKb = statusKb("VmHWM:") - baseKb;
                  figures.heldAddedKb = statusKb("VmRSS:") - baseKb;
                  figures.serverPeakKb = serverReset ? statusKb("VmHWM:", serverProcess) : -1;
              }
          };
    for (int run = 0; run < 3; ++run) {
        PgResult result;
        // PostgreSQL goes first in each round, then ours.
        measure(postgres, run == 0, backendPid, [&] {
            result = pg.exec("select * from T_KH_INFO");
            if (!result)
                die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
        });
        // 47 columns: the 45 customer columns plus N_PY_KEY and N_SEARCH.
        if (PQntuples(result.get()) != rowCount || PQnfields(result.get()) != customerColumns().size() + 2)
            die(QStringLiteral("PostgreSQL gave %1 rows of %2 columns")
                    .arg(PQntuples(result.get()))
                    .arg(PQnfields(result.get())));
        // Names are compared without case, because PostgreSQL returns unquoted identifiers in
        // lower case.
        for (int c = 0; c < customerColumns().size(); ++c)
            if (QString::fromUtf8(PQfname(result.get(), c)).compare(customerColumns()[c], Qt::CaseInsensitive)
                != 0)
                die(QStringLiteral("PostgreSQL's column %1 is %2")
                        .arg(c)
                        .arg(QString::fromUtf8(PQfname(result.get(), c))));
        if (run == 0)
            out() << "    PostgreSQL's backend after the first open: RssAnon "
                  << statusKb("RssAnon:", backendPid) / 1024 << " MiB, RssShmem (shared buffers it read) "
                  << statusKb("RssShmem:", backendPid) / 1024
                  << " MiB; plan: " << planOf(pg, "select * from T_KH_INFO") << "\n";
        // Frees libpq's result before our side is measured, so our base RSS does not include
        // PostgreSQL's rows.
        result.reset();

        // Ours kept as a data set keeps them: the wire bytes, values built on demand.
        qxd::RowStore rows;
        measure(ours, run == 0, serverPid, [&] {
            if (!client.openStore(kComm, QStringLiteral("select * from T_KH_INFO"), rows))
                die(client.errorString());
        });
        if (rows.rowCount() != rowCount || rows.columns().size() != customerColumns().size() + 2)
            die(QStringLiteral("our server gave %1 rows of %2 columns")
                    .arg(rows.rowCount())
                    .arg(rows.columns().size()));
        for (int c = 0; c < customerColumns().size(); ++c)
            if (rows.columns()[c].name.compare(customerColumns()[c], Qt::CaseInsensitive) != 0)
                die(QStringLiteral("our server's column %1 is %2").arg(c).arg(rows.columns()[c].name));
        // Likewise frees our rows before the next PostgreSQL round.
        rows.clear();
    }
    releaseFreedMemory();
    const Stats oursTime = Stats::of(ours.seconds), postgresTime = Stats::of(postgres.seconds);
    const QString rowsText = english().toString(rowCount);
    table.add(QStringLiteral("`select *` of %1 rows: time to the last row in the client (median of 3)")
                  .arg(rowsText),
        oursTime.median, postgresTime.median, QStringLiteral("s"), 2);
    table.add(QStringLiteral("client memory added by that open, peak"), mib(ours.peakAddedKb),
        mib(postgres.peakAddedKb), QStringLiteral("MiB"), 0);
    table.add(QStringLiteral("client memory added by that open, held with the rows"), mib(ours.heldAddedKb),
        mib(postgres.heldAddedKb), QStringLiteral("MiB"), 0);
    table.add(QStringLiteral("server process peak RSS during that open"), mib(ours.serverPeakKb),
        mib(postgres.serverPeakKb), QStringLiteral("MiB"), 0);
}

// A one-row select by key, the same statement text on both, calls taken in turn.
void compareKeyLookup(
    const ServerProcess& server, const PgCluster& cluster, int calls, ComparisonTable& table)
{
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    PgConnection pg;
    connectPostgresOrDie(pg, cluster);
    const QString select = QStringLiteral("select N_ID, N_KH_NAME, N_TEL from T_KH_INFO where N_ID = ");
    const QString oursSql = select + qxd::sqlQuote(benchCustomerId(42));
    // Same statement text on both; only the quoting of the key differs, sqlQuote on ours and the
    // connection's literal quoting for PostgreSQL.
    const QByteArray postgresSql = utf8(select) + pg.literal(benchCustomerId(42));
    QList<double> oursUs, postgresUs;
    QElapsedTimer timer;
    qxd::RowSet rows;
    // Calls alternate, one on ours and then one on PostgreSQL, so background load hits both alike.
    for (int i = 0; i < calls; ++i) {
        timer.start();
        if (!client.open(kComm, oursSql, rows) || rows.rows.size() != 1)
            die(client.errorString());
        oursUs.append(double(timer.nsecsElapsed()) / 1000.0);
        timer.start();
        const PgResult result = pg.exec(postgresSql);
        if (!result || PQntuples(result.get()) != 1)
            die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
        postgresUs.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    const Stats o = Stats::of(oursUs), p = Stats::of(postgresUs);
    table.add(QStringLiteral("one-row select by key, fastest of %1 calls").arg(english().toString(calls)),
        o.fastest, p.fastest, QStringLiteral("µs"), 0);
    table.add(QStringLiteral("one-row select by key, median"), o.median, p.median, QStringLiteral("µs"), 0);
}

// The register's quick search for a text of three characters or more: ours
// with the statements the register sends (a probe of the FTS5 trigram index,
// then the search through the index or in key order), PostgreSQL with
// ILIKE over a pg_trgm GIN index on the same joined column. At most 200 keys
// in key order on both; the first call of each is not counted.
void compareQuickSearch(
    const ServerProcess& server, const PgCluster& cluster, int rowCount, ComparisonTable& table)
{
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    PgConnection pg;
    connectPostgresOrDie(pg, cluster);
    // The loop below makes runs + 1 calls and drops the first, so each median is taken over 7.
    const int runs = 7;
    for (const QString& typed : { QStringLiteral("有限公司"), QStringLiteral("简称4242"),
             QStringLiteral("KHCODE777"), QStringLiteral("zzzz") }) {
        // As the register does it: one probe of the index picks the path.
        const auto oursSearch = [&](qxd::RowSet& rows) {
            // The path defaults to Index. An empty probe goes straight to the index search;
            // otherwise the first value of the probe's result, when it reaches
            // kSearchIndexProbeLimit, switches to the Scan path.
            qxd::SearchPath path = qxd::SearchPath::Index;
            const QString probe = qxd::customerSearchIndexProbe(typed);
            if (!probe.isEmpty()) {
                if (!client.open(kComm, probe, rows))
                    return false;
                if (rows.rows.value(0).value(0).toLongLong() >= qxd::kSearchIndexProbeLimit)
                    path = qxd::SearchPath::Scan;
            }
            return client.open(kComm,
                QStringLiteral("select top 200 N_ID from T_KH_INFO where %1 order by N_ID")
                    .arg(qxd::customerRegisterSearchCondition(typed, path)),
                rows);
        };
        // The backslash is escaped first so the escapes added for % and _ are not doubled. The
        // result makes ILIKE, whose default escape is backslash, match the typed text literally:
        // "a_b" becomes "%a\_b%".
        QString pattern = typed;
        pattern.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        const QList<QByteArray> params { utf8(u'%' + pattern + u'%') };
        const QByteArray postgresSql
            = "select N_ID from T_KH_INFO where N_SEARCH ilike $1 order by N_ID limit 200";
        // The total number of matches, to check that both sides return min(matches, 200) rows.
        const PgResult count
            = pg.execParams("select count(*) from T_KH_INFO where N_SEARCH ilike $1", params);
        if (!count)
            die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
        const qint64 matches = QByteArray(PQgetvalue(count.get(), 0, 0)).toLongLong();
        out() << "    PostgreSQL's plan for \"" << typed << "\": " << planOf(pg, postgresSql, params) << "\n";
        QList<double> oursMs, postgresMs;
        QElapsedTimer timer;
        for (int run = 0; run <= runs; ++run) {
            qxd::RowSet rows;
            timer.start();
            if (!oursSearch(rows))
                die(client.errorString());
            const double oursTook = double(timer.nsecsElapsed()) / 1e6;
            timer.start();
            const PgResult result = pg.execParams(postgresSql, params);
            const double postgresTook = double(timer.nsecsElapsed()) / 1e6;
            if (!result)
                die(QStringLiteral("PostgreSQL: %1").arg(pg.errorString()));
            // Each call's rows must agree between the two sides and with the count, so a timing
            // never comes from different results.
            if (PQntuples(result.get()) != rows.rows.size() || rows.rows.size() != qMin<qint64>(matches, 200))
                die(QStringLiteral("quick search \"%1\": ours found %2 rows, PostgreSQL %3 of %4")
                        .arg(typed)
                        .arg(rows.rows.size())
                        .arg(PQntuples(result.get()))
                        .arg(matches));
            // Round 0 is dropped: it warms caches and connections on both sides.
            if (run > 0) {
                oursMs.append(oursTook);
                postgresMs.append(postgresTook);
            }
        }
        table.add(QStringLiteral("quick search \"%1\" (%2 of %3 customers match), median of %4")
                      .arg(typed, english().toString(matches), english().toString(rowCount))
                      .arg(runs),
            Stats::of(oursMs).median, Stats::of(postgresMs).median, QStringLiteral("ms"), 1);
    }
}

// A register save on PostgreSQL with the same three commits as ours: the
// counter in its own transaction, the customer in a transaction, the log row.
bool savePostgres(PgConnection& pg, int n, const QString& pinyinKey, QString* error)
{
    const auto fail = [&] {
        *error = pg.errorString();
        pg.command("rollback");
        return false;
    };
    // Runs outside begin, so it commits as its own transaction. UPDATE row-locks the DH row until
    // then, so concurrent savers take numbers one at a time. lpad keeps eight digits: '00000041'
    // becomes '00000042'.
    const PgResult number = pg.exec(
        "update DH set dh = lpad((dh::bigint + 1)::text, 8, '0') where tableName = 'T_KH_INFO' returning dh");
    if (!number || PQntuples(number.get()) != 1 || !pg.command("begin"))
        return fail();
    const QString id = QStringLiteral("KH") + QString::fromUtf8(PQgetvalue(number.get(), 0, 0));
    // insertRow(1) gives $1 to $46 for the 46 parameters. The customer commits, then the log row
    // commits by itself: three commits, as in ours.
    if (!pg.execParams(utf8(QStringLiteral("insert into T_KH_INFO values ") + insertRow(1)),
            insertParams(id, n, pinyinKey))
        || !pg.command("commit")
        || !pg.execParams(utf8(QStringLiteral(
                              "insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) values("
                              "'2024-03-15 10:00:00','客户管理','admin','新增','BENCH',$1)")),
            { utf8(QStringLiteral("新增客户：") + id) }))
        return fail();
    return true;
}

void compareSaves(const ServerProcess& server, const PgCluster& cluster, int clients, int seconds,
    const QStringList& pinyinKeys, ComparisonTable& table)
{
    // Ours runs first, then PostgreSQL, each alone on the machine for the same number of seconds.
    const SaveTotals ours = runConcurrentSaves(clients, seconds, [&]() -> Saver {
        auto client = std::make_shared<qxd::RemoteConnection>();
        connectOrDie(*client, server.port());
        return [client](int n, QString* error) { return saveCustomer(*client, n, error); };
    });
    const SaveTotals postgres = runConcurrentSaves(clients, seconds, [&]() -> Saver {
        auto pg = std::make_shared<PgConnection>();
        connectPostgresOrDie(*pg, cluster);
        // pinyinKeys is captured by reference; the caller's list outlives runConcurrentSaves. Save
        // n writes customerValues for n, whose names equal those of filled customer n, so index n
        // holds the right key. Beyond the list the key is computed, and the empty id does not
        // matter because only the two name columns enter it.
        return [pg, &pinyinKeys](int n, QString* error) {
            // Our server's trigger computes the key; PostgreSQL is handed the one it computed.
            const QString key
                = n < pinyinKeys.size() ? pinyinKeys[n] : pinyinKeyOf(customerValues(QString(), n));
            return savePostgres(*pg, n, key, error);
        };
    });
    for (const auto& [name, totals] :
        { std::pair { "ours", &ours }, std::pair { "PostgreSQL", &postgres } }) {
        out() << "    " << name << ", " << clients << " clients: " << totals->saves << " saves, "
              << totals->failures << " failures\n";
        for (const QString& error : totals->firstErrors.mid(0, 3))
            out() << "      failure: " << error << "\n";
    }
    // saves/s over the measured wall time, after every client had connected.
    table.add(QStringLiteral("saves/s with %1 clients (%2 s)").arg(clients).arg(seconds), ours.perSecond(),
        postgres.perSecond(), QString(), 0);
    table.add(QStringLiteral("save latency with %1 clients, 95th percentile").arg(clients),
        Stats::of(ours.latencyMs).p95, Stats::of(postgres.latencyMs).p95, QStringLiteral("ms"), 1);
}

} // namespace

int runVsPostgres(bool quick)
{
    // quick shrinks every size: 10,000 rows, 200 lookups and 2-second save runs, against 100,000,
    // 2,000 and 10 seconds.
    const int rowCount = quick ? 10000 : 100000;
    const int calls = quick ? 200 : 2000;
    const int seconds = quick ? 2 : 10;
    const QString binDir = PgCluster::findBinDir();
    if (binDir.isEmpty())
        die(QStringLiteral(
            "--vs-postgres needs PostgreSQL's server programs (initdb, pg_ctl), found neither in "
            "PATH nor in /usr/lib/postgresql/*/bin; on Debian: apt-get install postgresql"));
    QElapsedTimer total;
    total.start();
    out() << "qxd-bench --vs-postgres: " << rowCount << " customers, " << QThread::idealThreadCount()
          << " CPUs, load average " << loadAverage() << ", "
          << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n";

    ServerProcess server;
    if (!server.isValid())
        die(server.errorString());
    QElapsedTimer timer;
    timer.start();
    // Fills our set in this process, then reads back the keys its trigger wrote, before the server
    // starts and before PostgreSQL is filled with the same keys.
    fillCustomers(server.folder(), rowCount);
    const QStringList pinyinKeys = readPinyinKeys(server.folder(), rowCount);
    out() << "ours: filled " << rowCount << " customers in " << timer.elapsed() << " ms\n";
    out().flush();
    if (!server.start())
        die(server.errorString());

    PgCluster cluster(binDir);
    if (!cluster.isValid() || !cluster.start())
        die(QStringLiteral("PostgreSQL: %1").arg(cluster.errorString()));
    QString postgresName;
    {
        PgConnection pg;
        connectPostgresOrDie(pg, cluster);
        const PgResult version = pg.exec("show server_version");
        // Only the first space-separated word of server_version is kept.
        postgresName = QStringLiteral("PostgreSQL %1")
                           .arg(QString::fromUtf8(PQgetvalue(version.get(), 0, 0)).section(u' ', 0, 0));
        out() << postgresName << " (" << binDir << ") in " << cluster.folder() << ", port " << cluster.port()
              << "\n";
        timer.restart();
        // Timed from the restart above, so only PostgreSQL's fill, index build and analysis are
        // counted.
        fillPostgres(pg, rowCount, pinyinKeys);
        out() << "PostgreSQL: filled " << rowCount << " customers, built the trigram index and analysed in "
              << timer.elapsed() << " ms\n";
        out().flush();
    }

    ComparisonTable table;
    // The whole-table step expects exactly rowCount rows and the search counts cover the filled
    // set, so both come before the saves add customers.
    compareWholeTable(server, cluster, rowCount, table);
    compareKeyLookup(server, cluster, calls, table);
    compareQuickSearch(server, cluster, rowCount, table);
    for (const int clients : { 4, 16 })
        compareSaves(server, cluster, clients, seconds, pinyinKeys, table);
    out() << "load average at the end " << loadAverage() << "; the whole run took " << total.elapsed() / 1000
          << " s\n";
    table.print(postgresName);
    // Stops the throwaway cluster once the table is printed.
    cluster.stop();
    return 0;
}
