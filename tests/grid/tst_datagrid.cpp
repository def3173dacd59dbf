// The data grid over a client data set: columns, footers, sorting, the current
// row in both directions, finding, and the footer's place on screen.
#include "tests/grid/GridFixture.h"
#include "tests/support/AdminLogin.h"

#include "common/core/SqlQuote.h"
#include "tests/support/TestServer.h"

#include "common/grid/GridFindBar.h"
#include "common/grid/GridFooter.h"
#include "common/grid/GridFormat.h"

#include "common/grid/ArrivalProgress.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qxd;

// sales and declareSalesColumns are public so that SalesGrid, outside the class, can build its
// fixture from them.
class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsHiddenMissingAndAuto();
    void footersFollowTheDataSet();
    void footerLinesUpAndLeavesLastRowReachable();
    void headerClickSorts();
    void currentRowBothWays();
    void findBar();
    void accessibleName();
    void rowsFromTheServer();
    void largeResultCanBeStopped();

public:
    static RowSet sales(int extraRows = 0);
    static void declareSalesColumns(DataGrid& grid);

private:
    static void clickHeader(DataGrid& grid, int column);
    static QStringList columnTexts(const DataGrid& grid, int column);
};

// The four rows come in a deliberately unsorted id order: XS03, XS01, XS02, XS04. XS02 has NULL
// amount and date, and XS01's date carries a time. The amounts 0.1 and 0.2 are there for the
// floating-point sum case.
RowSet TestDataGrid::sales(int extraRows)
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N_ID"), FieldType::Text },
        { QStringLiteral("N_KH_NAME"), FieldType::Text }, { QStringLiteral("F_JE"), FieldType::Number },
        { QStringLiteral("D_DATE"), FieldType::Date }, { QStringLiteral("N_REG_ID_FK"), FieldType::Text } };
    rows.rows = { { QStringLiteral("XS03"), QStringLiteral("乙公司"), 1234567.5, QStringLiteral("2024-03-01"),
                      QStringLiteral("u1") },
        { QStringLiteral("XS01"), QStringLiteral("甲公司"), 0.1, QStringLiteral("2024-01-06 08:30:00"),
            QStringLiteral("u2") },
        { QStringLiteral("XS02"), QStringLiteral("丙公司"), QVariant(), QVariant(), QStringLiteral("u3") },
        { QStringLiteral("XS04"), QStringLiteral("甲公司"), 0.2, QStringLiteral("2024-02-01"),
            QStringLiteral("u4") } };
    // Each extra row gets a zero-padded id, so i = 7 gives "XT0007", and all extra rows hold the
    // same values.
    for (int i = 0; i < extraRows; ++i)
        rows.rows.append({ QStringLiteral("XT%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("丁公司"),
            1.0, QStringLiteral("2024-04-01"), QStringLiteral("u") });
    return rows;
}

// The customer column is declared in lower case, "n_kh_name", to show that fields are found
// regardless of case. The last column is declared hidden.
void TestDataGrid::declareSalesColumns(DataGrid& grid)
{
    grid.addColumn(QStringLiteral("N_ID"), QStringLiteral("销售单号"), 90);
    grid.addColumn(QStringLiteral("n_kh_name"), QStringLiteral("客户名称"), 120);
    grid.addColumn(QStringLiteral("F_JE"), QStringLiteral("金额"), 130, kMoneyFormat);
    grid.addColumn(QStringLiteral("D_DATE"), QStringLiteral("销售日期"), 100, kDateFormat);
    grid.addColumn(QStringLiteral("N_REG_ID_FK"), QStringLiteral("制单人编号"), 80, {}, false);
}

// The sales rows under a grid with the sales columns declared.
struct SalesGrid : GridFixture {
    // The base constructor attaches the data set before the columns are declared, the same order
    // columnsHiddenMissingAndAuto uses.
    explicit SalesGrid(int extraRows = 0)
        : GridFixture(TestDataGrid::sales(extraRows))
    {
        TestDataGrid::declareSalesColumns(grid);
    }
};

