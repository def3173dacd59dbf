// The material register, the product register's twin, on a local mfg.db: its
// own numbers, loss rate and quality, its duplicate message, the products that
// use a material, and the import of sheet "物料".
#include "common/grid/DataGrid.h"
#include "common/pattern/FormToolBar.h"
#include "plugins/mfgset/BomUsage.h"
#include "plugins/mfgset/tech_product.h"
#include "tests/plugins/MfgFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qxd;
using namespace qxd::mfgset;

// Qt Test runs each private slot as a separate test, calling init before it and cleanup after it,
// so every test function starts from a freshly opened fixture with the two seeded categories.
class TestMfgMaterial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Seeds one category of kind 'WLLB' and one of kind 'CPLB'; the register's tree must show only
    // the first, which materialRegister checks by counting one child.
    void init();
    void cleanup() { m_mfg.close(); }
    void materialRegister();
    void usedByProducts();
    void import();

private:
    // Fixture shared by all test functions; init opens it and cleanup closes it, so it is never
    // used across two tests while still open.
    test::MfgFixture m_mfg;
};

void TestMfgMaterial::init()
{
    QString error;
    // QVERIFY2 stops the test with the fixture's own error text, so the seeding insert never runs
    // against a database that failed to open.
    QVERIFY2(m_mfg.open(&error), qPrintable(error));
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_WZLBWH values('WLLB00000001', '钢材', 'WLLB'), "
                                     "('CPLB00000002', '电机', 'CPLB')")));
}

void TestMfgMaterial::materialRegister()
{
    TfrmTech_Material form;
    QVERIFY(form.load());
    QCOMPARE(form.windowTitle(), QStringLiteral("物料登记"));
    // "关闭" stays last on the tool bar, after "对应产品", and shows.
    const QList<QAction*> tools = form.ToolBar1->actions();
    // widgetForAction maps the last tool-bar action back to its button; matching ToolBtnExit
    // proves the exit button was not pushed aside by the "对应产品" action added before it.
    QCOMPARE(form.ToolBar1->widgetForAction(tools.last()), form.ToolBtnExit);
    QVERIFY(tools.last()->isVisible());
    // Only material categories are in its tree.
    QCOMPARE(form.TreeViewType->root()->childCount(), 1);
    // The tree has no current category yet, so the new card is refused and the refusal message is
    // what Dialogs records.
    QVERIFY(!form.card()->startNew());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请先选择物料类别!"));

    form.TreeViewType->setCurrentItem(form.TreeViewType->root()->child(0));
    QVERIFY(form.card()->startNew());
    // With the category chosen, the first number is the 'WL' prefix plus an eight-digit counter
    // starting at 1.
    QCOMPARE(form.EditNum->text(), QStringLiteral("WL00000001"));
    form.edit(QStringLiteral("EditName"))->setText(QStringLiteral("圆钢"));
    form.edit(QStringLiteral("EditMaterial"))->setText(QStringLiteral("Q235"));
    // The saved row keeps the typed material text, the lower-case kind 'wl', the allocated number
    // as ID, and a null CPL because no rate was entered.
    QVERIFY(form.card()->save());
    // No default loss rate: an empty rate stays empty.
    QCOMPARE(
        m_mfg.value(QStringLiteral("select WZCZ || '|' || WZZL || '|' || ID || '|' || ifnull(CPL, 'null') "
                                   "from JCGL_WZWH")),
        QStringLiteral("Q235|wl|WL00000001|null"));
    QCOMPARE(m_mfg.value(QStringLiteral("select N_LOG_M from T_LOG_M")),
        QStringLiteral("新增物料：圆钢,编码：WL00000001"));

    // The next number is already taken by an imported code: the new material's message.
    QVERIFY(m_mfg.run(QStringLiteral(
        "insert into JCGL_WZWH(WZCODE, WZMC, WZZL, ID) values('WL00000002', '板', 'WL', 'WL9')")));
    // The counter now gives WL00000002, which is the WZCODE of the row just inserted (its ID is
    // WL9), so save must fail on the code and keep the card open for correction; cancel then
    // leaves edit mode before the query buttons are used.
    QVERIFY(form.card()->startNew());
    form.edit(QStringLiteral("EditName"))->setText(QStringLiteral("方钢"));
    QVERIFY(!form.card()->save());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("您输入的编号有重复，请重新输入！!"));
    QVERIFY(form.card()->isEditing());
    QVERIFY(form.card()->cancel());

    // "查询" by quality finds imported ('WL') and entered ('wl') rows alike.
    form.condition(QStringLiteral("Edit_Material"))->setText(QStringLiteral("235"));
    // '235' matches 'Q235' as part of the text; the inserted '板' row has no material, so only the
    // entered row is found.
    form.BtnQry->click();
    QCOMPARE(form.ADOQryResult->RecordCount(), 1);
    // Clearing the conditions lists both rows, the entered one with kind 'wl' and the inserted one
    // with 'WL', so the listing does not depend on the letter case of WZZL.
    form.BtnClear->click();
    QCOMPARE(form.ADOQryResult->RecordCount(), 2);
}

