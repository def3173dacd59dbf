// The manufacturing plug-in's forms on a local mfg.db through the engine, as
// mfghost runs them: the product register, the spreadsheet import, the type
// tables.
#include "common/data/DataModule.h"
#include "common/grid/SheetReader.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/CommFunc.h"
#include "plugins/mfgset/ImportPreview.h"
#include "plugins/mfgset/ItemImport.h"
#include "plugins/mfgset/manu_TypeTable.h"
#include "plugins/mfgset/tech_product.h"
#include "server/engine/DataFolder.h"
#include "server/engine/EngineConnection.h"
#include "tests/plugins/MfgFixture.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <xlsxwriter.h>

using namespace qxd;
using namespace qxd::mfgset;

namespace {

// Writes sheet "产品" with the template's header and `rows`.
QString writeSheet(const QString& folder, const QString& name, const QList<QStringList>& rows)
{
    // Joins folder and file name with '/', writes the product template's header and the given
    // rows, and returns the path for readSheet.
    return test::writeXlsxSheet(
        folder + u'/' + name, QStringLiteral("产品"), itemSheetColumns(ItemKind::Product), rows);
}

// A sheet row: code, name, category, price, high stock.
QStringList product(const QString& code, const QString& name, const QString& category,
    const QString& price = {}, const QString& high = {})
{
    // Thirteen cells: code at 0, name at 1, price at 6, category at 8 and high stock at 9;
    // previewOfALongSheet edits the wrong cells by these indices.
    return { code, name, {}, {}, {}, {}, price, {}, category, high, {}, {}, {} };
}

} // namespace

// Each private slot is run as its own test with init and cleanup around it, so each one gets a new
// temporary folder and database.
class TestMfgset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void productRegister();
    void importPlan();
    void importAllOrNothing();
    void templateReimports();
    void importFromLegacyXls();
    void previewOfALongSheet();
    void typeTables();

private:
    // Returns the first column of the first row as text, or an empty string when the query fails
    // or finds no rows, so a failed count never equals "0".
    QString value(const QString& sql);
    bool run(const QString& sql) { return m_db->exec(QString(), sql); }

    // Held by unique_ptr so that cleanup can destroy them in a set order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EngineConnection> m_db;
    std::unique_ptr<TfrmDataModule> m_module;
};

void TestMfgset::init()
{
    // Test mode plus an empty record let each test read the messages it caused through lastShown
    // and shown.
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    // A new temporary folder per test; createMfgDatabase makes the database inside it, and
    // openDatabase opens it at mfgDatabasePath of the same folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(createMfgDatabase(m_dir->path(), &error), qPrintable(error));
    m_db = std::make_unique<EngineConnection>();
    QVERIFY(m_db->openDatabase(mfgDatabasePath(m_dir->path())));
    m_module = std::make_unique<TfrmDataModule>();
    // The data module is handed this connection, so the forms built later use the test database.
    m_module->useConnection(m_db.get());
    // These globals come back in the checks: the user name in EditPerson, the employee code as
    // LRYGCODE '1' in importAllOrNothing, and 'L1' as N_LOG_ID_FK in typeTables.
    MfgUserName = QStringLiteral("管理员");
    MfgEmployeeCode = QStringLiteral("1");
    MfgListItem1 = QStringLiteral("L1");
    // The single product category that product rows and the tree refer to as '电机'.
    QVERIFY(run(QStringLiteral("insert into JCGL_WZLBWH values('CPLB00000001', '电机', 'CPLB')")));
}

void TestMfgset::cleanup()
{
    // Released in reverse order of creation: module, then connection, then the folder that holds
    // the database file.
    m_module.reset();
    m_db.reset();
    m_dir.reset();
}

QString TestMfgset::value(const QString& sql)
{
    RowSet rows;
    if (!m_db->open(QString(), sql, rows) || rows.rows.isEmpty())
        return {};
    return valueText(rows.rows.first().value(0));
}