// The click lands 10 pixels into the section, at mid height of the header viewport.
// sectionViewportPosition allows for horizontal scrolling.
void TestDataGrid::clickHeader(DataGrid& grid, int column)
{
    QHeaderView* header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// Reads cells through the grid's model in row order, so after a sort the list shows the displayed
// order, not the data set's.
QStringList TestDataGrid::columnTexts(const DataGrid& grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.cellText(r, column);
    return texts;
}

void TestDataGrid::columnsHiddenMissingAndAuto()
{
    GridFixture fixture(sales());
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    // Without declared columns every field shows under its own name.
    QCOMPARE(grid.model()->columnCount(), 5);
    QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("F_JE"));
    // The unformatted number shows in its general form, "0.1".
    QCOMPARE(grid.cellText(1, 2), QStringLiteral("0.1"));

    // Declaring columns replaces the automatic ones. The extra field N_NOT_THERE raises the count
    // to 6 even though no data field backs it.
    declareSalesColumns(grid);
    grid.addColumn(QStringLiteral("N_NOT_THERE"), QStringLiteral("没有的字段"), 60);
    QCOMPARE(grid.model()->columnCount(), 6);
    QCOMPARE(grid.columnOf(QStringLiteral("N_KH_NAME")), 1);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("乙公司")); // field found case-insensitively
    // kMoneyFormat adds the currency sign, thousands separators and two decimals, so 1234567.5
    // shows as "￥1,234,567.50".
    QCOMPARE(grid.cellText(0, 2), QStringLiteral("￥1,234,567.50"));
    // kDateFormat drops the time of "2024-01-06 08:30:00".
    QCOMPARE(grid.cellText(1, 3), QStringLiteral("2024-01-06"));
    QCOMPARE(grid.cellText(0, 5), QString()); // missing field: empty cells
    QCOMPARE(grid.model()->data(grid.model()->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
        int(Qt::AlignRight));
    QVERIFY(grid.isColumnHidden(4));
    QCOMPARE(grid.columnWidth(2), 130);

    // Widths and hidden columns survive a reload of the rows.
    grid.setColumnWidth(1, 150);
    grid.setColumnVisible(QStringLiteral("N_ID"), false);
    ds.loadRows(sales());
    QCOMPARE(grid.columnWidth(1), 150);
    QVERIFY(grid.isColumnHidden(0));
    QVERIFY(grid.isColumnHidden(4));
    QVERIFY(!grid.columns()[0].visible);

    // A closed or destroyed data set leaves an empty grid behind.
    ds.Close();
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(grid.cellText(0, 0), QString());
    // After the data set is deleted the grid must show no rows and return empty cell text.
    auto* shortLived = new ClientDataSet;
    shortLived->loadRows(sales());
    grid.setDataSet(shortLived);
    QCOMPARE(grid.model()->rowCount(), 4);
    delete shortLived;
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(grid.cellText(0, 0), QString());
}

