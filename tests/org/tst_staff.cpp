// Staff: the maintenance form with its numbering and the staff picker, driven by
// object name against a real server.
#include "tests/org/OrgFixture.h"
#include "tests/support/HelpKey.h"

#include "client/settings/Set_Person.h"
#include "client/settings/select_Depart.h"
#include "client/settings/select_person.h"
#include "common/commfunc/CommFunc.h"
#include "common/grid/DataGrid.h"
#include "common/kit/Picker.h"
#include "common/setname/CodeTree.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Answers the next department picker by choosing the department `name` ("All": the root).
void pickDepartment(const QString& name)
{
    // The handler is armed before the click that opens the picker: each caller calls this just
    // before it clicks Button1 or BitBtnDepart. The test cannot reach the picker once it is
    // running modally.
    whenModal<TfrmSelect_Depart>([name](TfrmSelect_Depart* picker) {
        // The department is made current in the tree rather than clicked. ToolBtnSelect then
        // confirms whatever item is current, which for "All" is the root node.
        picker->TreeViewDetail->setCurrentItem(findNode(picker->TreeViewDetail, name));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
    });
}

// Gathers one field's display text from every grid row, in row order, so a test can compare a
// whole column as one list. An empty grid gives an empty list.
QStringList column(DataGrid* grid, const QString& field)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(grid->cellText(row, grid->columnOf(field)));
    return texts;
}

} // namespace

// Each test starts from a fresh database that holds only the two departments made in init. Tests
// add their own employees and then drive the forms by their object names.
class TestStaff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstFreeNumber_data();
    void firstFreeNumber();
    void newModifyDelete();
    void listByNumberWithinDepartment();
    void refusedEntriesKeepTheEntry();
    void numberTakenMeanwhile();
    void cancelAndClose();
    void helpKey();
    void picker();

private:
    // Owned per test. cleanup resets it so the next init builds a new database instead of reusing
    // this one's rows.
    std::unique_ptr<OrgFixture> m_db;
};

void TestStaff::init()
{
    // Clears the dialog record so that lastShown() and shown() only see this test's messages.
    // newModifyDelete relies on this when it checks that shown() is empty.
    Dialogs::clearShown();
    m_db = std::make_unique<OrgFixture>();
    // A fixture that failed to start stops the test here and prints the fixture's own error text.
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
    // These two codes are the ones that addEmployee calls and the department checks refer to
    // throughout the tests.
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("销售部"));
    m_db->addDepartment(QStringLiteral("BM00000002"), QStringLiteral("技术部"));
}

void TestStaff::cleanup()
{
    m_db.reset();
}

void TestStaff::firstFreeNumber_data()
{
    // Each row lists the numbers already in use and the number the form should draw for a new
    // employee.
    QTest::addColumn<QStringList>("inUse");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QStringList() << "1";
    // 1, 2 and 4 are taken, so the smallest free positive number is 3.
    QTest::newRow("gap") << QStringList { "1", "2", "4" } << "3";
    QTest::newRow("no gap") << QStringList { "3", "1", "2" } << "4";
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QString::number(i));
    // Compared as text, "10" to "12" would sort between "1" and "2". Compared as numbers, 1 to 12
    // are all taken, so the answer is 13.
    QTest::newRow("compared as numbers") << twelve << "13";
    // None of these counts as a used positive number, so 1 is still free.
    QTest::newRow("not numbers passed over") << QStringList { "A1", "0", "-2", "" } << "1";
    // "01" counts as 1, so with 2 also taken the next number is 3.
    QTest::newRow("leading zero") << QStringList { "01", "2" } << "3";
}

void TestStaff::firstFreeNumber()
{
    QFETCH(QStringList, inUse);
    QFETCH(QString, next);
    // The call is qualified so it reaches the library function and not this slot of the same name.
    QCOMPARE(qxd::firstFreeNumber(inUse), next);
}

