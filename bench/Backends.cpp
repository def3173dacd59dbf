// qxd-bench --backends: our server on its two backends side by side, SQLite
// files and a throwaway PostgreSQL, and plain libpq doing the same
// transactions on the same PostgreSQL tables, in one run, so that the figures
// read as ratios on a shared, noisy machine. Ends with a Markdown table for
// docs/performance.md.
#include "bench/Backends.h"

#include "bench/BenchOutput.h"
#include "bench/ConcurrentSaves.h"
#include "bench/CustomerWork.h"
#include "bench/FigureText.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgConnection.h"

#include "common/core/SqlQuote.h"
#include "common/net/RemoteConnection.h"
#include "server/engine/PgDialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace {

// Database-name prefix for both sides: libpq opens kPrefix plus "_jxc1" and "_logfile", and the
// PostgreSQL-backed server is given the same prefix, so all of them work on databases named after
// one prefix.
const QString kPrefix = QStringLiteral("bench");

// One line of the closing table: our server on SQLite, on PostgreSQL, and libpq alone.
struct Line {
    QString what;
    // A negative figure means no figure: figureText prints a dash for it, and ratioOf then yields
    // -1, which ratioText also prints as a dash.
    double sqlite = -1, postgres = -1, libpq = -1;
    QString unit;
    // Digits after the point in figureText, e.g. 1 for latencies in ms and 2 for whole-table
    // seconds.
    int decimals = 0;
};

class BackendTable {
public:
    void add(const Line& line)
    {
        m_lines.append(line);
        // Each line is echoed as soon as it is measured, so progress shows during a long run; the
        // closing table is printed only by print().
        out() << "    " << line.what << ": SQLite " << figureText(line.sqlite, line.unit, line.decimals)
              << ", PostgreSQL " << figureText(line.postgres, line.unit, line.decimals) << ", libpq "
              << figureText(line.libpq, line.unit, line.decimals) << "\n";
        // QTextStream buffers, so without the flush the line could sit unseen until much later
        // output.
        out().flush();
    }