void TestMfgset::productRegister()
{
    TfrmTech_Product form;
    QVERIFY(form.load());
    // "All" is no category: nothing is numbered.
    QVERIFY(!form.card()->startNew());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请先选择产品类别!"));
    // Because the refused card allocated nothing, there is no 'CP' row in the number table DH.
    QCOMPARE(value(QStringLiteral("select count(*) from DH where tableName = 'CP'")), QStringLiteral("0"));

    form.TreeViewType->setCurrentItem(form.TreeViewType->root()->child(0));
    QVERIFY(form.card()->startNew());
    QCOMPARE(form.EditNum->text(), QStringLiteral("CP00000001"));
    QCOMPARE(form.EditPerson->text(), QStringLiteral("管理员"));
    // A name with an apostrophe must reach the row and the log text intact, so saving cannot break
    // on the quote.
    form.edit(QStringLiteral("EditName"))->setText(QStringLiteral("电机 O'Brien"));
    // 12.345 is shown as 12.34 after saving, with two decimals.
    form.edit(QStringLiteral("EditPrice"))->setText(QStringLiteral("12.345"));
    QVERIFY(form.card()->save());
    // Unlike a new material, a new product gets the default rate of 100.
    QCOMPARE(value(QStringLiteral("select CPL from JCGL_WZWH where WZCODE = 'CP00000001'")),
        QStringLiteral("100"));
    QCOMPARE(value(QStringLiteral("select N_LOG_M from T_LOG_M where N_TYPE = '新增'")),
        QStringLiteral("新增产品：电机 O'Brien,编码：CP00000001"));
    QCOMPARE(form.EditPerson->text(), QStringLiteral("管理员"));
    QCOMPARE(form.edit(QStringLiteral("EditPrice"))->text(), QStringLiteral("12.34"));

    // Entered by staff who has left: still listed under its category, named by its code.
    QVERIFY(run(QStringLiteral("update JCGL_WZWH set LRYGCODE = '77'")));
    // LRYGCODE '77' matches no employee; reloading the category still lists the product, and
    // EditPerson falls back to the code.
    form.selectNode(form.TreeViewType->root()->child(0));
    QCOMPARE(form.ADOQryResult->RecordCount(), 1);
    QCOMPARE(form.EditPerson->text(), QStringLiteral("77"));

    // Change: an empty rate stays empty.
    QVERIFY(form.card()->startModify());
    // Clearing the rate on a change stores null rather than the default.
    form.edit(QStringLiteral("EditRate"))->clear();
    form.edit(QStringLiteral("EditName"))->setText(QStringLiteral("电机二"));
    QVERIFY(form.card()->save());
    QCOMPARE(value(QStringLiteral("select WZMC || '/' || ifnull(CPL, 'null') from JCGL_WZWH")),
        QStringLiteral("电机二/null"));

    // A category that products use is not deleted; one with sub-categories neither.
    form.TreeViewType->setCurrentItem(form.TreeViewType->root()->child(0));
    // The category still holds the product, so deleting it is refused with this message.
    form.ToolBtnDel1->click();
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该类别底下还有物资，不允许删除!"));

    // A product with a bill of materials stays; without one it goes, logged first.
    QVERIFY(run(QStringLiteral("insert into JCGL_BOMZB values('BOM1', 'CP00000001')")));
    // A BOM header pointing at CP00000001 blocks removal; once the header is deleted, removal
    // succeeds and writes a '删除' log row.
    QVERIFY(!form.card()->remove());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该产品存在相应的BOM，不允许删除!"));
    QVERIFY(run(QStringLiteral("delete from JCGL_BOMZB")));
    QVERIFY(form.card()->remove());
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select N_LOG_M from T_LOG_M where N_TYPE = '删除'")),
        QStringLiteral("删除产品：电机二,编码：CP00000001"));
}

