// The grid's spreadsheet export: the workbook read back from its zip, sheet
// names, opening it, and what the user is told when that is not possible.
#include "tests/grid/GridFixture.h"
#include "tests/support/XlsxSheet.h"

#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/ui/Dialogs.h"

#include <QApplication>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>

using namespace qxd;
using qxd::test::readSheet;
using qxd::test::zipMember;

namespace {

// Builds two rows over five columns of different types. The first remark holds a line break. The
// second row has a NULL amount and date, and a remark made only of XML special characters.
RowSet customers()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N_KH_ID"), FieldType::Text },
        { QStringLiteral("N_PASSWORD"), FieldType::Text }, { QStringLiteral("N_KH_ZE"), FieldType::Number },
        { QStringLiteral("D_R_DATE"), FieldType::Date }, { QStringLiteral("N_REMARK"), FieldType::Memo } };
    rows.rows = { { QStringLiteral("KH00000001"), QStringLiteral("secret-1"), 1234567.5,
                      QStringLiteral("2024-01-06 08:30:00"), QStringLiteral("老客户\n年付") },
        { QStringLiteral("KH00000002"), QStringLiteral("secret-2"), QVariant(), QVariant(),
            QStringLiteral("<&>") } };
    return rows;
}

// The fifth argument false on N_PASSWORD keeps that column out of the grid. The export test below
// expects it nowhere in the file. The money and date masks go to the amount and date columns.
void declareColumns(DataGrid& grid)
{
    grid.addColumn(QStringLiteral("N_KH_ID"), QStringLiteral("客户编号"));
    grid.addColumn(QStringLiteral("N_PASSWORD"), QStringLiteral("密码"), 0, {}, false);
    grid.addColumn(QStringLiteral("N_KH_ZE"), QStringLiteral("销售总额"), 0, kMoneyFormat);
    grid.addColumn(QStringLiteral("D_R_DATE"), QStringLiteral("加入日期"), 0, kDateFormat);
    grid.addColumn(QStringLiteral("N_REMARK"), QStringLiteral("备注"));
}

} // namespace

class TestGridToExcel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test slot. In test mode, Dialogs records what would be shown instead of
    // showing it, and clearing the record lets each test count only its own dialogs.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true); // the remembered folder stays out of the user's settings
        Dialogs::setTestMode(true);
        Dialogs::clearShown();
    }
    void writesVisibleColumnsAsShown();
    void sheetNames_data();
    void sheetNames();
    void unwritablePathFails();
    void longExportReportsAndCanBeCancelled();
    void asksWhereAndOpensTheWorkbook();
    void saysWhenNoSpreadsheetProgram();
};

void TestGridToExcel::writesVisibleColumnsAsShown()
{
    GridFixture fixture(customers());
    DataGrid& grid = fixture.grid;
    declareColumns(grid);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.xlsx"));
    QString error;
    QVERIFY2(writeGridXlsx(&grid, QStringLiteral("客户资料"), path, &error), qPrintable(error));

    // readSheet gives one string list per sheet row, with the header row first.
    const QList<QStringList> rows = readSheet(path);
    QCOMPARE(rows.size(), 3);
    // The header uses the captions in declaration order, and the hidden column is left out, giving
    // four columns.
    QCOMPARE(rows[0], (QStringList { "客户编号", "销售总额", "加入日期", "备注" }));
    // The amount is written as the raw number 1234567.5, not the grid's ￥ text, because its look
    // comes from a cell style. The date shows only its date part, and the line break in the remark
    // survives.
    QCOMPARE(rows[1], (QStringList { "KH00000001", "1234567.5", "2024-01-06", "老客户\n年付" }));
    QCOMPARE(rows[2].value(0), QStringLiteral("KH00000002"));
    QCOMPARE(rows[2].value(1), QString()); // NULL stays empty
    // "<&>" reads back intact, so the special characters were escaped when written.
    QCOMPARE(rows[2].value(3), QStringLiteral("<&>"));
    // The hidden column is nowhere in the file.
    for (const char* member : { "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml" })
        QVERIFY(!zipMember(path, member).contains("secret"));
    QVERIFY(!zipMember(path, "xl/worksheets/sheet1.xml").contains("N_PASSWORD"));

    // Money keeps the grid's look in the spreadsheet; columns are 15 wide and wrap.
    const QByteArray styles = zipMember(path, "xl/styles.xml");
    // #,##0.00 is the code that spreadsheetNumberFormat gives for kMoneyFormat.
    QVERIFY(styles.contains("#,##0.00"));
    QVERIFY(styles.contains("wrapText=\"1\""));
    // Matching the prefix "15." accepts a width of 15 with any fractional part.
    QVERIFY(zipMember(path, "xl/worksheets/sheet1.xml").contains("width=\"15."));
    QVERIFY(zipMember(path, "xl/workbook.xml").contains("name=\"客户资料\""));
}