void TestStaff::newModifyDelete()
{
    // Numbers 1, 2 and 4 leave a gap at 3, which the new employee below must take.
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("BM00000001"));
    m_db->addEmployee(QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("BM00000002"));
    m_db->addEmployee(QStringLiteral("4"), QStringLiteral("王五"), QStringLiteral("BM00000002"));
    // This count is taken before any form action, so the last check can show that the whole run
    // added no log rows.
    const int logged = m_db->logRows();
    TfrmSet_Person form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("员工设置"));
    // The grid shows department names rather than codes, in the order 1, 2, 4 within their
    // departments.
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("BMMC")),
        QStringList({ QStringLiteral("销售部"), QStringLiteral("技术部"), QStringLiteral("技术部") }));
    // Browsing state: the name cannot be typed in, and both save and the department button are off
    // until New or Modify is pressed.
    QVERIFY(form.LabeledEdit1->isReadOnly() && !form.ToolBtnSave->isEnabled() && !form.Button1->isEnabled());
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("张三")); // the first row is shown

    // New: the smallest free number, the department from the picker.
    QTest::mouseClick(form.ToolBtnNew, Qt::LeftButton);
    // While an entry is open the grid is disabled, so the current row cannot move under the entry.
    QVERIFY(
        !form.LabeledEdit1->isReadOnly() && form.ToolBtnSave->isEnabled() && !form.DBGridEh1->isEnabled());
    QVERIFY(!form.ToolBtnNew->isEnabled() && !form.ToolBtnDel->isEnabled()
        && form.LabeledEdit1->text().isEmpty());
    // The leading and trailing spaces go in on purpose. The stored name checked after saving has
    // none, so save trims the text.
    form.LabeledEdit1->insert(QStringLiteral(" 赵六 "));
    pickDepartment(QStringLiteral("销售部"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.LabeledEdit2->text(), QStringLiteral("销售部"));
    QVERIFY(!DialogConfirmed); // pick took the choice and reset the flag
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    // YGCODE '3' shows the gap was filled. The joined value shows the name was trimmed and the
    // department's code, not its name, was stored.
    QCOMPARE(m_db->value(QStringLiteral("select YGJC || '/' || BMCODE from JCGL_YGWH where YGCODE = '3'")),
        QStringLiteral("赵六/BM00000001"));
    // After a successful save the form is back in browsing state.
    QVERIFY(form.LabeledEdit1->isReadOnly() && form.ToolBtnNew->isEnabled() && form.DBGridEh1->isEnabled());
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("赵六")); // the saved row is current

    // Modify: another name (with a quote) and another department.
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    // A quote inside the name must reach the table unchanged. The check below reads it back
    // exactly.
    form.LabeledEdit1->setText(QStringLiteral("O'Brien"));
    pickDepartment(QStringLiteral("技术部"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(m_db->value(QStringLiteral("select YGJC || '/' || BMCODE from JCGL_YGWH where YGCODE = '3'")),
        QStringLiteral("O'Brien/BM00000002"));
    // Still four rows, so Modify updated the employee in place rather than inserting another one.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_YGWH")), 4);

    // Delete: the highlighted employee goes at once; the row before it is shown.
    QCOMPARE(form.ClientDataSet1->FieldByName(QStringLiteral("YGCODE")).AsString(), QStringLiteral("3"));
    QTest::mouseClick(form.ToolBtnDel, Qt::LeftButton);
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_YGWH where YGCODE = '3'")), 0);
    // The grid order is 1 (销售部), then 2, 3, 4 (技术部). Removing 3 at index 2 leaves three rows, with
    // 李四, the row before it, now current.
    QCOMPARE(form.DBGridEh1->model()->rowCount(), 3);
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("李四"));
    QVERIFY(Dialogs::shown().isEmpty()); // no question, no message on the way
    QCOMPARE(m_db->logRows(), logged); // staff changes are not logged
}

