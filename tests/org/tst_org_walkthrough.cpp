// A user's first afternoon with the organisation forms, through the main window:
// a department tree of three levels, staff in two departments, a staff member
// chosen in the picker, and the operation log. Screenshots of the five forms go
// to QXD_SCREENSHOT_DIR when it is set.
#include "tests/org/OrgFixture.h"

#include "client/app/ClientEntries.h"
#include "client/app/ClientProgram.h"
#include "client/main/CustomerManagement.h"
#include "client/settings/Set_Person.h"
#include "client/settings/select_Depart.h"
#include "client/settings/select_person.h"
#include "client/settings/set_depart.h"
#include "common/grid/DataGrid.h"
#include "common/kit/Picker.h"
#include "common/setname/CodeTree.h"
#include "common/setname/set_name.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Always confirms with OK; with picture set the dialog is captured first, showing the typed name.
void answerName(const QString& name, bool picture = false)
{
    whenModal<TfrmSet_Name>([name, picture](TfrmSet_Name* dialog) {
        dialog->EditName->setText(name);
        if (picture)
            screenshot(dialog, QStringLiteral("set_name"));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
}

// Selects the department by name in the picker's tree and confirms it with the Select button.
void pickDepartment(const QString& name, bool picture = false)
{
    whenModal<TfrmSelect_Depart>([name, picture](TfrmSelect_Depart* picker) {
        picker->TreeViewDetail->setCurrentItem(findNode(picker->TreeViewDetail, name));
        if (picture)
            screenshot(picker, QStringLiteral("select_Depart"));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
    });
}

} // namespace

// A single walkthrough that runs the department, staff and picker forms through the main window
// and then checks the log.
class TestOrgWalkthrough : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void departmentsStaffPickerAndLog();
};

void TestOrgWalkthrough::departmentsStaffPickerAndLog()
{
    Dialogs::clearShown();
    OrgFixture db;
    QVERIFY2(db.isReady(), qPrintable(db.lastError()));
    // The window is created without a parent and deleted by hand at the end of the test.
    auto* window = new TfrmCustomerManagement(clientEntries());
    // Both the menu item and the panel shortcut for N18 and N21 must be enabled for the logged-in
    // admin.
    for (const char* item : { "N18", "N21" }) {
        QVERIFY(window->menuItem(QLatin1String(item))->isEnabled());
        QVERIFY(window->shortcut(QLatin1String(item))->isEnabled());
    }

    // 部门设置 from the menu: 销售部 > 华东区 > 上海组, and 技术部 beside 销售部.
    bool departmentsDone = false;
    // Registered before the menu item is triggered, because triggering it opens the department
    // form modally.
    whenModal<TfrmSet_Depart>([&](TfrmSet_Depart* form) {
        answerName(QStringLiteral("销售部"), true);
        QTest::mouseClick(form->ToolBtnSub, Qt::LeftButton);
        answerName(QStringLiteral("华东区"));
        QTest::mouseClick(form->ToolBtnSub, Qt::LeftButton);
        answerName(QStringLiteral("上海组"));
        QTest::mouseClick(form->ToolBtnSub, Qt::LeftButton);
        // 销售部 is made current so that 同级 puts 技术部 beside it at the top level, not beside 上海组.
        form->TreeViewDetail->setCurrentItem(findNode(form->TreeViewDetail, QStringLiteral("销售部")));
        answerName(QStringLiteral("技术部"));
        QTest::mouseClick(form->ToolBtnSib, Qt::LeftButton);
        form->TreeViewDetail->setCurrentItem(findNode(form->TreeViewDetail, QStringLiteral("华东区")));
        screenshot(form, QStringLiteral("set_depart"));
        departmentsDone = true;
        QTest::mouseClick(form->ToolBtnExit, Qt::LeftButton);
    });
    window->menuItem(QStringLiteral("N18"))->trigger();
    QVERIFY(departmentsDone);

    // 员工设置 from its panel shortcut: 张三 in 上海组, 李四 in 技术部.
    bool staffDone = false;
    whenModal<TfrmSet_Person>([&](TfrmSet_Person* form) {
        const QList<QPair<QString, QString>> staff = {
            { QStringLiteral("张三"), QStringLiteral("上海组") },
            { QStringLiteral("李四"), QStringLiteral("技术部") },
        };
        // Each person is added with New, a name, the department picker opened by Button1, and
        // Save; codes 1 and 2 follow the save order.
        for (const auto& [name, department] : staff) {
            QTest::mouseClick(form->ToolBtnNew, Qt::LeftButton);
            form->LabeledEdit1->setText(name);
            // Only the pick for 上海组 takes the picker's screenshot.
            pickDepartment(department, department == QStringLiteral("上海组"));
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            QTest::mouseClick(form->ToolBtnSave, Qt::LeftButton);
        }
        QTest::mouseClick(form->ToolBtnNew, Qt::LeftButton);
        form->LabeledEdit1->setText(QStringLiteral("王五"));
        screenshot(form, QStringLiteral("Set_Person_entry"));
        // 王五 is only typed for the screenshot and then cancelled, so no third staff row is saved.
        QTest::mouseClick(form->ToolBtnCancel, Qt::LeftButton);
        form->DBGridEh1->selectRow(0);
        screenshot(form, QStringLiteral("Set_Person"));
        staffDone = true;
        QTest::mouseClick(form->ToolBtnClose, Qt::LeftButton);
    });
    // The shortcut is clicked through its QLabel child.
    QTest::mouseClick(window->shortcut(QStringLiteral("N21"))->findChild<QLabel*>(), Qt::LeftButton);
    QVERIFY(staffDone);
    QCOMPARE(db.value(QStringLiteral("select d.BMMC from JCGL_YGWH y join JCGL_BMWH d on d.BMCODE = y.BMCODE "
                                     "where y.YGJC = '张三' and y.YGCODE = '1'")),
        QStringLiteral("上海组"));
    QCOMPARE(db.value(QStringLiteral("select d.BMMC from JCGL_YGWH y join JCGL_BMWH d on d.BMCODE = y.BMCODE "
                                     "where y.YGJC = '李四' and y.YGCODE = '2'")),
        QStringLiteral("技术部"));

    // A business form's staff picker: narrowed to 上海组, 张三 chosen.
    whenModal<TfrmSelect_Person>([](TfrmSelect_Person* picker) {
        pickDepartment(QStringLiteral("上海组"));
        QTest::mouseClick(picker->BitBtnDepart, Qt::LeftButton);
        picker->DBGridEh1->selectRow(0);
        screenshot(picker, QStringLiteral("select_person"));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
    });
    const auto chosen = pick<TfrmSelect_Person>(window);
    QVERIFY(chosen);
    QCOMPARE(chosen->name, QStringLiteral("张三"));

    // Every department change is in the operation log; staff changes are not logged.
    for (const char* name : { "销售部", "华东区", "上海组", "技术部" })
        QCOMPARE(db.logCount(
                     QStringLiteral("部门维护,新增部门：") + QString::fromUtf8(name), QStringLiteral("新增")),
            1);
    // Four rows in all: one for each department added, none for the two staff members.
    QCOMPARE(db.logRows(), 4);
    // If any message was shown, the last one's text is printed with the failure.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
    delete window;
}

QTEST_MAIN(TestOrgWalkthrough)
#include "tst_org_walkthrough.moc"