void TestDataGrid::footersFollowTheDataSet()
{
    SalesGrid fixture;
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    QVERIFY(grid.footer()->isHidden()); // no footer declared, no footer row
    grid.setFooter(QStringLiteral("N_ID"), FooterCell::fixedText(QStringLiteral(" 合计：")));
    grid.setFooter(QStringLiteral("N_KH_NAME"), FooterCell::rowCount());
    grid.setFooter(QStringLiteral("F_JE"), FooterCell::sum());
    QVERIFY(!grid.footer()->isHidden());

    QCOMPARE(grid.footerText(0), QStringLiteral(" 合计："));
    QCOMPARE(grid.footerText(1), QStringLiteral("4"));
    // Sum: 1234567.5 + 0.1 + 0.2 = 1234567.8, with XS02's NULL skipped.
    QCOMPARE(grid.footerText(2), QStringLiteral("￥1,234,567.80")); // NULL counts as nothing
    QCOMPARE(grid.footerText(3), QString());

    ds.Append();
    ds.FieldByName(QStringLiteral("F_JE")).setValue(100.0);
    ds.Post();
    QCOMPARE(grid.footerText(1), QStringLiteral("5"));
    // The appended 100.0 raises the sum to 1234667.8, and the row count to 5.
    QCOMPARE(grid.footerText(2), QStringLiteral("￥1,234,667.80"));
    ds.setCurrentRow(0);
    ds.Edit();
    ds.FieldByName(QStringLiteral("F_JE")).setValue(QVariant());
    ds.Post();
    // Setting row 0 (XS03, 1234567.5) to NULL leaves 0.1 + 0.2 + 100 = 100.3.
    QCOMPARE(grid.footerText(2), QStringLiteral("￥100.30"));
    // Screen readers read the footer's cells with their column titles.
    QVERIFY2(grid.footer()->accessibleDescription().contains(QStringLiteral("￥100.30")),
        qPrintable(grid.footer()->accessibleDescription()));
    QVERIFY(grid.horizontalHeader()->stretchLastSection());
    // Delete removes the current row 0, bringing the count back to 4.
    ds.Delete();
    QCOMPARE(grid.footerText(1), QStringLiteral("4"));

    // An unformatted sum uses the general form: 0.1 + 0.2 shows as 0.3.
    grid.setColumns({ { QStringLiteral("F_JE"), QStringLiteral("金额"), 0, {}, true, FooterCell::sum() } });
    ds.loadRows(sales());
    ds.setCurrentRow(0);
    ds.Delete();
    QCOMPARE(grid.footerText(0), QStringLiteral("0.3"));
    ds.Close();
    // A closed data set sums to "0" rather than an empty footer.
    QCOMPARE(grid.footerText(0), QStringLiteral("0"));
}

void TestDataGrid::footerLinesUpAndLeavesLastRowReachable()
{
    // Sixty extra rows at 300 by 240 make the grid scroll both ways.
    SalesGrid fixture(60);
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    grid.setFooter(QStringLiteral("F_JE"), FooterCell::sum());
    QVERIFY(fixture.show({ 300, 240 }));

    // Checks columns 0 to 3 only, since column 4 is hidden. Each footer cell must share its
    // column's left edge and width, and the footer must start where the viewport starts.
    const auto linedUp = [&grid] {
        for (int c : { 0, 1, 2, 3 })
            if (grid.footer()->cellRect(c).left() != grid.columnViewportPosition(c)
                || grid.footer()->cellRect(c).width() != grid.columnWidth(c))
                return false;
        return grid.footer()->geometry().left() == grid.viewport()->geometry().left();
    };
    QVERIFY(linedUp());
    // Scrolling horizontally to the end moves every column's viewport position, so the footer has
    // to shift with them.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QVERIFY(grid.horizontalScrollBar()->value() > 0);
    QVERIFY(linedUp());
    grid.setColumnWidth(0, 40);
    QVERIFY(linedUp());
    // The footer sits at the bottom of the viewport and covers its last pixels, which is why the
    // usable height below subtracts it.
    QCOMPARE(grid.footer()->geometry().bottom(), grid.viewport()->geometry().bottom());

    // The last row can be brought fully above the footer, by keyboard and by scrolling.
    const int usableBottom = grid.viewport()->height() - grid.footer()->height();
    ds.Last();
    // Moving the data set to its last row must scroll far enough that the row ends at or above the
    // footer's top.
    QVERIFY(grid.visualRect(grid.model()->index(ds.currentRow(), 0)).bottom() <= usableBottom);
    ds.First();
    // The same check by scroll bar alone: the scrolling range must leave room for the footer.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QVERIFY(grid.visualRect(grid.model()->index(ds.RecordCount() - 1, 0)).bottom() <= usableBottom);
}