void TestStaff::refusedEntriesKeepTheEntry()
{
    TfrmSet_Person form;
    form.show();
    // The table has no employees here, so there is nothing to modify or delete.
    QVERIFY(!form.ToolBtnMod->isEnabled() && !form.ToolBtnDel->isEnabled()); // nothing to modify
    QTest::mouseClick(form.ToolBtnNew, Qt::LeftButton);
    // A name of spaces only counts as empty and is refused with the name message.
    form.LabeledEdit1->setText(QStringLiteral("   "));
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请填入员工名称！"));
    form.LabeledEdit1->setText(QStringLiteral("钱七"));
    // With a name but no department, the save is refused with the department message instead.
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请选择部门！"));
    QVERIFY(form.LabeledEdit2->isReadOnly()); // only the picker names the department
    // The root "All" is no department.
    pickDepartment(QStringLiteral("All"));
    // Choosing the root leaves the department empty, so the same refusal follows.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请选择部门！"));

    // A statement the database refuses: the message, and the entry is still there.
    QVERIFY2(m_db->run(QStringLiteral("create trigger REFUSE_STAFF before insert on JCGL_YGWH "
                                      "begin select raise(abort, '磁盘已满'); end")),
        qPrintable(m_db->lastError()));
    // The trigger aborts every insert with its own message. The form must show its save-failed
    // prefix, a newline, then the database's text.
    pickDepartment(QStringLiteral("技术部"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败！\n磁盘已满"));
    // After the refusal the entry is still open, with the typed name and the picked department
    // kept for another save.
    QVERIFY(form.ToolBtnSave->isEnabled());
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("钱七"));
    QCOMPARE(form.LabeledEdit2->text(), QStringLiteral("技术部"));
    m_db->run(QStringLiteral("drop trigger REFUSE_STAFF"));
    // The table is still empty, so the retry draws number 1 and stores it with 技术部's code.
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(m_db->value(
                 QStringLiteral("select YGJC from JCGL_YGWH where YGCODE = '1' and BMCODE = 'BM00000002'")),
        QStringLiteral("钱七"));
}

void TestStaff::listByNumberWithinDepartment()
{
    // Employees in 销售部 are inserted out of order (10, 9, 1), and one more goes in 技术部.
    for (const char* code : { "10", "9", "1" })
        m_db->addEmployee(QString::fromLatin1(code), QStringLiteral("销售") + QLatin1String(code),
            QStringLiteral("BM00000001"));
    m_db->addEmployee(QStringLiteral("2"), QStringLiteral("技术2"), QStringLiteral("BM00000002"));
    TfrmSet_Person form;
    // The list is ordered by department first, then numerically within one: 9 comes before 10, and
    // employee 2 of the second department comes last. The form is never shown; it loads at
    // construction.
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("YGCODE")), QStringList({ "1", "9", "10", "2" }));
}

