// Bills of materials on a local mfg.db: what lines use cannot be deleted
// (forms and plain SQL alike), a product never becomes its own component, the
// explosion to raw materials, the sheet import, and a bill built through the
// pick dialogs as a user builds it.
#include "common/grid/DataGrid.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/PluginLibrary.h"
#include "plugins/mfgset/BomStructure.h"
#include "plugins/mfgset/BomTree.h"
#include "plugins/mfgset/ImportPreview.h"
#include "plugins/mfgset/manu_gongyiluicheng.h"
#include "plugins/mfgset/select_bom.h"
#include "plugins/mfgset/tech_BOM.h"
#include "plugins/mfgset/tech_product.h"
#include "tests/plugins/MfgFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/XlsxSheet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace qxd;
using namespace qxd::mfgset;

// Each test gets its own mfg.db through m_mfg. The private helpers insert items, bills and lines
// with plain SQL, and the forms and functions under test then read those rows.
class TestMfgBom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // close releases the data module, then the connection, then the temporary folder.
    void cleanup() { m_mfg.close(); }
    void inUse_data();
    void inUse();
    void cycles();
    void explosion();
    void import();
    void buildThroughDialogs();
    void libraryExports();

private:
    // An item: code, ID (never the code, so a check by the wrong key shows), kind, rate.
    void item(const QString& code, const QString& id, const QString& kind,
        const QString& rate = QStringLiteral("null"));
    void bill(const QString& bomCode, const QString& product);
    void line(const QString& bomCode, int number, const QString& id, const QString& quantity);
    QString cellOf(const DataGrid* grid, int row, const QString& field) const;

    test::MfgFixture m_mfg;
};

void TestMfgBom::init()
{
    QString error;
    QVERIFY2(m_mfg.open(&error), qPrintable(error));
    // One category for products and one for materials. item picks between them by kind.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_WZLBWH values('CPLB00000001', '成品', 'CPLB'), "
                                     "('WLLB00000001', '原料', 'WLLB')")));
}

void TestMfgBom::item(const QString& code, const QString& id, const QString& kind, const QString& rate)
{
    // Only "cp" gets the product category; every other kind, such as "wl", gets the material one.
    const QString category
        = kind == QLatin1String("cp") ? QStringLiteral("CPLB00000001") : QStringLiteral("WLLB00000001");
    // The rate is inserted unquoted, so the default "null" becomes SQL NULL and "3" becomes a
    // number. Each item's name is its code plus 名, for example P名.
    QVERIFY(m_mfg.run(
        QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZZL, ID, CPL, WZLBCODE, WZDW, LRYGCODE) "
                       "values('%1', '%1名', '%2', '%3', %4, '%5', '件', '1')")
            .arg(code, kind, id, rate, category)));
}

void TestMfgBom::bill(const QString& bomCode, const QString& product)
{
    // Values follow the table's column order: bill code, then product code.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_BOMZB values('%1', '%2')").arg(bomCode, product)));
}

void TestMfgBom::line(const QString& bomCode, int number, const QString& id, const QString& quantity)
{
    // Lines hold the item's ID, not its code, and a loss rate of 0. The quantity is unquoted, so
    // "0.5" is stored as a number.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_BOMMX1(NUM, WLCODE, XQ_NUM, SHL, BOMCODE) "
                                     "values(%1, '%2', %3, 0, '%4')")
                          .arg(number)
                          .arg(id, quantity, bomCode)));
}

QString TestMfgBom::cellOf(const DataGrid* grid, int row, const QString& field) const
{
    // Reads the underlying data set rather than the grid's displayed text.
    return grid->dataSet()->value(row, grid->dataSet()->columnIndex(field)).toString();
}

// Material, product and process, each used by a line and unused, deleted
// through its register and with plain SQL: lines hold the ID, not the code.
void TestMfgBom::inUse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("throughForm");
    // Three kinds, used or unused, through a form or through SQL: 12 rows in all.
    for (const char* kind : { "wl", "cp", "gy" })
        for (const bool used : { true, false })
            for (const bool form : { true, false })
                QTest::addRow("%s %s %s", kind, used ? "used" : "unused", form ? "form" : "sql")
                    << QString::fromLatin1(kind) << used << form;
}

