// qxd-bench-history [--customers N] [--sales N] [--lines N]
//
// Builds a firm with a real history (default 100,000 customers, 300,000 sales,
// 1,000,000 sale lines, 300,000 contact records) and times every statement of
// the queries and statistics through a real server, beside the same statement
// run by the engine in-process on the same file as the reference.
#include "bench/BenchOutput.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"
#include "bench/history/FirmHistory.h"
#include "bench/history/HistoryStatements.h"

#include "common/net/RemoteConnection.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

using namespace qxd;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qxd-bench-history"));
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption customers(
        QStringLiteral("customers"), QStringLiteral("customers"), QStringLiteral("N"));
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("sales"), QStringLiteral("N"));
    const QCommandLineOption lines(
        QStringLiteral("lines"), QStringLiteral("sale lines"), QStringLiteral("N"));
    const QCommandLineOption runs(
        QStringLiteral("runs"), QStringLiteral("runs per statement"), QStringLiteral("N"));
    options.addOptions({ customers, sales, lines, runs });
    options.process(app);

    FirmHistory firm;
    if (options.isSet(customers))
        firm.customers = options.value(customers).toInt();
    if (options.isSet(sales))
        firm.sales = options.value(sales).toInt();
    if (options.isSet(lines))
        firm.lines = options.value(lines).toInt();
    firm.contacts = firm.sales;
    const int runCount = options.isSet(runs) ? options.value(runs).toInt() : 3;

    ServerProcess server;
    if (!server.isValid())
        die(server.errorString());
    const QString path = accountSetPath(server.folder(), QStringLiteral("1"));
    QElapsedTimer timer;
    timer.start();
    {
        JetDatabase db;
        QString error;
        if (!db.open(path) || !firm.fill(db, &error))
            die(db.errorString() + error);
    }
    out() << QStringLiteral(
        "firm: %1 customers, %2 sales, %3 sale lines, %4 contact records; built in %5 s\n")
                 .arg(firm.customers)
                 .arg(firm.sales)
                 .arg(firm.lines)
                 .arg(firm.contacts)
                 .arg(double(timer.elapsed()) / 1000, 0, 'f', 1);
    if (!server.start())
        die(server.errorString());

    RemoteConnection client;
    if (!client.connectToServer(QStringLiteral("127.0.0.1"), server.port())
        || !client.call(QStringLiteral("SetZT"), { QStringLiteral("1") }))
        die(client.errorString());
    JetDatabase local;
    if (!local.open(path))
        die(local.errorString());

    out() << QStringLiteral("%1 runs each; seconds to the last row (median); ratio = server / in-process\n")
                 .arg(runCount);
    out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(QStringLiteral("statement"), -44)
                 .arg(QStringLiteral("rows"), 8)
                 .arg(QStringLiteral("server"), 8)
                 .arg(QStringLiteral("local"), 8)
                 .arg(QStringLiteral("ratio"), 6);
    for (const HistoryStatement& statement : historyStatements()) {
        QList<double> remote, inProcess;
        RowSet rows;
        for (int run = 0; run < runCount; ++run) {
            timer.start();
            if (!client.open(QStringLiteral("DataSetProvider1"), statement.sql, rows))
                die(statement.name + QStringLiteral(": ") + client.errorString());
            remote.append(double(timer.nsecsElapsed()) / 1e9);
            timer.start();
            if (!local.query(statement.sql, rows))
                die(statement.name + QStringLiteral(": ") + local.errorString());
            inProcess.append(double(timer.nsecsElapsed()) / 1e9);
        }
        const double r = Stats::of(remote).median, l = Stats::of(inProcess).median;
        out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(statement.name, -44)
                     .arg(rows.rows.size(), 8)
                     .arg(r, 8, 'f', 3)
                     .arg(l, 8, 'f', 3)
                     .arg(l > 0 ? r / l : 0, 6, 'f', 2);
        out().flush();
    }
    return 0;
}
