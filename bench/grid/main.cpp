// qxd-bench-grid [--rows N] [--screenshot FILE]
//
// Times a DataGrid over N rows (default 100,000) of 45 text, number and date
// columns shaped like the customer table: filling the data set and showing the
// grid up to its first paint, sorting by a text and by a number column, and the
// process's peak memory. With --screenshot it instead saves a picture of a
// small grid with footer, sort marker and money columns.
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextStream>

using namespace qxd;

namespace {

// The three counts make the 45 columns of each row; customerRows always writes id, name, phone and
// stage into the first four text columns and notes into the rest, so kTextColumns must stay at
// least 4.
constexpr int kTextColumns = 30;
constexpr int kNumberColumns = 10;
constexpr int kDateColumns = 5;

// A memory figure of /proc/self/status in MiB: "VmHWM" (peak) or "VmRSS" (now).
double memoryMiB(const QByteArray& key)
{
    // /proc/self/status exists only on Linux; where it cannot be opened the function returns -1,
    // which main then prints as -1 MiB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ').value(0).toDouble() / 1024.0;
    // A key that never appears also yields -1.
    return -1;
}

// Customer-like rows: names, phones, addresses, stages; amounts; dates.
RowSet customerRows(int count)
{
    static const QStringList names
        = { QStringLiteral("北京华夏科技有限公司"), QStringLiteral("上海东方贸易公司"),
              QStringLiteral("广州南方律师事务所"), QStringLiteral("深圳前海物流集团"),
              QStringLiteral("杭州西湖软件有限公司"), QStringLiteral("成都天府餐饮管理"),
              QStringLiteral("Acme Trading Ltd."), QStringLiteral("武汉长江建设工程") };
    static const QStringList stages
        = { QStringLiteral("洽谈"), QStringLiteral("签约"), QStringLiteral("维护"), QStringLiteral("流失") };
    // A fixed seed makes every run produce the same rows, so timings from different runs sort and
    // sum the same data.
    QRandomGenerator random(20240601);
    RowSet rows;
    for (int c = 0; c < kTextColumns; ++c)
        rows.columns.append({ QStringLiteral("N_TEXT%1").arg(c), FieldType::Text });
    for (int c = 0; c < kNumberColumns; ++c)
        rows.columns.append({ QStringLiteral("F_NUM%1").arg(c), FieldType::Number });
    for (int c = 0; c < kDateColumns; ++c)
        rows.columns.append({ QStringLiteral("D_DATE%1").arg(c), FieldType::Date });
    rows.rows.reserve(count);
    const QDate firstDay(2015, 1, 1);
    for (int r = 0; r < count; ++r) {
        Row row;
        row.reserve(rows.columns.size());
        // Column 0 is the row number plus one, zero-padded to eight digits (row 0 gives
        // KH00000001), so ids are unique and already sorted in row order.
        row.append(QStringLiteral("KH%1").arg(r + 1, 8, 10, QLatin1Char('0')));
        // bounded(n) returns 0 to n-1, so a name gets a suffix from 0 to 999 and equal names
        // repeat often, which gives the text sort ties.
        row.append(names[random.bounded(int(names.size()))] + QString::number(random.bounded(1000)));
        row.append(
            QStringLiteral("0%1-%2").arg(random.bounded(10, 999)).arg(random.bounded(10000000, 99999999)));
        row.append(stages[random.bounded(int(stages.size()))]);
        for (int c = 4; c < kTextColumns; ++c)
            row.append(
                c % 3 == 0 ? QVariant() : QVariant(QStringLiteral("说明文字%1").arg(random.bounded(100000))));
        for (int c = 0; c < kNumberColumns; ++c)
            row.append(double(random.bounded(10000000)) / 100.0);
        for (int c = 0; c < kDateColumns; ++c)
            row.append(firstDay.addDays(random.bounded(3650)).toString(Qt::ISODate));
        rows.rows.append(std::move(row));
    }
    return rows;
}

// Adds one grid column per field in field order, so a column's index equals its field's index;
// only the first four fields get the fixed titles.
void declareColumns(DataGrid& grid, const RowSet& rows)
{
    const QStringList titles = { QStringLiteral("客户编号"), QStringLiteral("客户名称"),
        QStringLiteral("电话"), QStringLiteral("客户阶段") };
    for (int c = 0; c < rows.columns.size(); ++c) {
        const Column& field = rows.columns[c];
        const QString title = c < titles.size() ? titles[c] : field.name;
        const QString format = field.type == FieldType::Number ? kMoneyFormat
            : field.type == FieldType::Date                    ? kDateFormat
                                                               : QString();
        // The name column is 190 wide, number columns 120, all others 90.
        grid.addColumn(field.name, title, c == 1 ? 190 : field.type == FieldType::Number ? 120 : 90, format);
    }
    // Footers are addressed by field name, so these fields must already be among the declared
    // columns.
    grid.setFooter(QStringLiteral("N_TEXT0"), FooterCell::fixedText(QStringLiteral(" 合计：")));
    grid.setFooter(QStringLiteral("N_TEXT1"), FooterCell::rowCount());
    grid.setFooter(QStringLiteral("F_NUM0"), FooterCell::sum());
    grid.setFooter(QStringLiteral("F_NUM1"), FooterCell::sum());
}

// Counts the paints of a grid's viewport, so a figure includes real painting.
class PaintCounter : public QObject {
public:
    // The filter goes on the viewport because the table's cells are painted there, not on the grid
    // widget itself.
    explicit PaintCounter(QWidget* viewport)
        : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }

    void waitForPaint()
    {
        QElapsedTimer waited;
        waited.start();
        // Runs the event loop in slices of at most 5 ms until the first paint or until 10 s pass;
        // a timeout only warns, and the timing that follows still runs.
        while (m_paints == 0 && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_paints == 0)
            QTextStream(stderr) << "qxd-bench-grid: the grid was never painted" << Qt::endl;
    }
    void paintNow()
    {
        const int before = m_paints;
        // repaint() paints at once rather than queueing like update(), so the elapsed figure that
        // follows includes the painting; the count shows whether it happened.
        m_viewport->repaint();
        if (m_paints == before)
            QTextStream(stderr) << "qxd-bench-grid: repaint did not paint" << Qt::endl;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        // Returning false lets the paint event continue to the viewport as usual.
        return false;
    }

private:
    QWidget* m_viewport;
    int m_paints = 0;
};

double elapsedMs(const QElapsedTimer& timer)
{
    // Nanoseconds keep sub-millisecond precision; 12,345,678 ns gives 12.345678 ms before qRound.
    return double(timer.nsecsElapsed()) / 1e6;
}

int screenshot(const QString& file)
{
    // Here the rows are loaded before the grid exists, since nothing is timed.
    ClientDataSet dataSet(QStringLiteral("CDSKH"));
    dataSet.loadRows(customerRows(300));
    DataGrid grid;
    grid.setObjectName(QStringLiteral("DBGridEhKH"));
    grid.setDataSet(&dataSet);
    // Only seven of the 45 fields are shown, with their own widths and titles.
    grid.setColumns({
        { QStringLiteral("N_TEXT0"), QStringLiteral("客户编号"), 100, {}, true,
            FooterCell::fixedText(QStringLiteral(" 合计：")) },
        { QStringLiteral("N_TEXT1"), QStringLiteral("客户名称"), 200, {}, true, FooterCell::rowCount() },
        { QStringLiteral("N_TEXT2"), QStringLiteral("电话"), 130, {}, true, {} },
        { QStringLiteral("N_TEXT3"), QStringLiteral("客户阶段"), 80, {}, true, {} },
        { QStringLiteral("F_NUM0"), QStringLiteral("销售总额"), 140, kMoneyFormat, true, FooterCell::sum() },
        { QStringLiteral("F_NUM1"), QStringLiteral("欠款金额"), 140, kMoneyFormat, true, FooterCell::sum() },
        { QStringLiteral("D_DATE0"), QStringLiteral("加入日期"), 100, kDateFormat, true, {} },
    });
    grid.resize(920, 420);
    grid.show();
    // Column 4 is F_NUM0 in the list above, so the descending marker sits on the first money
    // column.
    grid.horizontalHeader()->setSortIndicator(4, Qt::DescendingOrder);
    dataSet.First();
    dataSet.setCurrentRow(3);
    // Handles the pending show, layout and paint events so that grab() renders the finished grid
    // with the current row set.
    QApplication::processEvents();
    // save() picks the image format from the file's suffix and fails on an unknown suffix or an
    // unwritable path.
    if (!grid.grab().save(file)) {
        QTextStream(stderr) << "qxd-bench-grid: cannot write " << file << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    // process() exits the program itself for --help or an unknown option.
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("rows to load"),
        QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("save a demo grid"), QStringLiteral("FILE"));
    parser.addOptions({ rowsOption, screenshotOption });
    parser.process(app);
    if (parser.isSet(screenshotOption))
        return screenshot(parser.value(screenshotOption));

    // toInt() gives 0 for non-numeric text, so a bad --rows value runs every step on an empty data
    // set.
    const int count = parser.value(rowsOption).toInt();
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    // The rows are built before any grid exists, so their cost is reported separately.
    RowSet rows = customerRows(count);
    out << "rows: " << count << " x " << rows.columns.size() << " columns\n";
    out << "build rows (not the grid's cost):  " << qRound(elapsedMs(timer)) << " ms\n";
    out << "memory with the rows alone (VmRSS): " << qRound(memoryMiB("VmRSS")) << " MiB\n";

    // The form's grid is on screen before its query runs; the rows then arrive.
    ClientDataSet dataSet(QStringLiteral("CDSKH"));
    // The grid is attached, given its columns and painted while the data set is still empty, so
    // the timed step measures only loading rows into a visible grid.
    DataGrid grid;
    grid.setDataSet(&dataSet);
    declareColumns(grid, rows);
    grid.resize(1280, 800);
    PaintCounter painted(grid.viewport());
    grid.show();
    painted.waitForPaint();
    timer.restart();
    dataSet.loadRows(rows);
    rows = RowSet(); // the data set holds the only copy, as after a query
    painted.paintNow();
    out << "load into the shown grid + paint:  " << qRound(elapsedMs(timer)) << " ms\n";
    // The F_NUM0 sum footer is printed to show that the loaded rows reached the footer.
    out << "footer sum: " << grid.footerText(grid.columnOf(QStringLiteral("F_NUM0"))) << "\n";

    // A second form opening on the loaded rows: show up to the first paint.
    timer.restart();
    {
        // The second grid lives in a block so that it is destroyed before the sorts, which then
        // run with only the first grid attached; its destruction falls outside the printed time.
        DataGrid second;
        second.setDataSet(&dataSet);
        // toRowSet() is used here only to supply the same field list to declareColumns.
        declareColumns(second, dataSet.toRowSet());
        second.resize(1280, 800);
        PaintCounter secondPainted(second.viewport());
        second.show();
        secondPainted.waitForPaint();
        out << "new grid on the rows, first paint: " << qRound(elapsedMs(timer)) << " ms\n";
    }

    // Each sort is timed from the marker change through a forced repaint of the first grid.
    const auto timeSort = [&](const QString& field, Qt::SortOrder order, const char* label) {
        timer.restart();
        // As a click on the title does (QTableView::sortByColumn would sort twice).
        grid.horizontalHeader()->setSortIndicator(grid.columnOf(field), order);
        painted.paintNow();
        out << label << qRound(elapsedMs(timer)) << " ms\n";
    };
    timeSort(QStringLiteral("N_TEXT1"), Qt::AscendingOrder, "sort text column (客户名称) asc:  ");
    timeSort(QStringLiteral("N_TEXT1"), Qt::DescendingOrder, "sort text column (客户名称) desc: ");
    timeSort(QStringLiteral("F_NUM0"), Qt::AscendingOrder, "sort number column (销售总额) asc: ");
    timeSort(QStringLiteral("F_NUM0"), Qt::DescendingOrder, "sort number column (销售总额) desc: ");

    timer.restart();
    // Half the scrollbar's maximum lands near the middle of the order left by the last, descending
    // number sort.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    painted.paintNow();
    out << "scroll to the middle + paint:     " << qRound(elapsedMs(timer)) << " ms\n";
    // VmHWM is the process's peak resident memory over the whole run, including the built rows,
    // both grids and the sorts.
    out << "peak memory (VmHWM): " << qRound(memoryMiB("VmHWM")) << " MiB\n";
    return 0;
}