void TestMfgBom::inUse()
{
    QFETCH(QString, kind);
    QFETCH(bool, used);
    QFETCH(bool, throughForm);
    // Processes live in their own tables and are used through JCGL_BOMMX2 lines instead of
    // material lines.
    const bool process = kind == QLatin1String("gy");
    // Product H1 and its bill BOMH exist in every row, to hold the line that uses X1.
    item(QStringLiteral("H1"), QStringLiteral("CPH"), QStringLiteral("cp"));
    bill(QStringLiteral("BOMH"), QStringLiteral("H1"));
    if (process) {
        QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLBWH values('GYLB00000001', '加工', 'GYLB')")));
        QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLCWH(GYCODE, GYMC, ID, GYLBCODE) "
                                         "values('X1', '切割', 'XID', 'GYLB00000001')")));
        if (used)
            QVERIFY(m_mfg.run(QStringLiteral(
                "insert into JCGL_BOMMX2(NUM, GYCODE, GYSX, BOMCODE) values(1, 'XID', 1, 'BOMH')")));
    } else {
        // X1's ID is XID, so only a check that goes by ID finds the line.
        item(QStringLiteral("X1"), QStringLiteral("XID"), kind);
        if (used)
            line(QStringLiteral("BOMH"), 1, QStringLiteral("XID"), QStringLiteral("1"));
    }
    const QString table = process ? QStringLiteral("JCGL_GYLCWH") : QStringLiteral("JCGL_WZWH");
    const QString column = process ? QStringLiteral("GYCODE") : QStringLiteral("WZCODE");

    if (throughForm) {
        // All three registers share the MfgRegister base, so the same load, Locate and remove
        // steps drive each one.
        std::unique_ptr<MfgRegister> form;
        if (kind == QLatin1String("wl"))
            form = std::make_unique<TfrmTech_Material>();
        else if (kind == QLatin1String("cp"))
            form = std::make_unique<TfrmTech_Product>();
        else
            form = std::make_unique<TFrmmanu_gongyiluicheng>();
        QVERIFY(form->load());
        QVERIFY(form->ADOQryResult->Locate(column, QStringLiteral("X1")));
        // remove succeeds only when nothing uses X1.
        QCOMPARE(form->card()->remove(), !used);
        if (used) {
            const QString noun = kind == QLatin1String("wl") ? QStringLiteral("物料")
                : process                                    ? QStringLiteral("工艺")
                                                             : QStringLiteral("产品");
            QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该%1存在相应的BOM，不允许删除!").arg(noun));
        }
    } else {
        // The plain delete must fail for a used X1, so the database enforces the rule and not only
        // the forms.
        QCOMPARE(m_mfg.run(QStringLiteral("delete from %1 where %2 = 'X1'").arg(table, column)), !used);
    }
    // X1 is still there exactly when it was used.
    QCOMPARE(m_mfg.value(QStringLiteral("select count(*) from %1 where %2 = 'X1'").arg(table, column)),
        used ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestMfgBom::cycles()
{
    item(QStringLiteral("A1"), QStringLiteral("CPA"), QStringLiteral("cp"));
    item(QStringLiteral("B1"), QStringLiteral("CPB"), QStringLiteral("cp"));
    item(QStringLiteral("C1"), QStringLiteral("CPC"), QStringLiteral("cp"));
    bill(QStringLiteral("BA"), QStringLiteral("A1"));
    bill(QStringLiteral("BB"), QStringLiteral("B1"));
    using Kind = TfrmSelect_BOM::Kind;

    // The bill's own product, chosen alone.
    {
        // The picker is built with the bill's code and the bill's own product, which it checks
        // each choice against.
        TfrmSelect_BOM picker(nullptr, Kind::SemiFinished, QStringLiteral("BA"), QStringLiteral("A1"));
        QVERIFY(picker.ADOQryResult->Locate(QStringLiteral("WZCODE"), QStringLiteral("A1")));
        QVERIFY(!picker.selectCurrent());
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("不能选择自身为半成品!"));
        // The refused choice adds nothing to the cart, ADOQrySelect.
        QVERIFY(picker.ADOQrySelect->IsEmpty());
    }
    // The database refuses it too, by the ID a line holds or by the code.
    for (const char* key : { "CPA", "A1" })
        QVERIFY(!m_mfg.run(QStringLiteral("insert into JCGL_BOMMX1(NUM, WLCODE, XQ_NUM, SHL, BOMCODE) "
                                          "values(9, '%1', 1, 0, 'BA')")
                               .arg(QLatin1String(key))));
    // "全选" tests every row it adds: A1 goes in, B1 (the bill's own) stops it.
    {
        TfrmSelect_BOM picker(nullptr, Kind::SemiFinished, QStringLiteral("BB"), QStringLiteral("B1"));
        // Select-all starts from row 0 and adds rows until one is refused.
        picker.ADOQryResult->setCurrentRow(0);
        picker.selectAll();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("不能选择自身为半成品!"));
        // The cart holds only A1, so stopping at B1 leaves out every row after it as well.
        QCOMPARE(picker.ADOQrySelect->RecordCount(), 1);
        QCOMPARE(cellOf(picker.DBGridSelect, 0, QStringLiteral("WZCODE")), QStringLiteral("A1"));
    }
    // A in B: B may not go into A, and the message names the cycle.
    line(QStringLiteral("BB"), 1, QStringLiteral("CPA"), QStringLiteral("1"));
    // The path runs from the bill's product, through the candidate, back to the bill's product.
    const QString named = QStringLiteral("“A1”已用在“B1”的BOM中，不能再作为它的半成品：A1 → B1 → A1");
    {
        TfrmSelect_BOM picker(nullptr, Kind::SemiFinished, QStringLiteral("BA"), QStringLiteral("A1"));
        QVERIFY(picker.ADOQryResult->Locate(QStringLiteral("WZCODE"), QStringLiteral("B1")));
        QVERIFY(!picker.selectCurrent());
        QCOMPARE(Dialogs::lastShown().text, named);
    }
    // Further down: C in B, B in A; A may not go into C.
    line(QStringLiteral("BA"), 1, QStringLiteral("CPB"), QStringLiteral("1"));
    QVERIFY(m_mfg.run(QStringLiteral("delete from JCGL_BOMMX1 where BOMCODE = 'BB'")));
    bill(QStringLiteral("BC"), QStringLiteral("C1"));
    line(QStringLiteral("BB"), 1, QStringLiteral("CPC"), QStringLiteral("1"));
    // Putting A1 into C1's bill gives C1 → A1 → B1 → C1: the bill's product, then the candidate,
    // then down to the bill's product again.
    QCOMPARE(BomStructure::read().cycleThrough(QStringLiteral("C1"), QStringLiteral("A1")),
        QStringList(
            { QStringLiteral("C1"), QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1") }));

    // A cycle closed by someone else after the choice is refused when writing; nothing is written.
    QVERIFY(m_mfg.run(QStringLiteral("delete from JCGL_BOMMX1")));
    {
        TfrmSelect_BOM picker(nullptr, Kind::SemiFinished, QStringLiteral("BA"), QStringLiteral("A1"));
        QVERIFY(picker.ADOQryResult->Locate(QStringLiteral("WZCODE"), QStringLiteral("B1")));
        // There are no lines yet, so the choice is accepted and B1 sits in the cart.
        QVERIFY(picker.selectCurrent());
        line(QStringLiteral("BB"), 1, QStringLiteral("CPA"), QStringLiteral("1"));
        // The line added after the choice closes the cycle. Writing checks again, refuses, and
        // inserts no line for BA.
        QVERIFY(!picker.moveIntoBill());
        QCOMPARE(Dialogs::lastShown().text, named);
        QCOMPARE(m_mfg.value(QStringLiteral("select count(*) from JCGL_BOMMX1 where BOMCODE = 'BA'")),
            QStringLiteral("0"));
    }
    // The sheet import refuses the same row.
    Sheet sheet;
    QString error;
    QVERIFY(
        readSheet(m_mfg.writeSheet(QStringLiteral("cycle.xlsx"), QStringLiteral("BOM物料"), bomSheetColumns(),
                      { { QStringLiteral("B1"), {}, {}, {}, {}, {}, {}, {}, QStringLiteral("1") } }),
            QStringLiteral("BOM物料"), &sheet, &error));
    ImportPlan plan;
    // The plan is still made. The cycle shows up as the row's problem, not as a failed call.
    QVERIFY(planBomImport(sheet, QStringLiteral("BA"), QStringLiteral("A1"), &plan, &error));
    QCOMPARE(plan.rows[0].problem, named);
}

// Three levels below P; R1 is used by two branches:
//   P: 2 S1, 3 S2, 1 R3;  S1: 4 R1, 1 S3;  S2: 5 R1, 0.5 R2;  S3: 2 R2.
// For 50 P: R1 = 50 * (2*4 + 3*5) = 1150; R2 = 50 * (2*1*2 + 3*0.5) = 275; R3 = 50.
void TestMfgBom::explosion()
{
    // Products get IDs CP-<code> and materials WL-<code>, matching the IDs that the lines below
    // refer to.
    for (const char* code : { "P", "S1", "S2", "S3" })
        item(QLatin1String(code), QStringLiteral("CP-") + QLatin1String(code), QStringLiteral("cp"));
    for (const char* code : { "R1", "R2", "R3" })
        item(QLatin1String(code), QStringLiteral("WL-") + QLatin1String(code), QStringLiteral("wl"));
    bill(QStringLiteral("B-P"), QStringLiteral("P"));
    bill(QStringLiteral("B-S1"), QStringLiteral("S1"));
    bill(QStringLiteral("B-S2"), QStringLiteral("S2"));
    bill(QStringLiteral("B-S3"), QStringLiteral("S3"));
    line(QStringLiteral("B-P"), 1, QStringLiteral("CP-S1"), QStringLiteral("2"));
    line(QStringLiteral("B-P"), 2, QStringLiteral("CP-S2"), QStringLiteral("3"));
    line(QStringLiteral("B-P"), 3, QStringLiteral("WL-R3"), QStringLiteral("1"));
    line(QStringLiteral("B-S1"), 1, QStringLiteral("WL-R1"), QStringLiteral("4"));
    line(QStringLiteral("B-S1"), 2, QStringLiteral("CP-S3"), QStringLiteral("1"));
    line(QStringLiteral("B-S2"), 1, QStringLiteral("WL-R1"), QStringLiteral("5"));
    line(QStringLiteral("B-S2"), 2, QStringLiteral("WL-R2"), QStringLiteral("0.5"));
    line(QStringLiteral("B-S3"), 1, QStringLiteral("WL-R2"), QStringLiteral("2"));

    // The name P名 follows item's naming rule.
    TfrmBOM_Tree tree(nullptr, QStringLiteral("P"), QStringLiteral("P名"));
    tree.EditQty->setText(QStringLiteral("50"));
    QVERIFY(tree.explode());
    QStringList totals;
    // Each raw material's code is paired with column 4, the total for the quantity entered.
    for (int r = 0; r < tree.ADOQryRaw->RecordCount(); ++r)
        totals << cellOf(tree.DBGridRaw, r, QStringLiteral("WZCODE")) + u'=' + tree.DBGridRaw->cellText(r, 4);
    QCOMPARE(totals,
        QStringList({ QStringLiteral("R1=1150"), QStringLiteral("R2=275"), QStringLiteral("R3=50") }));
    // The tree: P, then S1 (100 for 50 P), S3 below it (100), R2 below that (200).
    const QTreeWidgetItem* root = tree.TreeViewBOM->topLevelItem(0);
    // P's three children are S1, S2 and R3.
    QCOMPARE(root->childCount(), 3);
    // child(0) is S1, and its second line is S3. For 50 P: 50 * 2 * 1 = 100 S3, then 100 * 2 = 200
    // R2 below it.
    const QTreeWidgetItem* s3 = root->child(0)->child(1);
    QCOMPARE(s3->text(0) + u' ' + s3->text(5), QStringLiteral("S3 100"));
    QCOMPARE(s3->child(0)->text(0) + u' ' + s3->child(0)->text(5), QStringLiteral("R2 200"));

    // The exported sheet holds the same totals.
    const QString path = m_mfg.folder() + QStringLiteral("/raw.xlsx");
    QString error;
    QVERIFY2(writeGridXlsx(tree.DBGridRaw, tree.exportTitle(), path, &error), qPrintable(error));
    const QList<QStringList> sheet = test::readSheet(path);
    // A header row plus the three raw materials.
    QCOMPARE(sheet.size(), 4);
    QCOMPARE(sheet[0].value(4), QStringLiteral("需求总量"));
    QCOMPARE(sheet[1].value(0) + u' ' + sheet[1].value(4), QStringLiteral("R1 1150"));

    // Not a quantity: told, nothing changes; a cycle stored by another program is named.
    tree.EditQty->setText(QStringLiteral("abc"));
    QVERIFY(!tree.explode());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("生产数量必须是大于0的数字!"));
    // S3's bill now holds P, closing the cycle P → S1 → S3 → P.
    line(QStringLiteral("B-S3"), 2, QStringLiteral("CP-P"), QStringLiteral("1"));
    tree.EditQty->setText(QStringLiteral("1"));
    QVERIFY(!tree.explode());
    QVERIFY2(Dialogs::lastShown().text.contains(QStringLiteral("P → S1 → S3 → P")),
        qPrintable(Dialogs::lastShown().text));
}

void TestMfgBom::import()
{
    item(QStringLiteral("P"), QStringLiteral("CP-P"), QStringLiteral("cp"));
    // S2 gets rate 95 and R1 rate 3. R3's rate is NULL.
    item(QStringLiteral("S2"), QStringLiteral("CP-S2"), QStringLiteral("cp"), QStringLiteral("95"));
    item(QStringLiteral("R1"), QStringLiteral("WL-R1"), QStringLiteral("wl"), QStringLiteral("3"));
    item(QStringLiteral("R3"), QStringLiteral("WL-R3"), QStringLiteral("wl"));
    bill(QStringLiteral("B-P"), QStringLiteral("P"));
    line(QStringLiteral("B-P"), 4, QStringLiteral("WL-R3"), QStringLiteral("1"));
    // Code goes in column 0, rate in column 7 and quantity in column 8. Empty cells are not
    // written to the sheet.
    const auto row = [](const QString& code, const QString& quantity, const QString& rate = {}) {
        return QStringList { code, {}, {}, {}, {}, {}, {}, rate, quantity };
    };
    Sheet sheet;
    QString error;
    // From top to bottom the rows are: valid; already in the bill; unknown item; no quantity; "r1"
    // after "R1"; and a second S2 with rate 五.
    QVERIFY(readSheet(
        m_mfg.writeSheet(QStringLiteral("bad.xlsx"), QStringLiteral("BOM物料"), bomSheetColumns(),
            { row(QStringLiteral("R1"), QStringLiteral("2")), row(QStringLiteral("R3"), QStringLiteral("1")),
                row(QStringLiteral("X9"), QStringLiteral("1")), row(QStringLiteral("S2"), {}),
                row(QStringLiteral("r1"), QStringLiteral("1")),
                row(QStringLiteral("S2"), QStringLiteral("1"), QStringLiteral("五")) }),
        QStringLiteral("BOM物料"), &sheet, &error));
    ImportPlan plan;
    QVERIFY(planBomImport(sheet, QStringLiteral("B-P"), QStringLiteral("P"), &plan, &error));
    QStringList results;
    for (const ImportRow& r : plan.rows)
        results << (r.problem.isEmpty() ? r.note : r.problem);
    QCOMPARE(results,
        QStringList({ {}, QStringLiteral("已在BOM中，不再导入"),
            QStringLiteral("该物资不存在，请先添加物料/半成品后再导入!"), QStringLiteral("需求数量不能为空!"),
            QStringLiteral("物资编号“r1”在表中重复"), QStringLiteral("物资编号“S2”在表中重复") }));
    // A plan with problems is refused as a whole, and the bill still holds only its one line.
    QVERIFY_THROWS_EXCEPTION(DataError, storeImport(plan, {}));
    QCOMPARE(m_mfg.value(QStringLiteral("select count(*) from JCGL_BOMMX1")), QStringLiteral("1"));

    // The corrected sheet through the register and its preview: numbered after
    // the highest line, rates from the items (a material's loss, the rest of a
    // product's yield) unless the sheet gives one.
    TfrmTech_BOM form;
    QVERIFY(form.load());
    // Answers the file dialog that the import opens; the preview is then handled by the
    // insideModal handler.
    Dialogs::setNextFileName(
        m_mfg.writeSheet(QStringLiteral("good.xlsx"), QStringLiteral("BOM物料"), bomSheetColumns(),
            { row(QStringLiteral("R1"), QStringLiteral("2")), row(QStringLiteral("R3"), QStringLiteral("1")),
                row(QStringLiteral("S2"), QStringLiteral("1.5")) }));
    insideModal<TfrmImportPreview>([](TfrmImportPreview* preview) {
        QVERIFY(preview->BtnImport->isEnabled());
        preview->BtnImport->click();
    });
    // Triggering NProduct runs the import of the chosen sheet through the preview.
    form.NProduct->trigger();
    QCOMPARE(form.ADOTblMaterial->RecordCount(), 3);
    QCOMPARE(m_mfg.rows(QStringLiteral("select NUM, WLCODE, XQ_NUM, SHL from JCGL_BOMMX1 order by NUM")),
        QStringLiteral("4|WL-R3|1|0;5|WL-R1|2|3;6|CP-S2|1.5|5"));
}

// As a user: a bill for P through the product register in pick mode, its
// materials and a process through the pick dialogs, quantities edited in place.
void TestMfgBom::buildThroughDialogs()
{
    item(QStringLiteral("P"), QStringLiteral("CP-P"), QStringLiteral("cp"));
    item(QStringLiteral("R1"), QStringLiteral("WL-R1"), QStringLiteral("wl"), QStringLiteral("3"));
    item(QStringLiteral("R2"), QStringLiteral("WL-R2"), QStringLiteral("wl"));
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLBWH values('GYLB00000001', '加工', 'GYLB')")));
    // Process G1 carries a fee of 2.5, which is copied onto the process line later.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLCWH(GYCODE, GYMC, ID, JGFY, GYLBCODE) "
                                     "values('G1', '切割', 'GY-G1', 2.5, 'GYLB00000001')")));
    TfrmTech_BOM form;
    QVERIFY(form.load());

    // The product register opens in pick mode, and a double-click on P's row chooses P.
    insideModal<TfrmTech_Product>([](TfrmTech_Product* picker) {
        QVERIFY(picker->ADOQryResult->Locate(QStringLiteral("WZCODE"), QStringLiteral("P")));
        Q_EMIT picker->DBGridResult->rowDoubleClicked(picker->ADOQryResult->currentRow());
    });
    form.ToolBtnProduct->click();
    QCOMPARE(form.billProduct(), QStringLiteral("P"));
    // Choosing the product writes one log row naming it.
    QCOMPARE(
        m_mfg.value(QStringLiteral("select N_LOG_M from T_LOG_M")), QStringLiteral("新增BOM增加产品：P"));

    insideModal<TfrmSelect_BOM>([this](TfrmSelect_BOM* picker) {
        // The name filter "R" finds R1名 and R2名 but not P名, so select-all adds two rows.
        picker->condition(QStringLiteral("Edit_Name"))->setText(QStringLiteral("R"));
        picker->ToolBtnQry->click();
        picker->ADOQryResult->setCurrentRow(0);
        picker->ToolBtnSelectAll->click();
        QCOMPARE(picker->ADOQrySelect->RecordCount(), 2);
        QAbstractItemModel* cart = picker->DBGridSelect->model();
        QVERIFY(cart->setData(cart->index(0, picker->DBGridSelect->columnOf(QStringLiteral("XQ_NUM"))),
            QStringLiteral("4"), Qt::EditRole));
        // Clearing R2's loss rate makes the move refused; the picker stays open and no line is
        // written.
        QVERIFY(cart->setData(
            cart->index(1, picker->DBGridSelect->columnOf(QStringLiteral("SHL"))), QString(), Qt::EditRole));
        picker->ToolBtnDetail->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("损耗率不能为空!"));
        QVERIFY(picker->isVisible());
        QCOMPARE(m_mfg.value(QStringLiteral("select count(*) from JCGL_BOMMX1")), QStringLiteral("0"));
        cart->setData(cart->index(1, picker->DBGridSelect->columnOf(QStringLiteral("SHL"))),
            QStringLiteral("1"), Qt::EditRole);
        picker->ToolBtnDetail->click();
    });
    form.ToolBtnMaterial->click();
    // R1 keeps quantity 4 with its item rate 3. R2 has quantity 1 and the rate 1 entered in the
    // cart.
    QCOMPARE(m_mfg.rows(QStringLiteral("select NUM, WLCODE, XQ_NUM, SHL from JCGL_BOMMX1 order by NUM")),
        QStringLiteral("1|WL-R1|4|3;2|WL-R2|1|1"));
    QCOMPARE(form.ADOTblMaterial->RecordCount(), 2);

    // A quantity changed in the register's list is stored at once; a text is refused.
    QAbstractItemModel* lines = form.DBGridMaterial->model();
    const int quantity = form.DBGridMaterial->columnOf(QStringLiteral("XQ_NUM"));
    // The change to row 1 is written at once. The text in row 0 is refused and row 0 keeps 4.
    lines->setData(lines->index(1, quantity), QStringLiteral("6"), Qt::EditRole);
    lines->setData(lines->index(0, quantity), QStringLiteral("很多"), Qt::EditRole);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请输入数字!"));
    QCOMPARE(
        m_mfg.rows(QStringLiteral("select XQ_NUM from JCGL_BOMMX1 order by NUM")), QStringLiteral("4;6"));

    insideModal<TfrmSelect_BOM>([](TfrmSelect_BOM* picker) {
        // The current row is the only process, G1.
        QVERIFY(picker->selectCurrent());
        QAbstractItemModel* cart = picker->DBGridSelect->model();
        cart->setData(cart->index(0, picker->DBGridSelect->columnOf(QStringLiteral("GYSX"))),
            QStringLiteral("3"), Qt::EditRole);
        picker->ToolBtnDetail->click();
    });
    form.ToolButtonGongYi->click();
    QVERIFY(form.processesShown());
    QCOMPARE(form.ToolButtonXianShi->text(), QStringLiteral("显示物资"));
    // The line holds G1's ID and order 3, with the fee 2.5 copied from the process.
    QCOMPARE(m_mfg.rows(QStringLiteral("select NUM, GYCODE, GYSX, JGFY from JCGL_BOMMX2")),
        QStringLiteral("1|GY-G1|3|2.5"));
    // The grid shows the process code, while the table holds its ID.
    QCOMPARE(cellOf(form.DBGridEhGY, 0, QStringLiteral("GYCODE")), QStringLiteral("G1"));

    // The bill goes only when its lines have gone.
    QVERIFY(!form.deleteBill());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该产品配有物料，请先删除物料清单!"));
}

