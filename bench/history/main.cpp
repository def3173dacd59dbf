// qxd-bench-history [--customers N] [--sales N] [--lines N] [--runs N] [--keep DIR]
//
// Builds a firm with a real history (default 100,000 customers, 300,000 sales,
// 1,000,000 sale lines, 300,000 contact records) and drives the real query and
// statistics forms over a real server: each action is timed from the click to
// the filled grids and charts. Beside it, the statements the action sent are
// run by the engine in-process on the same file as the reference, so the
// figures read as ratios on a noisy machine. With --keep, the installation with
// the firm stays in DIR for a server and a client started by hand afterwards.
#include "bench/BenchOutput.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"
#include "bench/history/FirmHistory.h"
#include "bench/history/RecordingConnection.h"

#include "client/queries/CustomerRelationQry.h"
#include "client/queries/CustomerXinXiQry.h"
#include "client/queries/khgl_lskh.h"
#include "client/statistics/CustomerSaleStat.h"
#include "client/statistics/CustomerTongJi.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
#include "common/grid/DataGrid.h"
#include "common/grid/DataGridModel.h"
#include "common/grid/GridToExcel.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <xlsxwriter.h>

#include <functional>

using namespace qxd;

namespace {

// One line of the table: the medians of the form's and the reference's times.
void printRow(const QString& name, qsizetype rows, const QList<double>& form, const QList<double>& reference)
{
    // The ratio is form time over reference time, or 0 when the reference median is 0. For
    // example, 0.120 s against 0.040 s prints 3.00. The negative width left-aligns the name in 40
    // columns.
    const double f = Stats::of(form).median, r = Stats::of(reference).median;
    out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(name, -40)
                 .arg(rows, 8)
                 .arg(f, 7, 'f', 3)
                 .arg(r, 7, 'f', 3)
                 .arg(r > 0 ? f / r : 0, 6, 'f', 2);
    // Flushed so each row shows as soon as its action is measured.
    out().flush();
}

// `local` opens the same account file the server uses, so the replayed statements read the same
// rows.
struct Bench {
    RecordingConnection* recorder;
    JetDatabase* local;
    int runs;

    // Times `action` (seconds to its end) and its statements in-process.
    void measure(const QString& name, const std::function<void()>& action)
    {
        QList<double> form, reference;
        qsizetype rows = 0;
        for (int run = 0; run < runs; ++run) {
            // Drops statements left by earlier work, such as building the form or a previous
            // action, so only this run's statements are replayed.
            recorder->takeStatements();
            QElapsedTimer timer;
            timer.start();
            action();
            // Any events still queued after the action are handled inside the timed span.
            QCoreApplication::processEvents();
            form.append(double(timer.nsecsElapsed()) / 1e9);
            const QStringList statements = recorder->takeStatements();
            timer.start();
            // Reset each run, so the printed row count is the last run's total over all its
            // statements.
            rows = 0;
            for (const QString& sql : statements) {
                RowSet result;
                // Any statement the engine rejects ends the whole program.
                if (!local->query(sql, result))
                    die(name + QStringLiteral(": ") + local->errorString());
                rows += result.rows.size();
            }
            reference.append(double(timer.nsecsElapsed()) / 1e9);
        }
        printRow(name, rows, form, reference);
    }
};

QToolButton* button(QWidget* form, const char* name)
{
    // Looked up by object name; a missing button ends the program.
    auto* found = form->findChild<QToolButton*>(QLatin1String(name));
    if (!found)
        die(QStringLiteral("no button %1").arg(QLatin1String(name)));
    return found;
}

// "导到Excel" of a grid (the form's own writer), timed beside libxlsxwriter
// alone writing the same texts into a workbook of the same shape.
void measureExport(const QString& name, const DataGrid* grid, int runs)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    const DataGridModel* model = grid->gridModel();
    // The texts are read from the model once, before any timing, so the reference time covers
    // writing only.
    const int rowCount = model->rowCount(), columnCount = model->columnCount();
    std::vector<QByteArray> texts;
    texts.reserve(size_t(rowCount) * size_t(columnCount));
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            texts.push_back(model->cellText(r, c).toUtf8());
    QList<double> form, reference;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!writeGridXlsx(grid, name, path, &error))
            die(name + QStringLiteral(": ") + error);
        form.append(double(timer.nsecsElapsed()) / 1e9);

        timer.start();
        // Constant-memory mode writes each row out as soon as a later one begins, so cells must go
        // in row order, which the nested loop keeps. The last option allows ZIP64 for large files.
        lxw_workbook_options options = { LXW_TRUE, nullptr, LXW_TRUE };
        const QByteArray file = QFile::encodeName(path);
        // Both writers overwrite the same file in the temporary folder, which is removed when the
        // function returns.
        lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        size_t next = 0;
        // Data starts at row index 1, and empty texts are skipped, so no cell is created for them.
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < columnCount; ++c, ++next)
                if (!texts[next].isEmpty())
                    worksheet_write_string(
                        sheet, lxw_row_t(r + 1), lxw_col_t(c), texts[next].constData(), nullptr);
        // Closing writes the file and frees the workbook; only then does the reference time stop.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            die(name + QStringLiteral(": libxlsxwriter alone failed"));
        reference.append(double(timer.nsecsElapsed()) / 1e9);
    }
    // The printed row count is the grid model's row count.
    printRow(name, rowCount, form, reference);
}

} // namespace