void TestMfgset::importPlan()
{
    QVERIFY(
        run(QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZZL, ID) values('P0', '旧', 'cp', 'CP0')")));
    // Seven rows: one good, then one problem each: empty name, unknown category, a code clashing
    // in another case, a code already stored, a non-numeric price, and a non-integer high stock.
    const QString path = writeSheet(m_dir->path(), QStringLiteral("plan.xlsx"),
        {
            product(QStringLiteral("P1"), QStringLiteral("好"), QStringLiteral("电机"), QStringLiteral("9.5"),
                QStringLiteral("3")),
            product(QStringLiteral("P2"), {}, QStringLiteral("电机")),
            product(QStringLiteral("P3"), QStringLiteral("无类"), QStringLiteral("没有")),
            product(QStringLiteral("p1"), QStringLiteral("重复"), QStringLiteral("电机")),
            product(QStringLiteral("P0"), QStringLiteral("已有"), QStringLiteral("电机")),
            product(
                QStringLiteral("P5"), QStringLiteral("价"), QStringLiteral("电机"), QStringLiteral("abc")),
            product(QStringLiteral("P6"), QStringLiteral("库存"), QStringLiteral("电机"), {},
                QStringLiteral("1.5")),
        });
    Sheet sheet;
    QString error;
    QVERIFY2(readSheet(path, QStringLiteral("产品"), &sheet, &error), qPrintable(error));
    ImportPlan plan;
    QVERIFY2(planItemImport(ItemKind::Product, sheet, &plan, &error), qPrintable(error));
    QCOMPARE(plan.accepted(), 1);
    QCOMPARE(plan.refused(), 6);
    const QStringList expected
        = { {}, QStringLiteral("产品名称不能为空!"), QStringLiteral("物资类别“没有”不存在"),
              QStringLiteral("产品编号“p1”在表中重复"), QStringLiteral("产品编号“P0”已经存在"),
              QStringLiteral("单价“abc”不是数字"), QStringLiteral("最高库存“1.5”不是整数") };
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(plan.rows[i].problem, expected[i]);
    // Sheet row 1 is the header, so the second data row (index 1) is sheet row 3.
    QCOMPARE(plan.rows[1].sheetRow, 3);

    // A refused row refuses the sheet, naming the first one; nothing is stored.
    try {
        // storeImport must throw DataError naming the first refused row by its sheet row; reaching
        // QFAIL means it stored instead.
        storeImport(plan, {});
        QFAIL("stored a sheet with refused rows");
    } catch (const DataError& e) {
        QCOMPARE(e.message(), QStringLiteral("第 3 行：产品名称不能为空!"));
    }
    // Only the pre-existing P0 remains.
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("1"));

    // A sheet without a required column is not read at all.
    sheet.columns[sheet.columnOf(QStringLiteral("物资类别"))] = QStringLiteral("类别");
    // columnOf finds the category header's index; renaming that header removes a required column,
    // so planning fails and the error names the column.
    QVERIFY(!planItemImport(ItemKind::Product, sheet, &plan, &error));
    QCOMPARE(error, QStringLiteral(" 缺少物资类别，请查看Excel格式!"));
}

void TestMfgset::importAllOrNothing()
{
    QList<QStringList> rows;
    // Five valid rows P1..P5, all in category 电机 with price 1.25.
    for (int i = 1; i <= 5; ++i)
        rows << product(QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), QStringLiteral("电机"),
            QStringLiteral("1.25"));
    Sheet sheet;
    QString error;
    QVERIFY(readSheet(writeSheet(m_dir->path(), QStringLiteral("five.xlsx"), rows), QStringLiteral("产品"),
        &sheet, &error));
    ImportPlan plan;
    QVERIFY(planItemImport(ItemKind::Product, sheet, &plan, &error));
    QCOMPARE(plan.accepted(), 5);

    // Cancelled half-way: nothing stored.
    QVERIFY(!storeImport(plan, [](int done, int) { return done < 3; }));
    // The callback returns false once three rows are done; storeImport then returns false and
    // undoes the rows already written.
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("0"));

    // The database refuses row 5: nothing stored, the row named.
    QVERIFY(run(QStringLiteral("create trigger refuse_p5 before insert on JCGL_WZWH when new.WZCODE = 'P5' "
                               "begin select raise(abort, '拒绝'); end")));
    // The trigger aborts the insert of P5, the fifth data row and so sheet row 6; the four rows
    // before it are undone too, leaving zero.
    try {
        storeImport(plan, {});
        QFAIL("stored half a sheet");
    } catch (const DataError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("第 6 行：")), qPrintable(e.message()));
    }
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("0"));

    QVERIFY(run(QStringLiteral("drop trigger refuse_p5")));
    // With the trigger dropped the same plan stores all five.
    QVERIFY(storeImport(plan, {}));
    // Stored defaults: upper-case kind 'CP', rate 100, the category's code, the employee code '1'
    // and an ID with the 'CP' prefix.
    QCOMPARE(
        value(QStringLiteral("select count(*) from JCGL_WZWH where WZZL = 'CP' and CPL = 100 and WZDJ = 1.25 "
                             "and WZLBCODE = 'CPLB00000001' and LRYGCODE = '1' and ID like 'CP%'")),
        QStringLiteral("5"));
}