void TestDataGrid::headerClickSorts()
{
    SalesGrid fixture;
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    QVERIFY(fixture.show());
    QHeaderView* header = grid.horizontalHeader();
    // -1 means no sort marker, so rows are shown in the order the query gave them.
    QCOMPARE(header->sortIndicatorSection(), -1); // rows as the query gave them

    ds.Locate(QStringLiteral("N_ID"), QStringLiteral("XS01"));
    clickHeader(grid, 2);
    // Ascending by amount: NULL (XS02), 0.1 (XS01), 0.2 (XS04), 1234567.5 (XS03).
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS02", "XS01", "XS04", "XS03" })); // NULL first
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The data set's current record stays XS01 after the sort. The grid's current index and its
    // single selected row follow it to XS01's new position.
    QCOMPARE(ds.FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("XS01")); // current row kept
    QCOMPARE(grid.currentIndex().row(), ds.currentRow());
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().first().row(), ds.currentRow());

    // A second click on the same header reverses the order.
    clickHeader(grid, 2);
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS03", "XS04", "XS01", "XS02" }));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(ds.FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("XS01"));
    QCOMPARE(grid.currentIndex().row(), ds.currentRow());

    clickHeader(grid, 3); // a date column sorts by date, NULL first
    // Ascending by date: NULL, then 2024-01-06, 2024-02-01, 2024-03-01, which happens to match the
    // amount order.
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS02", "XS01", "XS04", "XS03" }));
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // New rows come in the query's order: the marker goes.
    ds.loadRows(sales());
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS03", "XS01", "XS02", "XS04" }));
}