// The three forms are real exports of libmfgset.so now, each on the host's data module.
void TestMfgBom::libraryExports()
{
    // The macro names the library file that is loaded.
    PluginLibrary library({ QStringLiteral(QXD_MFGSET_LIBRARY) });
    // The host's values are passed to each form; L1 matches the MfgListItem1 the fixture sets.
    const QStringList list { QStringLiteral("host"), QStringLiteral("L1") };
    const struct {
        const char* name;
        const char* caption;
    } exports[] = { { "Show_Material", "物料登记" }, { "Show_BOM", "BOM登记" },
        { "Show_gongyiluicheng", "工艺流程" } };
    for (const auto& e : exports) {
        // resolve gives null for a missing symbol, and errorString then says why.
        const auto show = reinterpret_cast<MfgFormExport>(library.resolve(e.name));
        QVERIFY2(show, qPrintable(library.errorString()));
        // Each form is made with the application, the host's data module, a user name, an employee
        // code and the list, and is deleted at the end of its loop pass.
        std::unique_ptr<QDialog> form(show(qApp, &frmDataModule, "管理员", "1", &list));
        QVERIFY2(form, e.name);
        // Each export opens the form whose caption is listed with it.
        QCOMPARE(form->windowTitle(), QString::fromUtf8(e.caption));
    }
}

QTEST_MAIN(TestMfgBom)
#include "tst_mfg_bom.moc"
