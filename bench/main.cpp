// qxd-bench: measures the server with real clients on the loopback interface.
//   (a) round trip of a one-row select through the server vs. the engine in-process
//   (b) opening 100,000 fully filled T_KH_INFO rows: time, client peak RSS, bytes
//   (c) 1, 4 and 16 clients saving customers as the registers do
// Usage: qxd-bench [--quick]   (--quick: smaller counts, for trying it out)
#include "bench/BenchOutput.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"

#include "common/core/Protocol.h"
#include "common/core/SqlQuote.h"
#include "common/data/ServerLogin.h"
#include "common/net/RemoteConnection.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

const QString kComm = QStringLiteral("DataSetProvider1");
const QString kLog = QStringLiteral("DataSetProviderLogFile");

// Kilobytes of a line of /proc/<process>/status ("VmHWM", "VmRSS").
qint64 statusKb(const char* field, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts a new peak-RSS measurement (Linux: "5" resets VmHWM to the current RSS).
void resetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

QString customerInsert(const QString& id, int n)
{
    // Every column filled, as a register card writes them.
    QStringList values = { qxd::sqlQuote(id), qxd::sqlQuote(QStringLiteral("2024-03-15")) };
    for (const char* text : { "KHCODE", "集团客户", "简称", "客户全称有限公司", "网络", "正常", "A级", "洽谈",
             "张三", "010-12345678", "010-87654321", "北京市海淀区中关村大街1号", "100080", "www.example.com",
             "info@example.com", "YG00000001", "备注文字，较长的一段说明。", "50人", "有限责任公司",
             "营业执照", "110108123456789" })
        values.append(qxd::sqlQuote(QString::fromUtf8(text) + QString::number(n)));
    values.append(qxd::sqlQuote(QStringLiteral("2010-06-01")));
    for (const char* text :
        { "100万", "张总", "工商银行", "6222000011112222", "软件开发、技术服务", "管理软件", "李四", "FK01" })
        values.append(qxd::sqlQuote(QString::fromUtf8(text)));
    values.append(qxd::sqlQuote(QStringLiteral("2024-01-01")));
    for (const char* text : { "无", "ZJ01", "KHFK01", "是", "信息技术", "北京", "北京", "承诺", "主要情况",
             "发展趋势", "评价分析", "法人代表" })
        values.append(qxd::sqlQuote(QString::fromUtf8(text)));
    values.append(QStringLiteral("null")); // N_PY_KEY: the database's trigger fills it
    values.append(QStringLiteral("null")); // N_SEARCH: the same
    return QStringLiteral("insert into T_KH_INFO values(%1)").arg(values.join(u','));
}

void fillCustomers(const QString& folder, int count)
{
    qxd::JetDatabase db;
    if (!db.open(qxd::accountSetPath(folder, QStringLiteral("1"))) || !db.beginTrans())
        die(db.errorString());
    for (int i = 1; i <= count; ++i)
        if (!db.execute(customerInsert(QStringLiteral("BENCH%1").arg(i, 6, 10, QLatin1Char('0')), i)))
            die(db.errorString());
    if (!db.commitTrans())
        die(db.errorString());
}

void connectOrDie(qxd::RemoteConnection& client, quint16 port)
{
    if (!client.connectToServer(QStringLiteral("127.0.0.1"), port))
        die(client.errorString());
    const qxd::LoginAnswer login
        = qxd::logIn(client, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("530726"));
    if (login.status != qxd::LoginAnswer::Status::LoggedIn)
        die(login.message);
}

void roundTrip(const ServerProcess& server, int calls)
{
    const QString sql
        = QStringLiteral("select N_ID, N_KH_NAME, N_TEL from T_KH_INFO where N_ID = 'BENCH000042'");
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    qxd::JetDatabase local;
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

void bigOpen(const ServerProcess& server, int rowCount, int repeats)
{
    qxd::RemoteConnection client;
    connectOrDie(client, server.port());
    QList<double> seconds;
    qint64 firstBaseKb = 0, firstPeakKb = 0;
    qxd::RowSet rows;
    for (int run = 0; run < repeats; ++run) {
        rows = {};
        const qint64 baseKb = statusKb("VmRSS:");
        resetPeakRss();
        QElapsedTimer timer;
        timer.start();
        if (!client.open(kComm, QStringLiteral("select * from T_KH_INFO"), rows))
            die(client.errorString());
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
        if (run == 0) {
            firstBaseKb = baseKb;
            firstPeakKb = statusKb("VmHWM:");
        }
        if (rows.rows.size() < rowCount)
            die(QStringLiteral("expected %1 rows, got %2").arg(rowCount).arg(rows.rows.size()));
    }
    // The same encoding the server sends: {id, ok, rows}.
    QCborMap response;
    response.insert(QStringLiteral("id"), 1);
    response.insert(QStringLiteral("ok"), true);
    response.insert(QStringLiteral("rows"), rows.encode());
    const qint64 wireBytes = qxd::protocol::encodeFrame(response).size();
    const qint64 heldKb = statusKb("VmRSS:");
    const qint64 serverPeakKb = statusKb("VmHWM:", QString::number(server.processId()));
    rows = {};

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

struct SaveResult {
    int saves = 0;
    int failures = 0;
    QList<double> latencyMs;
    QStringList firstErrors;
};

// One register save: number, transaction, customer row, log row, commit.
bool saveCustomer(qxd::RemoteConnection& client, int n, QString* error)
{
    QCborValue number;
    const auto fail = [&] {
        *error = client.errorString();
        client.call(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") });
        return false;
    };
    if (!client.call(QStringLiteral("NextBillNo"), { QStringLiteral("T_KH_INFO"), 1, QString() }, &number)
        || !client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }))
        return fail();
    const QString id = QStringLiteral("KH") + number.toString();
    const QString log
        = QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values("
                         "'2024-03-15 10:00:00','客户管理','admin','新增','BENCH',%1)")
              .arg(qxd::sqlQuote(QStringLiteral("新增客户：") + id));
    if (!client.exec(kComm, customerInsert(id, n)) || !client.exec(kLog, log)
        || !client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }))
        return fail();
    return true;
}