void TestDataGrid::currentRowBothWays()
{
    SalesGrid fixture;
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    QVERIFY(fixture.show());
    // The grid starts with its current index on the data set's first row.
    QCOMPARE(grid.currentIndex().row(), 0);
    QSignalSpy rowChanges(&grid, &DataGrid::currentRowChanged);
    QSignalSpy doubleClicks(&grid, &DataGrid::rowDoubleClicked);

    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    // A click in the grid moves the data set, and currentRowChanged fires once with the new row.
    QCOMPARE(ds.currentRow(), 2);
    QCOMPARE(rowChanges.size(), 1);
    QCOMPARE(rowChanges.last().first().toInt(), 2);

    // Down from row 2 (XS02) reaches row 3, XS04.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(ds.FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("XS04"));

    // The other direction: moving the data set moves the grid's current index and selection.
    ds.First();
    QCOMPARE(grid.currentIndex().row(), 0);
    QVERIFY(ds.Locate(QStringLiteral("N_KH_NAME"), QStringLiteral("丙公司")));
    QCOMPARE(grid.selectionModel()->selectedRows().first().row(), 2);

    // A real double-click: press and release, then the double-click event.
    const QPoint second = grid.visualRect(grid.model()->index(1, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(doubleClicks.size(), 1);
    QCOMPARE(doubleClicks.first().first().toInt(), 1);
    QCOMPARE(ds.currentRow(), 1);
}

void TestDataGrid::findBar()
{
    SalesGrid fixture;
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    QVERIFY(fixture.show());
    // The find bar searches the current column, so the current index is first set to the customer
    // column.
    grid.setCurrentIndex(grid.model()->index(0, 1)); // current column: 客户名称

    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    GridFindBar* bar = grid.findBar();
    QVERIFY(!bar->isHidden());
    auto* text = bar->findChild<QLineEdit*>(QStringLiteral("EditFindText"));
    auto* status = bar->findChild<QLabel*>(QStringLiteral("LabelFindStatus"));
    QVERIFY(text && status);

    // setText, not keyClicks: Chinese text is put in directly, as an input method would deliver
    // it.
    text->setText(QStringLiteral("甲")); // typed through an input method
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(ds.currentRow(), 1);
    QTest::keyClick(text, Qt::Key_Return); // find next
    // The next 甲公司 after row 1 is row 3. A further search wraps around to row 1.
    QCOMPARE(ds.currentRow(), 3);
    QTest::keyClick(text, Qt::Key_Return); // continues at the top
    QCOMPARE(ds.currentRow(), 1);

    // The current column only: a money text is not found under 客户名称 ...
    text->setText(QStringLiteral("1,234"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(ds.currentRow(), 1);
    QVERIFY(status->text().contains(QStringLiteral("未找到")));
    // ... but in all columns, as the grid shows it.
    bar->findChild<QComboBox*>(QStringLiteral("ComboBoxFindScope"))->setCurrentIndex(1);
    QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("BtnFindNext")), Qt::LeftButton);
    QCOMPARE(ds.currentRow(), 0);
    QCOMPARE(grid.currentIndex().column(), 2);
    QVERIFY(status->text().isEmpty());

    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(bar->isHidden());
}

// The accessible name follows the object name until one is set explicitly. After that, renaming
// the object no longer changes it.
void TestDataGrid::accessibleName()
{
    DataGrid grid;
    grid.setObjectName(QStringLiteral("DBGridEhSale"));
    QCOMPARE(grid.accessibleName(), QStringLiteral("DBGridEhSale"));
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    QCOMPARE(grid.accessibleName(), QStringLiteral("DBGridEh1"));
    grid.setAccessibleName(QStringLiteral("销售清单"));
    grid.setObjectName(QStringLiteral("DBGridEh2"));
    QCOMPARE(grid.accessibleName(), QStringLiteral("销售清单"));
}

// Sales saved and read back through a real server: the column types it reports
// drive formats, alignment, sums and sorting.
void TestDataGrid::rowsFromTheServer()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    // The connection waits up to 5000 ms for the server, and logInAsAdmin must succeed before any
    // query runs.
    RemoteConnection client;
    QVERIFY(client.connectToServer(server.host(), server.port(), 5000));
    QVERIFY2(qxd::test::logInAsAdmin(client), qPrintable(client.errorString()));
    ClientDataSet ds(QStringLiteral("ClientDataSetSale"));
    ds.setRemoteServer(&client);
    ds.setProviderName(QStringLiteral("DataSetProvider1"));
    const QList<QStringList> sales = { { "XS01", "2024-01-06", "1234567.5", "O'Brien" },
        { "XS02", "2024-03-01", "0.1", "" }, { "XS03", "2023-12-31", "20", "备注" } };
    // Every value goes through sqlQuote, so the apostrophe in "O'Brien" reaches the database and
    // comes back unchanged in cell (0, 3).
    for (const QStringList& sale : sales)
        ExecSQLText(ds,
            QStringLiteral("insert into T_KH_XS(N_ID, D_DATE_S, N_S_MONEY, N_REMARK) values(%1, %2, %3, %4)")
                .arg(sqlQuote(sale[0]), sqlQuote(sale[1]), sqlQuote(sale[2]), sqlQuote(sale[3])));
    OpenSQLText(ds, QStringLiteral("select N_ID, D_DATE_S, N_S_MONEY, N_REMARK from T_KH_XS order by N_ID"));

    DataGrid grid;
    grid.setDataSet(&ds);
    // The date column is given the format string "YYYY-MM-DD" directly instead of kDateFormat.
    grid.setColumns(
        { { QStringLiteral("N_ID"), QStringLiteral("销售单号"), 90, {}, true, FooterCell::rowCount() },
            { QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 90, QStringLiteral("YYYY-MM-DD"), true,
                {} },
            { QStringLiteral("N_S_MONEY"), QStringLiteral("应收金额"), 120, kMoneyFormat, true,
                FooterCell::sum() },
            { QStringLiteral("N_REMARK"), QStringLiteral("备注"), 90, {}, true, {} } });
    QCOMPARE(grid.cellText(0, 2), QStringLiteral("￥1,234,567.50"));
    QCOMPARE(grid.cellText(0, 3), QStringLiteral("O'Brien"));
    QCOMPARE(grid.footerText(0), QStringLiteral("3"));
    // Sum: 1234567.5 + 0.1 + 20 = 1234587.6.
    QCOMPARE(grid.footerText(2), QStringLiteral("￥1,234,587.60"));
    QVERIFY(grid.model()->data(grid.model()->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);

    grid.sortByColumn(1, Qt::AscendingOrder);
    // Ascending by date: 2023-12-31 (XS03), 2024-01-06 (XS01), 2024-03-01 (XS02).
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS03", "XS01", "XS02" }));
    grid.sortByColumn(2, Qt::DescendingOrder);
    // By value: 1234567.5, 20, 0.1. Compared as text, "20" would come before "1234567.5", giving
    // XS03 first.
    QCOMPARE(columnTexts(grid, 0), (QStringList { "XS01", "XS03", "XS02" })); // by amount, not by text
}

// A large result shows its progress; "停止读取" keeps the rows that came and
// the grid says that they are not all.
void TestDataGrid::largeResultCanBeStopped()
{
    TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    RemoteConnection client;
    QVERIFY(client.connectToServer(server.host(), server.port(), 5000));
    QVERIFY2(qxd::test::logInAsAdmin(client), qPrintable(client.errorString()));
    ClientDataSet ds;
    ds.setRemoteServer(&client);
    ds.setProviderName(QStringLiteral("DataSetProvider1"));
    // The fixture starts with an empty row set, and setDataSet then points the grid at the remote
    // data set instead.
    GridFixture fixture({});
    DataGrid& grid = fixture.grid;
    grid.setDataSet(&ds);
    grid.setColumns({ { QStringLiteral("x"), QStringLiteral("x"), 90, {}, true, FooterCell::rowCount() } });
    QVERIFY(fixture.show());
    // With no delay, the progress dialog appears at the first batch of rows.
    grid.arrivalProgress()->setDelay(0);

    QString progressText;
    QString footerMeanwhile;
    // rowsArriving fires for each batch. Every call records the footer text, but only the first
    // call that finds the dialog reads its label and clicks its first push button. After that,
    // progressText is no longer empty.
    connect(&ds, &ClientDataSet::rowsArriving, this, [&] {
        footerMeanwhile = grid.footerText(0);
        auto* progress = grid.findChild<QProgressDialog*>(QStringLiteral("arrivalProgress"));
        if (!progress || !progressText.isEmpty())
            return;
        progressText = progress->labelText();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    // The recursive query yields 5,000,000 rows, far more than arrive before the click stops the
    // read.
    OpenSQLText(ds,
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 5000000) "
                       "select x, 'row ' || x as t from c"));
    QVERIFY2(progressText.startsWith(QStringLiteral("正在读取查询结果：已读取 ")), qPrintable(progressText));
    QVERIFY(ds.isIncomplete());
    const int kept = ds.RecordCount();
    // Some rows were kept, but fewer than a million, well short of the full result.
    QVERIFY(kept > 0 && kept < 1000000);
    QCOMPARE(grid.model()->rowCount(), kept);
    // While rows were still arriving the footer showed "…" rather than a partial count.
    QCOMPARE(footerMeanwhile, QStringLiteral("…")); // no count before the last row
    QCOMPARE(grid.footerText(0), QString::number(kept));
    QVERIFY(grid.incompleteNotice()->isVisible());
    // The notice gives the kept count in the locale's number format.
    QCOMPARE(grid.incompleteNotice()->text(),
        QStringLiteral("已停止读取：只显示了前 %1 行").arg(QLocale().toString(kept)));
    QVERIFY(!grid.findChild<QProgressDialog*>(QStringLiteral("arrivalProgress")));

    // A complete result from a new query hides the notice again.
    OpenSQLText(ds, QStringLiteral("select 1 as one"));
    QVERIFY(!grid.incompleteNotice()->isVisible());
}

// The grid tests show widgets, so they need the full application object rather than the GUI-less
// main.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