void TestMfgset::templateReimports()
{
    const QString path = m_dir->path() + QStringLiteral("/template.xlsx");
    QString error;
    // The template holds only the header row, so reading it back gives the same columns and a plan
    // with no rows.
    QVERIFY2(writeItemTemplate(ItemKind::Product, path, &error), qPrintable(error));
    Sheet sheet;
    QVERIFY2(readSheet(path, QStringLiteral("产品"), &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.columns, itemSheetColumns(ItemKind::Product));
    ImportPlan plan;
    QVERIFY(planItemImport(ItemKind::Product, sheet, &plan, &error));
    QCOMPARE(plan.rows.size(), 0);

    // Not a spreadsheet: a clear refusal.
    QFile text(m_dir->path() + QStringLiteral("/x.xls"));
    // A text file named .xls is refused by readSheet, so the file type is not taken from the
    // extension alone.
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("code,name\n");
    text.close();
    QVERIFY(!readSheet(text.fileName(), QStringLiteral("产品"), &sheet, &error));
    QCOMPARE(error, QStringLiteral("不是 Excel 文件（.xlsx 或 .xls）"));
}

// A sheet in the legacy .xls format, made once with a Debian spreadsheet
// writer (fixtures/make-products-xls.pl): read through FreeXL like an .xlsx.
void TestMfgset::importFromLegacyXls()
{
    // QXD_FIXTURES is a compile-time path to the fixture folder holding products.xls.
    Sheet sheet;
    QString error;
    QVERIFY2(readSheet(QStringLiteral(QXD_FIXTURES "/products.xls"), QStringLiteral("产品"), &sheet, &error),
        qPrintable(error));
    QCOMPARE(sheet.columns, itemSheetColumns(ItemKind::Product));
    ImportPlan plan;
    QVERIFY2(planItemImport(ItemKind::Product, sheet, &plan, &error), qPrintable(error));
    // Of four data rows, the third (sheet row 4) has no name and the fourth repeats X1 as 'x1'.
    QCOMPARE(plan.accepted(), 2);
    QCOMPARE(plan.refused(), 2);
    QCOMPARE(plan.rows[2].problem, QStringLiteral("产品名称不能为空!"));
    QCOMPARE(plan.rows[2].sheetRow, 4);
    QCOMPARE(plan.rows[3].problem, QStringLiteral("产品编号“x1”在表中重复"));

    // Without the refused rows the good ones go in, with their numbers as written.
    plan.rows.remove(2, 2);
    // remove(2, 2) drops indices 2 and 3, leaving only accepted rows.
    QVERIFY(storeImport(plan, {}));
    // Numbers keep the sheet's values: price 1250.5, rate 98.0, high stock 10, plus the remark
    // text.
    QCOMPARE(value(QStringLiteral("select WZMC || '/' || WZDJ || '/' || CPL || '/' || ZGKC || '/' || WZBZH "
                                  "from JCGL_WZWH where WZCODE = 'X1'")),
        QStringLiteral("电机甲/1250.5/98.0/10/旧系统导出"));
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("2"));
}