void concurrentSaves(const ServerProcess& server, int clients, int seconds)
{
    std::vector<SaveResult> results(size_t(clients), SaveResult {});
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<bool> stop { false };
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            SaveResult& result = results[size_t(c)];
            qxd::RemoteConnection client;
            connectOrDie(client, server.port());
            QElapsedTimer timer;
            for (int n = 0; !stop.load(); ++n) {
                timer.start();
                QString error;
                if (saveCustomer(client, n, &error)) {
                    ++result.saves;
                    result.latencyMs.append(double(timer.nsecsElapsed()) / 1e6);
                } else if (++result.failures <= 3) {
                    result.firstErrors.append(error);
                }
            }
        }));
    }
    QElapsedTimer wall;
    wall.start();
    for (auto& thread : threads)
        thread->start();
    QThread::sleep(seconds);
    stop.store(true);
    for (auto& thread : threads)
        thread->wait();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    SaveResult total;
    for (const SaveResult& r : results) {
        total.saves += r.saves;
        total.failures += r.failures;
        total.latencyMs += r.latencyMs;
        total.firstErrors += r.firstErrors;
    }
    const Stats s = Stats::of(total.latencyMs);
    out() << QStringLiteral("    %1 client(s): %2 saves in %3 s = %4 saves/s, failures %5, latency median %6 "
                            "ms, mean %7 ms, p95 %8 ms\n")
                 .arg(clients, 2)
                 .arg(total.saves)
                 .arg(elapsed, 0, 'f', 1)
                 .arg(double(total.saves) / elapsed, 0, 'f', 0)
                 .arg(total.failures)
                 .arg(s.median, 0, 'f', 1)
                 .arg(s.mean, 0, 'f', 1)
                 .arg(s.p95, 0, 'f', 1);
    for (const QString& error : total.firstErrors.mid(0, 3))
        out() << "      failure: " << error << "\n";
    out().flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int rowCount = quick ? 10000 : 100000;
    const int calls = quick ? 200 : 2000;
    const int seconds = quick ? 2 : 10;

    ServerProcess server;
    if (!server.isValid())
        die(server.errorString());
    QElapsedTimer timer;
    timer.start();
    fillCustomers(server.folder(), rowCount);
    out() << "filled " << rowCount << " customers in " << timer.elapsed() << " ms\n";
    if (!server.start())
        die(server.errorString());

    roundTrip(server, calls);
    out().flush();
    bigOpen(server, rowCount, 3);
    out() << "(c) saving customers (NextBillNo, BeginTrans, insert T_KH_INFO, insert LogFile, CommitTrans), "
          << seconds << " s each\n";
    out().flush();
    for (const int clients : { 1, 4, 16 })
        concurrentSaves(server, clients, seconds);
    return 0;
}
