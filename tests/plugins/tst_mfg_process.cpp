// The process register on a local mfg.db: a process with its machine picked
// from the machine table, and the import of sheet "工艺".
#include "common/grid/DataGrid.h"
#include "plugins/mfgset/manu_gongyiluicheng.h"
#include "tests/plugins/MfgFixture.h"
#include "tests/support/ModalSteps.h"

#include <QLineEdit>
#include <QToolButton>

using namespace qxd;
using namespace qxd::mfgset;

// Each private slot is run as its own test, with init before and cleanup after it, so every test
// sees the same seeded category and machines.
class TestMfgProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_mfg.close(); }
    void processWithMachine();
    void import();

private:
    test::MfgFixture m_mfg;
};

// Seeds one process category and two machines; the picker's zero-based row 1 is therefore 铣床 with
// code JTSB00000002.
void TestMfgProcess::init()
{
    QString error;
    QVERIFY2(m_mfg.open(&error), qPrintable(error));
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLBWH values('GYLB00000001', '加工', 'GYLB')")));
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_JTSBWH values('JTSB00000001', '车床', ''), "
                                     "('JTSB00000002', '铣床', '')")));
}

void TestMfgProcess::processWithMachine()
{
    TFrmmanu_gongyiluicheng form;
    QVERIFY(form.load());
    // "All" is no category: neither an entry nor an import starts, no file is asked for.
    QVERIFY(!form.card()->startNew());
    // Clearing the record first makes the count below cover only what the import button shows.
    Dialogs::clearShown();
    form.ToolBtnExcel_In->click();
    // A single recorded dialog means the category message came before any file could be asked for.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请先选择工艺类别!"));

    form.TreeViewType->setCurrentItem(form.TreeViewType->root()->child(0));
    QVERIFY(form.card()->startNew());
    // A new card gets the 'GY' number and the current user's name as the person entering it.
    QCOMPARE(form.EditNum->text(), QStringLiteral("GY00000001"));
    QCOMPARE(form.EditPerson->text(), QStringLiteral("管理员"));
    // On a new card the number may be replaced by a typed code, while the machine name is
    // read-only and only filled by the picker.
    QVERIFY(!form.EditNum->isReadOnly());
    QVERIFY(form.edit(QStringLiteral("Edtjiqimc"))->isReadOnly());
    form.EditNum->setText(QStringLiteral("CUT-01"));
    form.edit(QStringLiteral("Edtmc"))->setText(QStringLiteral("切割"));
    form.edit(QStringLiteral("Edtfy"))->setText(QStringLiteral("2.5"));
    // The picker is opened modally by the BitBtn1 click, so its steps are set up first: select the
    // second machine, then confirm.
    insideModal<Tfrmselect_jtshebei>([](Tfrmselect_jtshebei* picker) {
        picker->ADOQryResult->setCurrentRow(1);
        picker->ToolBtnSelect->click();
    });
    form.BitBtn1->click();
    QCOMPARE(form.edit(QStringLiteral("Edtjiqimc"))->text(), QStringLiteral("铣床"));
    // Saving stores the typed code as GYCODE but keeps the allocated number as ID, together with
    // the picked machine's code and name.
    QVERIFY(form.card()->save());
    // The typed code is the code; the allocated number stays the ID that lines use.
    QCOMPARE(m_mfg.value(QStringLiteral(
                 "select GYCODE || '|' || ID || '|' || JTSBCODE || '|' || JTSBMC || '|' || JGFY "
                 "|| '|' || LRYGMC || '|' || GYLBCODE from JCGL_GYLCWH")),
        QStringLiteral("CUT-01|GY00000001|JTSB00000002|铣床|2.5|管理员|GYLB00000001"));
    // After saving, the fee is shown again with two decimals, so '2.5' reads '2.50'.
    QCOMPARE(form.edit(QStringLiteral("Edtfy"))->text(), QStringLiteral("2.50"));

    // A change keeps the code.
    QVERIFY(form.card()->startModify());
    // In modify mode the number field is read-only, so the code cannot change under existing
    // references.
    QVERIFY(form.EditNum->isReadOnly());
    form.edit(QStringLiteral("Edtmc"))->setText(QStringLiteral("精切"));
    QVERIFY(form.card()->save());
    // Log rows are read in N_LOG_ID order, so the addition comes before the change.
    QCOMPARE(m_mfg.rows(QStringLiteral("select N_LOG_M from T_LOG_M order by N_LOG_ID")),
        QStringLiteral("新增工艺流程：切割;修改工艺流程：精切"));

    // A second process with the same code is refused and stays on screen.
    QVERIFY(form.card()->startNew());
    // 'cut-01' differs from the stored 'CUT-01' only in letter case, and is still refused as a
    // duplicate.
    form.EditNum->setText(QStringLiteral("cut-01"));
    form.edit(QStringLiteral("Edtmc"))->setText(QStringLiteral("重复"));
    QVERIFY(!form.card()->save());
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("您输入的编号有重复，请重新输入!"));
    // The refused card stays in editing, keeping the entered values.
    QVERIFY(form.card()->isEditing());
}