void TestMfgMaterial::usedByProducts()
{
    // M1 is the material, with ID WL1; P1 and P2 are products that the BOM headers below point at
    // by their codes.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZZL, ID) values('M1', '圆钢', "
                                     "'wl', 'WL1'), ('P1', '电机', 'cp', 'CP1'), "
                                     "('P2', '水泵', 'cp', 'CP2')")));
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_BOMZB values('B1', 'P1'), ('B2', 'P2')")));
    // Both lines name the material by its ID WL1, while the form is loaded with the code M1, so
    // finding two records shows the form goes from the code to the ID.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_BOMMX1(NUM, WLCODE, XQ_NUM, SHL, BOMCODE) "
                                     "values(1, 'WL1', 2, 0, 'B1'), (1, 'WL1', 3, 0, 'B2')")));
    // Side::MaterialProducts selects the material-to-products direction of the shared usage form,
    // which sets the title checked below.
    TfrmBomUsage form(nullptr, TfrmBomUsage::Side::MaterialProducts);
    QVERIFY(form.load(QStringLiteral("M1")));
    QCOMPARE(form.windowTitle(), QStringLiteral("物料对应的产品"));
    QCOMPARE(form.ADOQuery1->RecordCount(), 2);
    // Indices are zero-based: row 1 is the second product (P2) and column 1 its name.
    QCOMPARE(form.DBGridEh1->cellText(1, 1), QStringLiteral("水泵"));
}

void TestMfgMaterial::import()
{
    // Builds a ten-cell row in the order of itemSheetColumns(Material): code, name, material '45#'
    // in the fourth cell, the rate in the ninth, and the category name '钢材' last; the rate
    // defaults to empty.
    const auto row = [](const QString& code, const QString& name, const QString& rate = {}) {
        return QStringList { code, name, {}, QStringLiteral("45#"), {}, {}, {}, {}, rate,
            QStringLiteral("钢材") };
    };
    Sheet sheet;
    QString error;
    // writeSheet returns the written file's path, which goes straight to readSheet with the same
    // sheet name.
    QVERIFY(readSheet(m_mfg.writeSheet(QStringLiteral("material.xlsx"), QStringLiteral("物料"),
                          itemSheetColumns(ItemKind::Material),
                          { row(QStringLiteral("M1"), QStringLiteral("圆钢")),
                              row(QStringLiteral("M2"), QStringLiteral("板"), QStringLiteral("2.5")),
                              row(QStringLiteral("M3"), {}) }),
        QStringLiteral("物料"), &sheet, &error));
    ImportPlan plan;
    QVERIFY(planItemImport(ItemKind::Material, sheet, &plan, &error));
    // Only the M3 row is refused: its name is empty, and rows stay in sheet order, so it is index
    // 2.
    QCOMPARE(plan.refused(), 1);
    QCOMPARE(plan.rows[2].problem, QStringLiteral("物料名称不能为空!"));
    // storeImport throws on any refused row, so the refused last row is removed before storing.
    plan.rows.removeLast();
    QVERIFY(storeImport(plan, {}));
    // Imports store the upper-case kind 'WL', leave an empty rate null, allocate IDs in sheet
    // order starting from WL00000001, and turn the category name into its code WLLB00000001.
    QCOMPARE(m_mfg.rows(
                 QStringLiteral("select WZCODE, WZZL, WZCZ, ifnull(CPL, 'null'), ID, WZLBCODE from JCGL_WZWH "
                                "order by WZCODE")),
        QStringLiteral("M1|WL|45#|null|WL00000001|WLLB00000001;M2|WL|45#|2.5|WL00000002|WLLB00000001"));

    // A product category is no material category.
    QVERIFY(readSheet(m_mfg.writeSheet(QStringLiteral("wrong.xlsx"), QStringLiteral("物料"),
                          itemSheetColumns(ItemKind::Material),
                          { { QStringLiteral("M4"), QStringLiteral("线"), {}, {}, {}, {}, {}, {}, {},
                              QStringLiteral("电机") } }),
        QStringLiteral("物料"), &sheet, &error));
    // Planning still succeeds; the problem sits on the row, because '电机' exists but only as a
    // 'CPLB' category, so the lookup is limited to material categories.
    QVERIFY(planItemImport(ItemKind::Material, sheet, &plan, &error));
    QCOMPARE(plan.rows[0].problem, QStringLiteral("物资类别“电机”不存在"));
}

QTEST_MAIN(TestMfgMaterial)
#include "tst_mfg_material.moc"