int main(int argc, char* argv[])
{
    // A QApplication rather than a core one, because the forms measured below are widgets.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qxd-bench-history"));
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption customers(
        QStringLiteral("customers"), QStringLiteral("customers"), QStringLiteral("N"));
    const QCommandLineOption sales(QStringLiteral("sales"), QStringLiteral("sales"), QStringLiteral("N"));
    const QCommandLineOption lines(
        QStringLiteral("lines"), QStringLiteral("sale lines"), QStringLiteral("N"));
    const QCommandLineOption runs(
        QStringLiteral("runs"), QStringLiteral("runs per action"), QStringLiteral("N"));
    const QCommandLineOption keep(QStringLiteral("keep"),
        QStringLiteral("build the installation in DIR (new or empty) and leave it there"),
        QStringLiteral("DIR"));
    options.addOptions({ customers, sales, lines, runs, keep });
    // Handles --help and rejects unknown options before any work starts.
    options.process(app);

    FirmHistory firm;
    if (options.isSet(customers))
        firm.customers = options.value(customers).toInt();
    if (options.isSet(sales))
        firm.sales = options.value(sales).toInt();
    if (options.isSet(lines))
        firm.lines = options.value(lines).toInt();
    // There is no option for contacts; their count always follows the sales count.
    firm.contacts = firm.sales;

    // The value is empty when --keep is not given.
    ServerProcess server(options.value(keep));
    if (!server.isValid())
        die(server.errorString());
    const QString path = accountSetPath(server.folder(), QStringLiteral("1"));
    QElapsedTimer timer;
    timer.start();
    {
        JetDatabase db;
        QString error;
        // Only one of the two messages is normally set: a failed open or a failed fill.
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

    Dialogs::setTestMode(true); // a message box would wait for a click
    TfrmDataModule module;
    if (!module.SocketConnection1->connectToServer(QStringLiteral("127.0.0.1"), server.port()))
        die(module.SocketConnection1->errorString());
    // Logs in to account set "1", the same one whose file was just filled.
    const LoginAnswer login = logIn(
        *module.SocketConnection1, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("530726"));
    if (login.status != LoginAnswer::Status::LoggedIn)
        die(login.message);
    // These globals are set from the login answer before any form is built.
    LoginUserName = login.userName;
    LoginUserCode = login.userCode;
    RecordingConnection recorder(module.SocketConnection1);
    // The forms' requests now pass through the recorder to the socket connection, so each action's
    // statements can be replayed.
    module.useConnection(&recorder);
    // A second in-process engine on the same file serves as the reference.
    JetDatabase local;
    if (!local.open(path))
        die(local.errorString());
    // Three runs per action unless --runs is given.
    Bench bench { &recorder, &local, options.isSet(runs) ? options.value(runs).toInt() : 3 };

    out() << QStringLiteral("%1 runs each; seconds from the click to the filled form (median); reference: "
                            "its statements in-process; ratio = form / reference\n")
                 .arg(bench.runs);
    out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(QStringLiteral("action"), -40)
                 .arg(QStringLiteral("rows"), 8)
                 .arg(QStringLiteral("form"), 7)
                 .arg(QStringLiteral("ref"), 7)
                 .arg(QStringLiteral("ratio"), 6);

    {
        TfrmCustomerXinXiQry form;
        bench.measure(
            QStringLiteral("客户信息查询: this month"), [&] { button(&form, "ToolBtnQry")->click(); });
        // The first measure uses the form's default dates; blanking both date edits gives the run
        // labelled "every customer".
        form.DBDateTimeEditEh1->setBlank();
        form.DBDateTimeEditEh2->setBlank();
        bench.measure(
            QStringLiteral("客户信息查询: every customer"), [&] { button(&form, "ToolBtnQry")->click(); });
        // Exports the grid as the last run above left it filled.
        measureExport(QStringLiteral("客户信息查询: every customer to .xlsx"), form.DBGridTotal, bench.runs);
    }
    {
        TfrmCustomerRelationQry form;
        bench.measure(
            QStringLiteral("客户联系查询: this month"), [&] { button(&form, "ToolBtnQry")->click(); });
        form.DBDateTimeEditEh1->setBlank();
        form.DBDateTimeEditEh2->setBlank();
        form.ComboBox1->setCurrentText(QStringLiteral("全部")); // not the first 20
        bench.measure(
            QStringLiteral("客户联系查询: every record"), [&] { button(&form, "ToolBtnQry")->click(); });
    }
    {
        Tfrmkhgl_lskh form;
        // This form is driven through its methods rather than a button.
        bench.measure(QStringLiteral("流失客户管理: lost customers"), [&] { form.query(); });
        // Each threshold is typed into the edit before the stalled list is asked for, in every
        // run.
        for (const char* days : { "5", "90", "365" })
            bench.measure(QStringLiteral("流失客户管理: stalled > %1 days").arg(QLatin1String(days)), [&] {
                form.Edit1->setText(QLatin1String(days));
                form.listStalled();
            });
    }
    {
        TfrmCustomerTongJi form;
        using S = TfrmCustomerTongJi::Statistic;
        const std::pair<S, const char*> statistics[]
            = { { S::NewDaily, "new customers by day" }, { S::NewMonthly, "new customers by month" },
                  { S::NewYearly, "new customers by year" }, { S::SalesRanking, "sales ranking" },
                  { S::DebtRanking, "debt ranking" }, { S::SalesDaily, "sales by day" },
                  { S::SalesMonthly, "sales by month" }, { S::SalesYearly, "sales by year" },
                  { S::TopAmount, "top 20 by amount" }, { S::TopQuantity, "top 20 by quantity" } };
        // The value is copied in with an init-capture, since a structured binding cannot be
        // captured directly before C++20.
        for (const auto& [statistic, name] : statistics)
            bench.measure(QStringLiteral("客户统计分析: %1").arg(QLatin1String(name)),
                [&, statistic = statistic] { form.selectStatistic(statistic); });
    }
    {
        TFrmCustomerSaleStat form;
        bench.measure(QStringLiteral("律师业务分析: this month, top 20"),
            [&] { button(&form, "ToolBtnQry")->click(); });
        form.ComboBox1->setCurrentText(QStringLiteral("全部"));
        bench.measure(QStringLiteral("律师业务分析: this month, every line"),
            [&] { button(&form, "ToolBtnQry")->click(); });
        form.DBDateTimeEditEh1->setBlank();
        form.DBDateTimeEditEh2->setBlank();
        // What the user sees first: the charts (drawn before the lines are
        // asked for) and the first screen of the list, then the last line.
        QElapsedTimer click;
        // Both lists gain at most one entry per run. For example, if the charts become active at
        // 0.4 s, `charts` has one entry; the first row arrival after that, say at 0.5 s, makes the
        // sizes equal, and later arrivals in that run are ignored. Rows arriving before the charts
        // in a run are not counted.
        QList<double> charts, firstLines;
        const auto seconds = [&] { return double(click.nsecsElapsed()) / 1e9; };
        QObject::connect(form.ADOQryCategory, &ClientDataSet::dataReset, [&] {
            if (form.ADOQryCategory->Active())
                charts.append(seconds());
        });
        QObject::connect(form.ADOQryResult, &ClientDataSet::rowsArriving, [&] {
            if (firstLines.size() < charts.size())
                firstLines.append(seconds());
        });
        bench.measure(QStringLiteral("律师业务分析: all dates, every line"), [&] {
            // The clock restarts inside the action, so both signal times are measured from the
            // click.
            click.start();
            button(&form, "ToolBtnQry")->click();
        });
        // Medians are taken over the runs of the "all dates" action only, since the connections
        // were made after the earlier measures.
        out() << QStringLiteral("  of which: sums per category for the charts in after %1 s, first lines "
                                "shown after %2 s (median)\n")
                     .arg(Stats::of(charts).median, 0, 'f', 3)
                     .arg(Stats::of(firstLines).median, 0, 'f', 3);
    }
    return 0;
}