// Two workstations draw the same free number; the second save meets the first
// one's row. The number is read inside the save's transaction, which holds the
// database from that read on, so a real second workstation would wait and read
// the new row instead: the trigger puts the other workstation's row in at the
// only moment left, just before this form's own insert.
void TestStaff::numberTakenMeanwhile()
{
    // With 1 and 2 taken, the new entry draws 3.
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("BM00000001"));
    m_db->addEmployee(QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("BM00000002"));
    TfrmSet_Person form;
    form.show();
    QTest::mouseClick(form.ToolBtnNew, Qt::LeftButton);
    form.LabeledEdit1->setText(QStringLiteral("赵六"));
    pickDepartment(QStringLiteral("销售部"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The trigger fires only for this form's insert of 赵六. It first inserts another employee under
    // the same YGCODE, so the form's own row then meets a duplicate number.
    QVERIFY2(
        m_db->run(QStringLiteral("create trigger OTHER_WORKSTATION before insert on JCGL_YGWH "
                                 "when NEW.YGJC = '赵六' begin insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) "
                                 "values(NEW.YGCODE, '王五', 'BM00000002'); end")),
        qPrintable(m_db->lastError()));
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    // The refusal is checked by its prefix and by the part that names YGCODE. The rest of the
    // database text is not compared.
    const QString refusal = Dialogs::lastShown().text;
    QVERIFY2(refusal.startsWith(QStringLiteral("保存失败！\n数据重复："))
            && refusal.contains(QStringLiteral("YGCODE 的值已被另一条记录使用")),
        qPrintable(refusal));
    // Still the entry, ready to be saved again.
    QVERIFY(form.ToolBtnSave->isEnabled() && !form.LabeledEdit1->isReadOnly());
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("赵六"));
    QCOMPARE(form.LabeledEdit2->text(), QStringLiteral("销售部"));
    // Two rows means the trigger's row was undone together with the refused insert.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_YGWH")), 2);

    // The other workstation's row stays (its own commit); the next save takes the next free number.
    QVERIFY(m_db->run(QStringLiteral("drop trigger OTHER_WORKSTATION")));
    // 王五 is put in directly under number 3, as the other workstation's save would leave it, so the
    // retry must move past 3.
    m_db->addEmployee(QStringLiteral("3"), QStringLiteral("王五"), QStringLiteral("BM00000002"));
    QTest::mouseClick(form.ToolBtnSave, Qt::LeftButton);
    // The retry draws its number afresh at save: 1, 2 and 3 are taken, so 赵六 gets 4.
    QCOMPARE(
        m_db->value(QStringLiteral("select YGCODE from JCGL_YGWH where YGJC = '赵六'")), QStringLiteral("4"));
    QCOMPARE(
        m_db->value(QStringLiteral("select YGJC from JCGL_YGWH where YGCODE = '3'")), QStringLiteral("王五"));
    QVERIFY(form.LabeledEdit1->isReadOnly() && !form.ToolBtnSave->isEnabled());
    // The newly saved row, number 4, becomes the current row.
    QCOMPARE(form.ClientDataSet1->FieldByName(QStringLiteral("YGCODE")).AsString(), QStringLiteral("4"));
}

void TestStaff::cancelAndClose()
{
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("BM00000001"));
    TfrmSet_Person form;
    form.show();
    // Modify opens an entry on the only employee; the changed name leaves it unsaved.
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    form.LabeledEdit1->setText(QStringLiteral("张三丰"));
    // Closing with an unsaved entry asks; No keeps the form open.
    Dialogs::setNextAnswer(QMessageBox::No);
    // Close asks the question, and the answer No set just above keeps the form open.
    QTest::mouseClick(form.ToolBtnClose, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("当前员工信息未保存，确定要关闭吗?"));
    QVERIFY(form.isVisible());
    // "取消" drops the entry and shows the row again, ready to modify it.
    QTest::mouseClick(form.ToolBtnCancel, Qt::LeftButton);
    // Cancel puts back the stored values, and the table never saw the edited name.
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("张三"));
    QCOMPARE(form.LabeledEdit2->text(), QStringLiteral("销售部"));
    QVERIFY(form.ToolBtnMod->isEnabled());
    QCOMPARE(m_db->value(QStringLiteral("select YGJC from JCGL_YGWH")), QStringLiteral("张三"));
    // This count is taken before the second close. An unchanged count afterwards shows that
    // closing with no open entry asks nothing.
    const int asked = int(Dialogs::shown().size());
    QTest::mouseClick(form.ToolBtnClose, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(Dialogs::shown().size(), asked);
}

void TestStaff::helpKey()
{
    TfrmSet_Person form;
    form.show();
    // Both the edit and the grid must answer the help key.
    QVERIFY(helpKeyOpensHelp(form.LabeledEdit1));
    QVERIFY(helpKeyOpensHelp(form.DBGridEh1));
}