    void print() const
    {
        // Both ratio columns are computed here from the raw numbers, not from formatted text; e.g.
        // PostgreSQL 1,200 saves/s against libpq 1,500 gives 0.80.
        out() << "\n| | our server on SQLite | our server on PostgreSQL | libpq alone | "
                 "PostgreSQL ÷ libpq | PostgreSQL ÷ SQLite |\n|---|---|---|---|---|---|\n";
        for (const Line& l : m_lines)
            out() << "| " << l.what << " | " << figureText(l.sqlite, l.unit, l.decimals) << " | "
                  << figureText(l.postgres, l.unit, l.decimals) << " | "
                  << figureText(l.libpq, l.unit, l.decimals) << " | "
                  << ratioText(ratioOf(l.postgres, l.libpq)) << " | "
                  << ratioText(ratioOf(l.postgres, l.sqlite)) << " |\n";
        out().flush();
    }

private:
    QList<Line> m_lines;
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Rewrites Jet-style SQL with the server's own PostgreSQL dialect, so libpq runs the text the
// server's translation produces. An empty result means the rewrite failed, and the program ends
// with the reason and the statement.
QString translatedOrDie(const QString& sql)
{
    QString error;
    const QString translated = qxd::pg::translate(sql, &error);
    if (translated.isEmpty())
        die(QStringLiteral("cannot rewrite for PostgreSQL: %1 (%2)").arg(error, sql));
    return translated;
}

// The customer table and the log table are in two databases, so one libpq client needs two
// connections.
struct LibpqClient {
    PgConnection books; // the account set's database
    PgConnection log;
};

void connectLibpqOrDie(LibpqClient& client, const PgCluster& cluster)
{
    // Both error strings go into one message, since either connection may be the one that failed.
    if (!client.books.connect(
            cluster.host(), cluster.port(), cluster.user(), kPrefix + QStringLiteral("_jxc1"))
        || !client.log.connect(
            cluster.host(), cluster.port(), cluster.user(), kPrefix + QStringLiteral("_logfile")))
        die(QStringLiteral("PostgreSQL: %1 %2").arg(client.books.errorString(), client.log.errorString()));
}

// The register save of saveCustomer() as our server runs it on PostgreSQL,
// without the server: the counter under its lock in a transaction of its own,
// the customer in a transaction, the log row on the log database.
bool saveWithLibpq(LibpqClient& client, int n, QString* error)
{
    PgConnection& books = client.books;
    // Records the failing connection's error, rolls back whatever it had open and returns false,
    // so runConcurrentSaves counts a failure and the loop goes on.
    const auto fail = [&](PgConnection& connection) {
        *error = connection.errorString();
        connection.command("rollback");
        return false;
    };
    // The advisory lock is held until this transaction ends, so concurrent clients read and bump
    // the counter one at a time; without it two could read the same dh and try the same customer
    // key.
    if (!books.command("begin")
        || !books.command("select pg_advisory_xact_lock(hashtext('qxd.DH.T_KH_INFO'))"))
        return fail(books);
    const PgResult last = books.exec("select dh from dh where tablename = 'T_KH_INFO'");
    if (!last)
        return fail(books);
    // No counter row yet counts as 0. Worked example: a stored 41 becomes 42, padded to
    // "00000042", and the key is "KH00000042".
    const qint64 previous = PQntuples(last.get()) ? QByteArray(PQgetvalue(last.get(), 0, 0)).toLongLong() : 0;
    const QString number = QString::number(previous + 1).rightJustified(8, u'0');
    // The first save creates the counter row; every later one updates it.
    const QByteArray write = PQntuples(last.get()) ? "update dh set dh = $1 where tablename = 'T_KH_INFO'"
                                                   : "insert into dh(tablename, dh) values('T_KH_INFO', $1)";
    // This commit releases the advisory lock, so the customer insert below runs without blocking
    // other clients.
    if (!books.execParams(write, { utf8(number) }) || !books.command("commit"))
        return fail(books);
    const QString id = QStringLiteral("KH") + number;
    // The customer row goes in a transaction of its own, after the counter's.
    if (!books.command("begin") || !books.command(utf8(translatedOrDie(customerInsert(id, n))))
        || !books.command("commit"))
        return fail(books);
    const QString logRow
        = QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values("
                         "'2024-03-15 10:00:00','客户管理','admin','新增','BENCH',%1)")
              .arg(qxd::sqlQuote(QStringLiteral("新增客户：") + id));
    // The log insert runs without begin on the log database, so it commits by itself: the third
    // commit of a save.
    if (!client.log.command(utf8(translatedOrDie(logRow))))
        return fail(client.log);
    return true;
}

// Each client thread makes its own remote connection and logs in before the clock starts. The
// shared_ptr keeps that connection alive inside the returned Saver for the whole run.
SaveTotals serverSaves(const ServerProcess& server, int clients, int seconds)
{
    return runConcurrentSaves(clients, seconds, [&]() -> Saver {
        auto client = std::make_shared<qxd::RemoteConnection>();
        connectOrDie(*client, server.port());
        return [client](int n, QString* error) { return saveCustomer(*client, n, error); };
    });
}

// runConcurrentSaves keeps up to three errors per client; mid(0, 3) caps the printout at three in
// all.
void reportFailures(const char* who, int clients, const SaveTotals& totals)
{
    out() << "    " << who << ", " << clients << " clients: " << totals.saves << " saves, " << totals.failures
          << " failures\n";
    for (const QString& error : totals.firstErrors.mid(0, 3))
        out() << "      failure: " << error << "\n";
}

// The three runs follow one another, not at once, so each backend has the machine to itself. Every
// client numbers its saves from 0, while the keys come from the counter, so rows from different
// clients do not collide.
void compareSaves(const ServerProcess& onSqlite, const ServerProcess& onPostgres, const PgCluster& cluster,
    int clients, int seconds, BackendTable& table)
{
    const SaveTotals sqlite = serverSaves(onSqlite, clients, seconds);
    const SaveTotals postgres = serverSaves(onPostgres, clients, seconds);
    // The libpq client connects inside its own thread, like the server clients, before the clock
    // starts.
    const SaveTotals libpq = runConcurrentSaves(clients, seconds, [&]() -> Saver {
        auto client = std::make_shared<LibpqClient>();
        connectLibpqOrDie(*client, cluster);
        return [client](int n, QString* error) { return saveWithLibpq(*client, n, error); };
    });
    reportFailures("SQLite", clients, sqlite);
    reportFailures("PostgreSQL", clients, postgres);
    reportFailures("libpq", clients, libpq);
    // Singular or plural from the count: 1 client gives "saves/s with 1 client (10 s)", 4 gives
    // "with 4 clients".
    table.add({ QStringLiteral("saves/s with %1 client%2 (%3 s)")
                    .arg(clients)
                    .arg(clients > 1 ? "s" : "")
                    .arg(seconds),
        sqlite.perSecond(), postgres.perSecond(), libpq.perSecond(), QString(), 0 });
    table.add({ QStringLiteral("save latency with %1 client%2, 95th percentile")
                    .arg(clients)
                    .arg(clients > 1 ? "s" : ""),
        Stats::of(sqlite.latencyMs).p95, Stats::of(postgres.latencyMs).p95, Stats::of(libpq.latencyMs).p95,
        QStringLiteral("ms"), 1 });
    // Failure counts are passed as doubles with no unit and no decimals, so zero prints as "0" and
    // not as a dash.
    table.add({ QStringLiteral("failed saves with %1 client%2").arg(clients).arg(clients > 1 ? "s" : ""),
        double(sqlite.failures), double(postgres.failures), double(libpq.failures), QString(), 0 });
}

// A one-row select by key through each server and through libpq, calls taken in turn.
void compareKeyLookup(const ServerProcess& onSqlite, const ServerProcess& onPostgres,
    const PgCluster& cluster, int calls, BackendTable& table)
{
    // Each side gets a connection of its own for the whole loop, so connecting and logging in are
    // never timed.
    qxd::RemoteConnection sqliteClient, postgresClient;
    connectOrDie(sqliteClient, onSqlite.port());
    connectOrDie(postgresClient, onPostgres.port());
    LibpqClient libpq;
    connectLibpqOrDie(libpq, cluster);
    // Customer 42 is one of the rows fillCustomers wrote (numbered from 1), so each call must
    // return exactly one row. Anything else ends the run.
    const QString sql = QStringLiteral("select N_ID, N_KH_NAME, N_TEL from T_KH_INFO where N_ID = %1")
                            .arg(qxd::sqlQuote(benchCustomerId(42)));
    // Translated once before the loop, so the libpq timings hold no translation work.
    const QByteArray native = utf8(translatedOrDie(sql));
    QList<double> sqliteUs, postgresUs, libpqUs;
    QElapsedTimer timer;
    qxd::RowSet rows;
    // Within each call the three sides take turns, so a passing burst of load on the machine falls
    // on all of them alike.
    for (int i = 0; i < calls; ++i) {
        for (auto [client, times] :
            { std::pair { &sqliteClient, &sqliteUs }, std::pair { &postgresClient, &postgresUs } }) {
            timer.start();
            if (!client->open(kComm, sql, rows) || rows.rows.size() != 1)
                die(client->errorString());
            // nsecsElapsed / 1000 gives microseconds, the unit of this table line.
            times->append(double(timer.nsecsElapsed()) / 1000.0);
        }
        timer.start();
        const PgResult result = libpq.books.exec(native);
        if (!result || PQntuples(result.get()) != 1)
            die(QStringLiteral("PostgreSQL: %1").arg(libpq.books.errorString()));
        libpqUs.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    table.add({ QStringLiteral("one-row select by key, median of %1 calls").arg(english().toString(calls)),
        Stats::of(sqliteUs).median, Stats::of(postgresUs).median, Stats::of(libpqUs).median,
        QStringLiteral("µs"), 0 });
}

// select * of the whole customer table through each server, three rounds in turn.
void compareWholeTable(const ServerProcess& onSqlite, const ServerProcess& onPostgres,
    const PgCluster& cluster, int rowCount, BackendTable& table)
{
    qxd::RemoteConnection sqliteClient, postgresClient;
    connectOrDie(sqliteClient, onSqlite.port());
    connectOrDie(postgresClient, onPostgres.port());
    LibpqClient libpq;
    connectLibpqOrDie(libpq, cluster);
    QList<double> sqliteS, postgresS, libpqS;
    QElapsedTimer timer;
    // Three rounds, each running both servers and then libpq. The median of three keeps one
    // disturbed round from setting the figure.
    for (int run = 0; run < 3; ++run) {
        for (auto [client, times] :
            { std::pair { &sqliteClient, &sqliteS }, std::pair { &postgresClient, &postgresS } }) {
            // A fresh RowStore each round, so the previous round's rows are freed before the next
            // open.
            qxd::RowStore rows;
            timer.start();
            if (!client->openStore(kComm, QStringLiteral("select * from T_KH_INFO"), rows))
                die(client->errorString());
            times->append(double(timer.nsecsElapsed()) / 1e9);
            // A row count other than the one filled means the two sides are not reading the same
            // data, so the run ends.
            if (rows.rowCount() != rowCount)
                die(QStringLiteral("expected %1 rows, got %2").arg(rowCount).arg(rows.rowCount()));
        }
        timer.start();
        // An unquoted identifier is folded to lower case by PostgreSQL, so this names the same
        // table the server reads.
        const PgResult result = libpq.books.exec("select * from t_kh_info");
        if (!result || PQntuples(result.get()) != rowCount)
            die(QStringLiteral("PostgreSQL: %1").arg(libpq.books.errorString()));
        libpqS.append(double(timer.nsecsElapsed()) / 1e9);
    }
    table.add({ QStringLiteral("`select *` of %1 customers: time to the last row (median of 3)")
                    .arg(english().toString(rowCount)),
        Stats::of(sqliteS).median, Stats::of(postgresS).median, Stats::of(libpqS).median, QStringLiteral("s"),
        2 });
}

} // namespace

// quick shrinks every size: 10,000 rows, 200 lookups and 2-second save runs, against 100,000,
// 2,000 and 10 seconds.
int runBackends(bool quick)
{
    const int rowCount = quick ? 10000 : 100000;
    const int calls = quick ? 200 : 2000;
    const int seconds = quick ? 2 : 10;
    // An empty result means initdb and pg_ctl were not found, and nothing below can run without
    // them.
    const QString binDir = PgCluster::findBinDir();
    if (binDir.isEmpty())
        die(QStringLiteral("--backends needs PostgreSQL's server programs (initdb, pg_ctl); on Debian: "
                           "apt-get install postgresql"));
    QElapsedTimer total;
    total.start();
    out() << "qxd-bench --backends: " << rowCount << " customers, " << QThread::idealThreadCount()
          << " CPUs, " << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n";
    PgCluster cluster(binDir);
    if (!cluster.isValid() || !cluster.start())
        die(QStringLiteral("PostgreSQL: %1").arg(cluster.errorString()));
    // libpq-style settings of the throwaway cluster, handed to the second server so that its
    // databases live there.
    const QString settings = QStringLiteral("host=%1 port=%2 user=%3")
                                 .arg(cluster.host())
                                 .arg(cluster.port())
                                 .arg(cluster.user());

    // Without a PostgreSQL setting this server keeps its databases as SQLite files in its
    // temporary folder.
    ServerProcess onSqlite;
    ServerProcess onPostgres({}, settings, kPrefix);
    // Each installation is filled in this process before its server starts, so the measured steps
    // begin from the same rows on both backends.
    for (ServerProcess* server : { &onSqlite, &onPostgres }) {
        if (!server->isValid())
            die(server->errorString());
        QElapsedTimer timer;
        timer.start();
        fillCustomers(server->folder(), rowCount);
        out() << (server == &onSqlite ? "SQLite" : "PostgreSQL") << ": filled " << rowCount
              << " customers in " << timer.elapsed() << " ms\n";
        out().flush();
        if (!server->start())
            die(server->errorString());
    }
    {
        // Refreshes PostgreSQL's planner statistics on the books database after the bulk fill, so
        // the first measured queries are not planned from an empty table's figures.
        PgConnection analyse;
        if (!analyse.connect(
                cluster.host(), cluster.port(), cluster.user(), kPrefix + QStringLiteral("_jxc1"))
            || !analyse.command("analyze"))
            die(QStringLiteral("PostgreSQL: %1").arg(analyse.errorString()));
    }

    BackendTable table;
    // The whole-table step checks for exactly rowCount rows, and saves add customers, so reads
    // come before the save runs.
    compareWholeTable(onSqlite, onPostgres, cluster, rowCount, table);
    compareKeyLookup(onSqlite, onPostgres, cluster, calls, table);
    for (const int clients : { 1, 4, 16 })
        compareSaves(onSqlite, onPostgres, cluster, clients, seconds, table);
    // Whole seconds only; integer division drops the rest.
    out() << "the whole run took " << total.elapsed() / 1000 << " s\n";
    table.print();
    return 0;
}