void TestGridToExcel::sheetNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("客户资料") << QStringLiteral("客户资料");
    QTest::newRow("slash") << QStringLiteral("产品A/B对应的物资BOM")
                           << QStringLiteral("产品A_B对应的物资BOM");
    QTest::newRow("all forbidden") << QStringLiteral("[a]:*?/\\") << QStringLiteral("_a______");
    // A title of 40 characters is cut to 31.
    QTest::newRow("too long") << QString(40, QChar(0x5BA2)) << QString(31, QChar(0x5BA2));
    // Apostrophes at both ends are removed.
    QTest::newRow("apostrophes") << QStringLiteral("'报表'") << QStringLiteral("报表");
    QTest::newRow("empty") << QString() << QStringLiteral("Sheet1");
    // The name "history" is changed by appending an underscore.
    QTest::newRow("reserved") << QStringLiteral("history") << QStringLiteral("history_");
}

void TestGridToExcel::sheetNames()
{
    QFETCH(QString, title);
    QFETCH(QString, expected);
    // The name is checked both on its own and inside workbook.xml after a real write. No columns
    // are declared here, and the write must still succeed.
    QCOMPARE(excelSheetName(title), expected);

    // The library takes the name: the workbook is written.
    GridFixture fixture(customers());
    DataGrid& grid = fixture.grid;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.xlsx"));
    QString error;
    QVERIFY2(writeGridXlsx(&grid, title, path, &error), qPrintable(error));
    QVERIFY(zipMember(path, "xl/workbook.xml").contains(expected.toUtf8()));
}

