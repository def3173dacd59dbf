// qxd-bench: measures the server with real clients on the loopback interface.
//   (a) round trip of a one-row select through the server vs. the engine in-process
//   (b) opening 100,000 fully filled T_KH_INFO rows: time, client peak RSS, bytes
//   (c) 1, 4 and 16 clients saving customers as the registers do
// Usage: qxd-bench [--quick] [--vs-postgres | --backends]
//   --quick: smaller counts, for trying it out
//   --vs-postgres: the same work side by side with a throwaway PostgreSQL (VsPostgres.cpp)
//   --backends: our server on SQLite and on PostgreSQL, and libpq alone (Backends.cpp)
#include "bench/Backends.h"
#include "bench/BenchOutput.h"
#include "bench/ConcurrentSaves.h"
#include "bench/CustomerWork.h"
#include "bench/ProcessMemory.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"
#include "bench/VsPostgres.h"

#include "common/core/Protocol.h"
#include "common/net/RemoteConnection.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

namespace {

// Alternates the same select through the server and in-process and times each call in
// microseconds. Each call must return exactly one row, or the program ends. The same RowSet is
// reused for both paths.
void roundTrip(const ServerProcess& server, int calls)
{
    const QString sql
        = QStringLiteral("select N_ID, N_KH_NAME, N_TEL from T_KH_INFO where N_ID = 'BENCH000042'");
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    qxd::JetDatabase local;
    // Opens account set "1", the file the server serves.
    if (!local.open(qxd::accountSetPath(server.folder(), QStringLiteral("1"))))
        die(local.errorString());
    QList<double> remoteUs, localUs;
    QElapsedTimer timer;
    qxd::RowSet rows;
    for (int i = 0; i < calls; ++i) {
        timer.start();
        if (!client.open(kComm, sql, rows) || rows.rows.size() != 1)
            die(client.errorString());
        remoteUs.append(double(timer.nsecsElapsed()) / 1000.0);
        timer.start();
        if (!local.query(sql, rows) || rows.rows.size() != 1)
            die(local.errorString());
        localUs.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    const Stats r = Stats::of(remoteUs), l = Stats::of(localUs);
    out() << "(a) one-row select, " << calls << " calls (µs per call)\n"
          << QStringLiteral("    through the server: median %1, mean %2, p95 %3\n")
                 .arg(r.median, 0, 'f', 1)
                 .arg(r.mean, 0, 'f', 1)
                 .arg(r.p95, 0, 'f', 1)
          << QStringLiteral("    engine in-process:  median %1, mean %2, p95 %3\n")
                 .arg(l.median, 0, 'f', 1)
                 .arg(l.mean, 0, 'f', 1)
                 .arg(l.p95, 0, 'f', 1);
}

// Opens the whole T_KH_INFO table `repeats` times into a RowStore. Times are taken from every run,
// memory figures only from the first. Afterwards it measures the bytes of the response frame the
// server would send for those rows.
void bigOpen(const ServerProcess& server, int rowCount, int repeats)
{
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    QList<double> seconds;
    qint64 firstBaseKb = 0, firstPeakKb = 0;
    // The rows kept as a data set keeps them: the wire bytes, values built on demand.
    qxd::RowStore rows;
    for (int run = 0; run < repeats; ++run) {
        // Emptied first, so the previous run's rows are not part of the base RSS or the peak.
        rows.clear();
        // VmRSS and VmHWM are the Linux /proc status fields for current and peak resident memory.
        const qint64 baseKb = statusKb("VmRSS:");
        // The peak is reset so that VmHWM reflects this open alone.
        resetPeakRss();
        QElapsedTimer timer;
        timer.start();
        if (!client.openStore(kComm, QStringLiteral("select * from T_KH_INFO"), rows))
            die(client.errorString());
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
        if (run == 0) {
            firstBaseKb = baseKb;
            firstPeakKb = statusKb("VmHWM:");
        }
        // Fewer rows than were filled ends the program; more rows are accepted.
        if (rows.rowCount() < rowCount)
            die(QStringLiteral("expected %1 rows, got %2").arg(rowCount).arg(rows.rowCount()));
    }
    // The same encoding the server sends: {id, ok, rows}.
    QCborMap response;
    response.insert(QStringLiteral("id"), 1);
    response.insert(QStringLiteral("ok"), true);
    // Read while the rows are still held and before the response is built, so the conversion below
    // does not count.
    const qint64 heldKb = statusKb("VmRSS:");
    // The server's peak is read from its own process by id.
    const qint64 serverPeakKb = statusKb("VmHWM:", QString::number(server.processId()));
    // The rows are converted back to a RowSet and encoded the way the server does, then framed
    // only to count the bytes.
    response.insert(QStringLiteral("rows"), rows.toRowSet().encode());
    const qint64 wireBytes = qxd::protocol::encodeFrame(response).size();
    // Releases the rows before the figures are printed.
    rows.clear();

    const Stats s = Stats::of(seconds);
    out() << "(b) open of " << rowCount << " T_KH_INFO rows, every column filled, " << repeats << " runs\n"
          << QStringLiteral("    time: median %1 s, mean %2 s\n")
                 .arg(s.median, 0, 'f', 2)
                 .arg(s.mean, 0, 'f', 2)
          << QStringLiteral("    client RSS on the first open: before %1 MiB, peak %2 MiB (+%3 MiB)\n")
                 .arg(double(firstBaseKb) / 1024, 0, 'f', 0)
                 .arg(double(firstPeakKb) / 1024, 0, 'f', 0)
                 .arg(double(firstPeakKb - firstBaseKb) / 1024, 0, 'f', 0)
          << QStringLiteral(
                 "    bytes on the wire (response frame): %1 MiB; RSS while the rows are held: %2 MiB\n")
                 .arg(double(wireBytes) / 1048576, 0, 'f', 1)
                 .arg(double(heldKb) / 1024, 0, 'f', 0)
          << QStringLiteral("    server process peak RSS so far: %1 MiB\n")
                 .arg(double(serverPeakKb) / 1024, 0, 'f', 0);
}

void concurrentSaves(const ServerProcess& server, int clients, int seconds)
{
    // The factory runs once per client. Each client gets its own connection, held by a shared_ptr
    // captured in its saver so it lives as long as that saver.
    const SaveTotals total = runConcurrentSaves(clients, seconds, [&]() -> Saver {
        auto client = std::make_shared<qxd::RemoteConnection>();
        connectOrDie(*client, server.port());
        return [client](int n, QString* error) { return saveCustomer(*client, n, error); };
    });
    const Stats s = Stats::of(total.latencyMs);
    out() << QStringLiteral("    %1 client(s): %2 saves in %3 s = %4 saves/s, failures %5, latency median %6 "
                            "ms, mean %7 ms, p95 %8 ms\n")
                 .arg(clients, 2)
                 .arg(total.saves)
                 .arg(total.seconds, 0, 'f', 1)
                 .arg(total.perSecond(), 0, 'f', 0)
                 .arg(total.failures)
                 .arg(s.median, 0, 'f', 1)
                 .arg(s.mean, 0, 'f', 1)
                 .arg(s.p95, 0, 'f', 1);
    // At most the first three failure messages are printed.
    for (const QString& error : total.firstErrors.mid(0, 3))
        out() << "      failure: " << error << "\n";
    out().flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Flags are matched anywhere in the arguments; if both are given, --vs-postgres runs and
    // --backends is ignored.
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    if (app.arguments().contains(QStringLiteral("--vs-postgres")))
        return runVsPostgres(quick);
    if (app.arguments().contains(QStringLiteral("--backends")))
        return runBackends(quick);
    // `--quick` divides the rows and calls by ten and cuts each save phase from 10 s to 2 s.
    const int rowCount = quick ? 10000 : 100000;
    const int calls = quick ? 200 : 2000;
    const int seconds = quick ? 2 : 10;

    ServerProcess server;
    if (!server.isValid())
        die(server.errorString());
    QElapsedTimer timer;
    timer.start();
    // Filled before the server starts, so the server opens a complete file.
    fillCustomers(server.folder(), rowCount);
    out() << "filled " << rowCount << " customers in " << timer.elapsed() << " ms\n";
    if (!server.start())
        die(server.errorString());

    roundTrip(server, calls);
    out().flush();
    // Three opens; memory is reported from the first of them.
    bigOpen(server, rowCount, 3);
    out() << "(c) saving customers (NextBillNo, BeginTrans, insert T_KH_INFO, insert LogFile, CommitTrans), "
          << seconds << " s each\n";
    out().flush();
    // All three client counts run against the same server and file, one after the other.
    for (const int clients : { 1, 4, 16 })
        concurrentSaves(server, clients, seconds);
    return 0;
}