void TestStaff::picker()
{
    // The third argument makes 华东区 a child of 销售部.
    m_db->addDepartment(QStringLiteral("BM00000003"), QStringLiteral("华东区"), QStringLiteral("BM00000001"));
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("BM00000001"));
    m_db->addEmployee(QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("BM00000002"));
    m_db->addEmployee(QStringLiteral("3"), QStringLiteral("王五"), QStringLiteral("BM00000003"));
    // Employee 4 has no department, so only the unfiltered list shows it.
    m_db->addEmployee(QStringLiteral("4"), QStringLiteral("无部门"), QString());

    // A department narrows the list to its own staff; the root lists everyone again.
    whenModal<TfrmSelect_Person>([](TfrmSelect_Person* picker) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("请选择人员"));
        // Before any department is chosen, the picker lists all four employees, including the one
        // without a department.
        QCOMPARE(picker->DBGridEh1->model()->rowCount(), 4);
        struct Step {
            QString department;
            QStringList names;
        };
        // 销售部 lists only 张三, not 王五 from its child 华东区. The filter matches the exact department,
        // not the department's subtree.
        const Step steps[] = {
            { QStringLiteral("销售部"), { QStringLiteral("张三") } },
            { QStringLiteral("华东区"), { QStringLiteral("王五") } },
            { QStringLiteral("All"),
                { QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                    QStringLiteral("无部门") } },
        };
        for (const Step& step : steps) {
            pickDepartment(step.department);
            // BitBtnDepart opens the department picker from inside this picker. It is answered by
            // the handler pickDepartment has just armed.
            QTest::mouseClick(picker->BitBtnDepart, Qt::LeftButton);
            // After choosing the root, the department box is empty instead of showing "All".
            QCOMPARE(picker->EditDepart->text(),
                step.department == QLatin1String("All") ? QString() : step.department);
            QStringList names = column(picker->DBGridEh1, QStringLiteral("N_EMPL_NAME"));
            // Both lists are sorted, so only the set of names is compared and the row order does
            // not matter.
            names.sort();
            QStringList expected = step.names;
            expected.sort();
            QCOMPARE(names, expected);
        }
        // The choice is the current row of ADOQryResult.
        picker->ADOQryResult->Locate(QStringLiteral("YGCODE"), QStringLiteral("2"));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
    });
    // pick runs the picker modally and returns the chosen employee with its department, or nothing
    // when no choice was made.
    const auto chosen = pick<TfrmSelect_Person>(nullptr);
    QVERIFY(chosen);
    QCOMPARE(chosen->code, QStringLiteral("2"));
    QCOMPARE(chosen->name, QStringLiteral("李四"));
    QCOMPARE(chosen->departmentCode, QStringLiteral("BM00000002"));
    QCOMPARE(chosen->departmentName, QStringLiteral("技术部"));
    QVERIFY(!DialogConfirmed); // taken and reset by pick

    // A double-click chooses too.
    whenModal<TfrmSelect_Person>([](TfrmSelect_Person* picker) {
        // The window must be exposed before visualRect gives a real position and before mouse
        // events reach the viewport.
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        picker->ADOQryResult->Locate(QStringLiteral("YGCODE"), QStringLiteral("3"));
        const QPoint cell = picker->DBGridEh1->visualRect(picker->DBGridEh1->currentIndex()).center();
        // The single click first makes the located cell current; the double-click at the same
        // point then chooses it.
        QTest::mouseClick(picker->DBGridEh1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(picker->DBGridEh1->viewport(), Qt::LeftButton, {}, cell);
    });
    const auto doubleClicked = pick<TfrmSelect_Person>(nullptr);
    QVERIFY(doubleClicked);
    QCOMPARE(doubleClicked->name, QStringLiteral("王五"));
    QCOMPARE(doubleClicked->departmentName, QStringLiteral("华东区"));

    // "关闭" and an empty list choose nothing.
    m_db->run(QStringLiteral("delete from JCGL_YGWH"));
    bool stayedOpen = false;
    whenModal<TfrmSelect_Person>([&](TfrmSelect_Person* picker) {
        // Selecting from an empty list leaves the picker open. Exit then closes it without a
        // choice.
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        stayedOpen = picker->isVisible();
        QTest::mouseClick(picker->ToolBtnExit, Qt::LeftButton);
    });
    // With nothing chosen, pick returns an empty result, and the confirmation flag stays clear.
    QVERIFY(!pick<TfrmSelect_Person>(nullptr));
    QVERIFY(stayedOpen && !DialogConfirmed);
}

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