void TestGridToExcel::unwritablePathFails()
{
    GridFixture fixture(customers());
    DataGrid& grid = fixture.grid;
    QTemporaryDir folder;
    // The folders on this path do not exist. The write must fail, fill in the error, and leave no
    // file behind.
    const QString path = folder.filePath(QStringLiteral("no/such/folder/t.xlsx"));
    QString error;
    QVERIFY(!writeGridXlsx(&grid, QStringLiteral("客户"), path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

// A long export reports the rows written; cancelled, it leaves no file.
void TestGridToExcel::longExportReportsAndCanBeCancelled()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N"), FieldType::Integer } };
    // 5000 one-column integer rows: enough for two progress steps of 2000 before the end.
    for (int i = 0; i < 5000; ++i)
        rows.rows.append(Row { i });
    GridFixture fixture(rows);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.xlsx"));
    QString error;
    QList<int> reported;
    // The callback receives the rows written so far and the total. Returning true lets the export
    // go on.
    QVERIFY2(writeGridXlsx(&fixture.grid, QStringLiteral("数"), path, &error,
                 [&](int written, int total) {
                     reported << written;
                     return total == 5000;
                 }),
        qPrintable(error));
    // Progress is reported at 0, after every 2000 rows, and at the end, 5000. Any later call
    // repeats 5000.
    QCOMPARE(reported.first(4), (QList<int> { 0, 2000, 4000, 5000 }));
    QVERIFY(std::all_of(reported.cbegin() + 3, reported.cend(), [](int written) { return written == 5000; }));
    // Index 5000 is the last data row because index 0 holds the header, so its value is 4999.
    QCOMPARE(readSheet(path).value(5000).value(0), QStringLiteral("4999"));

    // This callback returns false once 2000 rows are written. The export then returns false with
    // the cancel message, and the file written at this path by the first call is gone as well.
    QVERIFY(!writeGridXlsx(
        &fixture.grid, QStringLiteral("数"), path, &error, [](int written, int) { return written < 2000; }));
    QCOMPARE(error, QStringLiteral("导出已取消，没有保存文件"));
    QVERIFY(!QFileInfo::exists(path));
}

// Where the export keeps the last folder; test mode keeps it out of the user's own.
QSettings exportSettings()
{
    // The test seeds and reads the remembered folder through this object, so its format, scope and
    // names must match the ones the export itself uses.
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Varnok"), QStringLiteral("QXD"));
}

void TestGridToExcel::asksWhereAndOpensTheWorkbook()
{
    GridFixture fixture(customers());
    ClientDataSet& ds = fixture.dataSet;
    DataGrid& grid = fixture.grid;
    // The current row is moved to 1 before exporting so that the checks after the export can see
    // it restored.
    ds.setCurrentRow(1);
    declareColumns(grid);
    QTemporaryDir folder;
    // Seeds the folder the save question should start in.
    exportSettings().setValue(QStringLiteral("export/lastFolder"), folder.path());
    const QString chosen = folder.filePath(QStringLiteral("我的客户")); // no suffix typed
    // The recorded save question will answer with this name, which has no suffix.
    Dialogs::setNextFileName(chosen);
    GridToExcel(&grid, QStringLiteral("客户/列表"), nullptr);

    // Exactly two dialogs are recorded: the save question and then the opening of the workbook.
    QCOMPARE(Dialogs::shown().size(), 2);
    const Dialogs::Shown asked = Dialogs::shown().first();
    QCOMPARE(asked.kind, QStringLiteral("save-file"));
    QVERIFY2(asked.text.contains(QStringLiteral("*.xlsx")), qPrintable(asked.text));
    const Dialogs::Shown opened = Dialogs::lastShown();
    QCOMPARE(opened.kind, QStringLiteral("open-url"));
    const QString path = QUrl(opened.text).toLocalFile();
    // The missing .xlsx suffix is appended to the chosen name.
    QCOMPARE(path, chosen + QStringLiteral(".xlsx"));
    // Row 1 of the sheet is the first data row and holds KH00000001, even though the grid's
    // current row was 1. The export therefore walks from the first row.
    QCOMPARE(readSheet(path).value(1).value(0), QStringLiteral("KH00000001")); // from the first row on
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(grid.currentIndex().row(), 1);
    // Afterwards the current row and the grid's index are back at 1, and no busy cursor is left
    // set.
    QVERIFY(!QApplication::overrideCursor());
    // The folder is remembered for the next export.
    QCOMPARE(exportSettings().value(QStringLiteral("export/lastFolder")).toString(),
        QFileInfo(path).absolutePath());

    // Cancelling the question writes nothing and says nothing more.
    Dialogs::clearShown();
    // An empty name stands for the user cancelling the question. Only that question is recorded,
    // and the folder still holds just the first workbook.
    Dialogs::setNextFileName(QString());
    GridToExcel(&grid, QStringLiteral("客户"), nullptr);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

void TestGridToExcel::saysWhenNoSpreadsheetProgram()
{
    GridFixture fixture(customers());
    DataGrid& grid = fixture.grid;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("客户.xlsx"));
    Dialogs::setNextFileName(path);
    // Opening the written file is made to fail, so the export must explain this in a message. The
    // message has the caption 提示, names the path, and leaves the workbook in place.
    Dialogs::setNextOpenResult(false);
    GridToExcel(&grid, QStringLiteral("客户"), nullptr);

    const Dialogs::Shown told = Dialogs::lastShown();
    QCOMPARE(told.kind, QStringLiteral("message"));
    QCOMPARE(told.caption, QStringLiteral("提示"));
    QVERIFY(told.text.contains(QStringLiteral("LibreOffice Calc")));
    QVERIFY(told.text.contains(path));
    QVERIFY(QFileInfo::exists(path)); // the workbook is kept for the user
}

QTEST_MAIN(TestGridToExcel)
#include "tst_gridtoexcel.moc"