// A sheet as a firm fills it: 500 rows, five of them wrong. The preview names
// them and imports nothing; the corrected sheet goes in whole, with progress.
void TestMfgset::previewOfALongSheet()
{
    QList<QStringList> rows;
    // Codes are zero-padded to four digits, P0001..P0500; the price is 10 + i/4, e.g. i = 3 gives
    // 10.75.
    for (int i = 1; i <= 500; ++i)
        rows << product(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("产品%1").arg(i), QStringLiteral("电机"), QString::number(10 + i / 4.0),
            QStringLiteral("100"));
    QList<QStringList> wrong = rows;
    // Index 49 is sheet row 51 because data starts at row 2; the same offset gives rows 121, 201,
    // 334 and 445 below.
    wrong[49][1].clear(); // sheet row 51: no name
    wrong[119][8] = QStringLiteral("不存在的类别");
    // P0007 is already the code at index 6 (sheet row 8), so the later row 201 is the one reported
    // as a duplicate.
    wrong[199][0] = QStringLiteral("P0007");
    wrong[332][6] = QStringLiteral("十元");
    wrong[443][9] = QStringLiteral("1.5");
    Sheet sheet;
    QString error;
    QVERIFY(readSheet(writeSheet(m_dir->path(), QStringLiteral("wrong.xlsx"), wrong), QStringLiteral("产品"),
        &sheet, &error));
    ImportPlan plan;
    QVERIFY(planItemImport(ItemKind::Product, sheet, &plan, &error));
    {
        // Scoped so this preview is destroyed before the second one is built from the refilled
        // plan.
        TfrmImportPreview preview(nullptr, plan);
        QVERIFY2(preview.LabelSummary->text().startsWith(
                     QStringLiteral("将增加 495 行，拒绝 5 行。第 51 行：产品名称不能为空!")),
            qPrintable(preview.LabelSummary->text()));
        // The import button stays disabled while any row is refused.
        QVERIFY(!preview.BtnImport->isEnabled());
        // The five refused rows lead the list, in sheet order.
        const RowSet shown = plan.preview();
        // In the preview, column 0 is the sheet row and column 1 the problem or '将导入'; refused
        // rows come first in sheet order, then accepted rows from row 2.
        QStringList leading;
        for (int i = 0; i < 6; ++i)
            leading << shown.rows[i][0].toString() + u' ' + shown.rows[i][1].toString();
        QCOMPARE(leading,
            QStringList(
                { QStringLiteral("51 产品名称不能为空!"), QStringLiteral("121 物资类别“不存在的类别”不存在"),
                    QStringLiteral("201 产品编号“P0007”在表中重复"), QStringLiteral("334 单价“十元”不是数字"),
                    QStringLiteral("445 最高库存“1.5”不是整数"), QStringLiteral("2 将导入") }));
        screenshot(&preview, QStringLiteral("mfgset-import-preview"));
    }
    int refused = 0;
    // Counting the plan directly confirms the five refusals the preview summarised.
    for (const ImportRow& row : plan.rows)
        refused += row.problem.isEmpty() ? 0 : 1;
    QCOMPARE(refused, 5);

    QVERIFY(readSheet(writeSheet(m_dir->path(), QStringLiteral("right.xlsx"), rows), QStringLiteral("产品"),
        &sheet, &error));
    // The corrected sheet refills the same plan with 500 accepted rows, so the new preview enables
    // the import.
    QVERIFY(planItemImport(ItemKind::Product, sheet, &plan, &error));
    TfrmImportPreview preview(nullptr, plan);
    QVERIFY(preview.BtnImport->isEnabled());
    // Clicking imports every row and reports the count in a message.
    preview.BtnImport->click();
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("已导入 500 个产品。"));
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_WZWH")), QStringLiteral("500"));
}

void TestMfgset::typeTables()
{
    // The jhlxwh configuration drives the generic type-table form against JCGL_JHLXWH with the
    // 'SCJH' number prefix.
    TfrmManuTypeTable form(nullptr, TypeTableConfig::jhlxwh());
    QVERIFY(form.load());
    QVERIFY(form.card()->startNew());
    QCOMPARE(form.EditNum->text(), QStringLiteral("SCJH00000001"));
    QVERIFY(form.card()->cancel());
    QVERIFY(form.card()->startNew());
    // The cancelled card's number is not given back: the counter moved on at startNew, so the next
    // card gets 00000002.
    QCOMPARE(form.EditNum->text(), QStringLiteral("SCJH00000002"));
    // An empty name is refused and the card stays in editing until a name is entered.
    QVERIFY(!form.card()->save());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("名称不能为空!"));
    QVERIFY(form.card()->isEditing());
    form.EditName->setText(QStringLiteral("月计划"));
    QVERIFY(form.card()->save());
    QCOMPARE(value(QStringLiteral("select JHLXMC from JCGL_JHLXWH where JHLXCODE = 'SCJH00000002'")),
        QStringLiteral("月计划"));
    // The log row carries the action and name, with N_LOG_ID_FK taken from MfgListItem1.
    QCOMPARE(value(QStringLiteral("select N_LOG_M || '|' || N_LOG_ID_FK from T_LOG_M")),
        QStringLiteral("新增计划类型维护：月计划|L1"));

    // The same form with the jtsbwh configuration works on machines: add, remove, and a '删除' log
    // entry for the name.
    TfrmManuTypeTable machines(nullptr, TypeTableConfig::jtsbwh());
    QVERIFY(machines.load());
    QVERIFY(machines.card()->startNew());
    machines.EditName->setText(QStringLiteral("车床"));
    QVERIFY(machines.card()->save());
    QVERIFY(machines.card()->remove());
    QCOMPARE(value(QStringLiteral("select count(*) from JCGL_JTSBWH")), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from T_LOG_M where N_LOG_M = '删除机台设备维护：车床'")),
        QStringLiteral("1"));
}

QTEST_MAIN(TestMfgset)
#include "tst_mfgset.moc"