void TestMfgProcess::import()
{
    // G0 already exists, so a sheet row with that code must be refused.
    QVERIFY(m_mfg.run(QStringLiteral("insert into JCGL_GYLCWH(GYCODE, GYMC, ID) values('G0', '旧', 'GY0')")));
    // Builds an eight-cell row: code, name, fee, machine code, then four empty cells.
    const auto row
        = [](const QString& code, const QString& name, const QString& fee = {}, const QString& machine = {}) {
              return QStringList { code, name, fee, machine, {}, {}, {}, {} };
          };
    Sheet sheet;
    QString error;
    QVERIFY(readSheet(
        m_mfg.writeSheet(QStringLiteral("process.xlsx"), QStringLiteral("工艺"), processSheetColumns(),
            { row(QStringLiteral("G1"), QStringLiteral("车削"), QStringLiteral("3"),
                  QStringLiteral("JTSB00000001")),
                row(QStringLiteral("G0"), QStringLiteral("已有")), row(QStringLiteral("G2"), {}),
                row(QStringLiteral("g1"), QStringLiteral("重复")),
                row(QStringLiteral("G3"), QStringLiteral("无机台"), {}, QStringLiteral("JTSB9")),
                row(QStringLiteral("G4"), QStringLiteral("费用"), QStringLiteral("三元")) }),
        QStringLiteral("工艺"), &sheet, &error));
    ImportPlan plan;
    // The category code is passed in, so every imported row goes into GYLB00000001 whatever the
    // sheet says.
    QVERIFY(planProcessImport(sheet, QStringLiteral("GYLB00000001"), &plan, &error));
    QStringList problems;
    // One problem per sheet row, in sheet order; an empty problem marks the row as accepted.
    for (const ImportRow& r : plan.rows)
        problems << r.problem;
    // Expected order: a good row, a code already in the table, an empty name, 'g1' clashing with
    // 'G1' regardless of case, an unknown machine code, and a fee that is not a number.
    QCOMPARE(problems,
        QStringList({ {}, QStringLiteral("您导入的工艺编号已存在，请确认工艺编号不重复!"),
            QStringLiteral("工艺名称不能为空!"), QStringLiteral("工艺编号“g1”在表中重复"),
            QStringLiteral("机台设备“JTSB9”不存在"), QStringLiteral("加工费用“三元”不是数字") }));
    // Any refused row makes storeImport throw DataError before anything is written, so only G0 is
    // counted.
    QVERIFY_THROWS_EXCEPTION(DataError, storeImport(plan, {}));
    QCOMPARE(m_mfg.value(QStringLiteral("select count(*) from JCGL_GYLCWH")), QStringLiteral("1"));

    // Only the good row: stored whole, the machine's name taken from the machine table.
    plan.rows = { plan.rows.first() };
    // The plan now holds only the first, accepted row.
    QVERIFY(storeImport(plan, {}));
    // The machine name 车床 is looked up from JTSB00000001, the fee '3' is stored as 3.0, and the ID
    // is the first 'GY' number.
    QCOMPARE(m_mfg.value(
                 QStringLiteral("select GYMC || '|' || JTSBMC || '|' || JGFY || '|' || ID || '|' || GYLBCODE "
                                "from JCGL_GYLCWH where GYCODE = 'G1'")),
        QStringLiteral("车削|车床|3.0|GY00000001|GYLB00000001"));

    // A sheet without the name column is not read at all.
    sheet.columns[1] = QStringLiteral("名称");
    // Renaming the second header removes the required name column, so planning fails as a whole
    // and the error names the missing column.
    QVERIFY(!planProcessImport(sheet, QStringLiteral("GYLB00000001"), &plan, &error));
    QCOMPARE(error, QStringLiteral(" 缺少工艺名称，请查看Excel格式!"));
}

QTEST_MAIN(TestMfgProcess)
#include "tst_mfg_process.moc"
