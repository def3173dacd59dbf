// Departments: the maintenance form, the picker and the name dialog, driven by
// object name against a real server.
#include "tests/org/OrgFixture.h"
#include "tests/support/HelpKey.h"

#include "client/settings/select_Depart.h"
#include "client/settings/set_depart.h"
#include "common/kit/Picker.h"
#include "common/setname/CodeTree.h"
#include "common/setname/set_name.h"
#include "common/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Answers the next name dialog with `name` (OK), or cancels it when `name` is null.
// A name the dialog refuses is then cancelled, as a user would.
void answerName(const QString& name, QString* preset = nullptr)
{
    // whenModal holds the handler until the next TfrmSet_Name is shown modally, so every test
    // calls answerName before the click that opens the dialog.
    whenModal<TfrmSet_Name>([name, preset](TfrmSet_Name* dialog) {
        // The preset is read before setText overwrites it, so it is the name the dialog opened
        // with; the rename test checks it.
        if (preset)
            *preset = dialog->EditName->text();
        // Only a null string cancels; an empty but non-null string would be typed and submitted
        // like any other name.
        if (name.isNull()) {
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
            return;
        }
        dialog->EditName->setText(name);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        // A refused name leaves the dialog open after OK, and Button2 then closes it so the modal
        // call returns.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    });
}

} // namespace

// Department tests: the name dialog on its own, adding, renaming and deleting in the maintenance
// form, and choosing in the picker.
class TestDepartments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nameDialog_data();
    void nameDialog();
    void siblingAndChildFromTheRoot();
    void threeLevelsAndCancelledNames();
    void renameFindsTheRowByCode();
    void deleteRefusalsTellWhy();
    void failedAddChangesNothing();
    void helpKey();
    void picker();

private:
    // A fresh fixture, and so a fresh login and database, for each test function; init builds it
    // and cleanup destroys it.
    std::unique_ptr<OrgFixture> m_db;
};

void TestDepartments::init()
{
    // Each test's Dialogs::shown then holds only the messages that test caused.
    Dialogs::clearShown();
    m_db = std::make_unique<OrgFixture>();
    // The client's last error tells why the fixture could not log in.
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
}

void TestDepartments::cleanup()
{
    // Destroying the fixture here ends each test's session before the next init builds a new one.
    m_db.reset();
}

void TestDepartments::nameDialog_data()
{
    // Each row gives the typed text, the code of the row being renamed (empty when adding), the
    // expected NameInputResult (empty when refused) and the expected message.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ownCode"); // the row being renamed
    QTest::addColumn<QString>("result"); // NameInputResult; empty: refused
    QTest::addColumn<QString>("message");
    const QString dup = QStringLiteral("部门名称有重复，请重新输入！");
    QTest::newRow("new name") << "技术部"
                              << ""
                              << "技术部"
                              << "";
    QTest::newRow("blanks trimmed") << "  技术部 "
                                    << ""
                                    << "技术部"
                                    << "";
    QTest::newRow("quote kept") << "O'Neil's 部"
                                << ""
                                << "O'Neil's 部"
                                << "";
    QTest::newRow("duplicate") << "销售部"
                               << ""
                               << "" << dup;
    // The check ignores case: "sales" matches the existing "Sales" row BM00000002.
    QTest::newRow("duplicate in other case") << "sales"
                                             << ""
                                             << "" << dup;
    // The typed name is trimmed before the check, so " 销售部 " becomes 销售部 and matches BM00000001.
    QTest::newRow("duplicate with blanks") << " 销售部 "
                                           << ""
                                           << "" << dup;
    // Renaming BM00000001 excludes that row from the check, so its own name 销售部 is accepted, while
    // "Sales" still belongs to BM00000002 and is refused.
    QTest::newRow("own name kept") << "销售部"
                                   << "BM00000001"
                                   << "销售部"
                                   << "";
    QTest::newRow("another's name") << "Sales"
                                    << "BM00000001"
                                    << "" << dup;
    // Blanks trim to an empty name, which gets its own message instead of the duplicate one.
    QTest::newRow("blank") << "   "
                           << ""
                           << ""
                           << "请输入名称！";
}

void TestDepartments::nameDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, ownCode);
    QFETCH(QString, result);
    QFETCH(QString, message);
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("销售部"));
    m_db->addDepartment(QStringLiteral("BM00000002"), QStringLiteral("Sales"));
    // A non-empty leftover value, so the check below can show that the constructor clears it.
    NameInputResult = QStringLiteral("stale");
    // Arguments: table, name column, code column, own code and the message shown for a duplicate.
    TfrmSet_Name dialog(nullptr,
        { QStringLiteral("JCGL_BMWH"), QStringLiteral("BMMC"), QStringLiteral("BMCODE"), ownCode,
            QStringLiteral("部门名称有重复，请重新输入！") });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("请输入名称"));
    QVERIFY(NameInputResult.isEmpty()); // creating the dialog forgets the last result
    dialog.show();
    dialog.EditName->setText(typed);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    QCOMPARE(NameInputResult, result);
    QCOMPARE(dialog.result() == QDialog::Accepted, !result.isEmpty());
    // An accepted name closes the dialog; a refused one keeps it open for another try.
    QCOMPARE(dialog.isVisible(), result.isEmpty());
    // With no message expected, the comparison is against a null string, so any message shown at
    // all fails the row.
    QCOMPARE(Dialogs::shown().isEmpty() ? QString() : Dialogs::lastShown().text, message);
    if (!message.isEmpty())
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
}

void TestDepartments::siblingAndChildFromTheRoot()
{
    // With an empty department table the tree holds only the root "All", and the root is current.
    TfrmSet_Depart form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("部门设置"));
    QVERIFY(form.TreeViewDetail->isRoot(form.TreeViewDetail->currentItem()));
    QCOMPARE(form.TreeViewDetail->currentItem()->text(0), QStringLiteral("All"));

    // "同级" on the root asks nothing and adds nothing.
    QTest::mouseClick(form.ToolBtnSib, Qt::LeftButton);
    // The short wait gives any queued reaction to the click time to run before the table is
    // counted.
    QTest::qWait(50);
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_BMWH")), 0);

    // "子级" on the root adds a top-level department with parent code "BM".
    answerName(QStringLiteral("总经办"));
    // The first department added to an empty table gets code BM00000001.
    QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
    QCOMPARE(m_db->value(
                 QStringLiteral("select BMCODE from JCGL_BMWH where BMMC = '总经办' and PARENTCODE = 'BM'")),
        QStringLiteral("BM00000001"));
    QTreeWidgetItem* node = form.TreeViewDetail->currentItem();
    QCOMPARE(node->text(0), QStringLiteral("总经办"));
    QCOMPARE(node->parent(), form.TreeViewDetail->root());
    // Each add logs one row: remark "部门维护,新增部门：" plus the name, event 新增, from admin.
    QCOMPARE(m_db->logCount(QStringLiteral("部门维护,新增部门：总经办"), QStringLiteral("新增")), 1);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestDepartments::threeLevelsAndCancelledNames()
{
    {
        // The form lives only in this block, so the second form below reads the tree from the
        // database again.
        TfrmSet_Depart form;
        form.show();
        answerName(QStringLiteral("销售部"));
        QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
        answerName(QStringLiteral("华东区"));
        // After each add the new node is current, so each 子级 nests one level deeper: 销售部, then
        // 华东区, then 上海组.
        QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
        answerName(QStringLiteral("上海组"));
        QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
        answerName(QStringLiteral("杭州组")); // beside 上海组
        QTest::mouseClick(form.ToolBtnSib, Qt::LeftButton);
        // Counted after the four adds, so the two attempts below must leave the log at exactly
        // this size.
        const int logged = m_db->logRows();
        // A cancelled or refused name adds nothing and logs nothing.
        answerName(QString());
        QTest::mouseClick(form.ToolBtnSib, Qt::LeftButton);
        // 上海组 is refused even as a child of 杭州组: names are checked against the whole table, not
        // only one parent's children.
        answerName(QStringLiteral("上海组"));
        QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("部门名称有重复，请重新输入！"));
        QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_BMWH")), 4);
        QCOMPARE(m_db->logRows(), logged);
        // A cancelled or refused name leaves 杭州组, the last node added, current.
        QCOMPARE(form.TreeViewDetail->currentItem()->text(0), QStringLiteral("杭州组"));
    }
    // Joins each row to its parent through PARENTCODE; the name is placed with arg and not quoted,
    // which works for the fixed names used here.
    const auto parentOf = [this](const char* name) {
        return m_db->value(
            QStringLiteral("select p.BMMC from JCGL_BMWH c left join JCGL_BMWH p on p.BMCODE = c.PARENTCODE "
                           "where c.BMMC = '%1'")
                .arg(QString::fromUtf8(name)));
    };
    QCOMPARE(parentOf("华东区"), QStringLiteral("销售部"));
    QCOMPARE(parentOf("上海组"), QStringLiteral("华东区"));
    QCOMPARE(parentOf("杭州组"), QStringLiteral("华东区"));
    // Reopened, the form shows the same tree, expanded.
    TfrmSet_Depart again;
    QTreeWidgetItem* hangzhou = findNode(again.TreeViewDetail, QStringLiteral("杭州组"));
    QVERIFY(hangzhou);
    QCOMPARE(hangzhou->parent()->text(0), QStringLiteral("华东区"));
    QCOMPARE(hangzhou->parent()->parent()->text(0), QStringLiteral("销售部"));
    QVERIFY(hangzhou->parent()->isExpanded());
}

void TestDepartments::renameFindsTheRowByCode()
{
    // Two rows of one name (written behind the dialog's back): only the chosen one changes.
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("重名"));
    // Both rows are named 重名, and BM00000002 sits under BM00000001.
    m_db->addDepartment(QStringLiteral("BM00000002"), QStringLiteral("重名"), QStringLiteral("BM00000001"));
    TfrmSet_Depart form;
    form.show();
    // The root's first child is BM00000001 and its only child is BM00000002, the inner row.
    QTreeWidgetItem* inner = form.TreeViewDetail->root()->child(0)->child(0);
    form.TreeViewDetail->setCurrentItem(inner);
    QString preset;
    // The quote and "%1" check that the name is stored and logged as typed, neither breaking the
    // SQL nor being filled in as a placeholder.
    answerName(QStringLiteral("客服部'二组%1"), &preset);
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    QCOMPARE(preset, QStringLiteral("重名"));
    QCOMPARE(inner->text(0), QStringLiteral("客服部'二组%1"));
    QCOMPARE(m_db->value(QStringLiteral("select BMMC from JCGL_BMWH where BMCODE = 'BM00000002'")),
        QStringLiteral("客服部'二组%1"));
    QCOMPARE(m_db->value(QStringLiteral("select BMMC from JCGL_BMWH where BMCODE = 'BM00000001'")),
        QStringLiteral("重名"));
    QCOMPARE(m_db->logCount(QStringLiteral("部门维护,修改部门：客服部'二组%1"), QStringLiteral("修改")), 1);

    // Keeping the name, cancelling or the root: nothing stored, nothing logged.
    const int logged = m_db->logRows();
    // Submitting the unchanged name, then cancelling, then asking on the root must each leave the
    // log unchanged; the root click has no answer queued because no dialog is expected.
    answerName(QStringLiteral("客服部'二组%1"));
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    answerName(QString());
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    form.TreeViewDetail->setCurrentItem(form.TreeViewDetail->root());
    QTest::mouseClick(form.ToolBtnMod, Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(m_db->logRows(), logged);
    QCOMPARE(form.TreeViewDetail->root()->text(0), QStringLiteral("All"));
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestDepartments::deleteRefusalsTellWhy()
{
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("销售部"));
    m_db->addDepartment(QStringLiteral("BM00000002"), QStringLiteral("华东区"), QStringLiteral("BM00000001"));
    m_db->addDepartment(QStringLiteral("BM00000003"), QStringLiteral("技术部"));
    m_db->addDepartment(QStringLiteral("BM00000004"), QStringLiteral("技术部"), QStringLiteral("BM00000003"));
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("BM00000002"));
    // The code counter for JCGL_BMWH is set to 00000004, the highest code in use, so the next add
    // takes number 5.
    m_db->run(QStringLiteral("insert into DH(tableName, dh) values('JCGL_BMWH', '00000004')"));
    TfrmSet_Depart form;
    form.show();
    CodeTreeView* tree = form.TreeViewDetail;

    // A node whose delete is refused and the message expected for it.
    struct Case {
        QTreeWidgetItem* node;
        QString message;
    };
    const QList<Case> refused = {
        { findNode(tree, QStringLiteral("销售部")), QStringLiteral("该部门底下还有子部门，不允许删除!") },
        { findNode(tree, QStringLiteral("华东区")), QStringLiteral("该部门底下还有员工，不允许删除!") },
    };
    for (const Case& c : refused) {
        tree->setCurrentItem(c.node);
        QTest::mouseClick(form.ToolBtnDel, Qt::LeftButton);
        QCOMPARE(Dialogs::lastShown().text, c.message);
        // After each refusal the node is still in the tree.
        QVERIFY(findNode(tree, c.node->text(0)));
    }
    // The database refuses it too, whoever asks.
    QVERIFY(!m_db->run(QStringLiteral("delete from JCGL_BMWH where BMCODE = 'BM00000002'")));
    // The direct delete fails with the same text as the form, so the database enforces the rule
    // for any client.
    QVERIFY(m_db->lastError().contains(QStringLiteral("该部门底下还有员工，不允许删除!")));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_BMWH")), 4);

    // The inner 技术部 goes, the outer one of the same name stays.
    const int shown = int(Dialogs::shown().size());
    // The root's second child is the outer 技术部 BM00000003, and its only child is the inner
    // BM00000004.
    tree->setCurrentItem(tree->root()->child(1)->child(0));
    QTest::mouseClick(form.ToolBtnDel, Qt::LeftButton);
    // A permitted delete asks no question and shows no message.
    QCOMPARE(Dialogs::shown().size(), shown); // no question, no message
    QCOMPARE(m_db->value(QStringLiteral("select BMCODE from JCGL_BMWH where BMMC = '技术部'")),
        QStringLiteral("BM00000003"));
    QCOMPARE(tree->root()->child(1)->childCount(), 0);
    QCOMPARE(m_db->logCount(QStringLiteral("部门维护,删除部门：技术部"), QStringLiteral("删除")), 1);
    // A refused delete writes no log row.
    QCOMPARE(m_db->logCount(QStringLiteral("部门维护,删除部门：华东区"), QStringLiteral("删除")), 0);

    // The root is never deleted; a deleted department's number is not handed out again.
    tree->setCurrentItem(tree->root());
    QTest::mouseClick(form.ToolBtnDel, Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), shown);
    answerName(QStringLiteral("研发部"));
    // The counter stood at 4, so the new department gets BM00000005 even though BM00000004 is now
    // free.
    QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
    QCOMPARE(m_db->value(QStringLiteral("select BMCODE from JCGL_BMWH where BMMC = '研发部'")),
        QStringLiteral("BM00000005"));
}

void TestDepartments::failedAddChangesNothing()
{
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("销售部"));
    // A SQLite trigger that aborts every insert into the department table with the message 磁盘已满.
    QVERIFY2(m_db->run(QStringLiteral("create trigger REFUSE_ADD before insert on JCGL_BMWH "
                                      "begin select raise(abort, '磁盘已满'); end")),
        qPrintable(m_db->lastError()));
    TfrmSet_Depart form;
    form.show();
    const int logged = m_db->logRows();
    answerName(QStringLiteral("华东区"));
    QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
    // The form's message is 新增失败！, a newline, then the database's own error text.
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("新增失败！\n磁盘已满"));
    // Only 销售部 is under the root.
    QCOMPARE(form.TreeViewDetail->root()->childCount(), 1); // no node for a row that is not there
    QCOMPARE(m_db->logRows(), logged);
    // The number drawn inside the transaction went back with it.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from DH where tableName = 'JCGL_BMWH'")), 0);
    // No transaction is left open on the client's connection.
    QVERIFY2(m_db->run(QStringLiteral("drop trigger REFUSE_ADD")), qPrintable(m_db->lastError()));
    // The same name is tried again once the trigger is gone; the failed attempt left no row that
    // would make it a duplicate.
    answerName(QStringLiteral("华东区"));
    QTest::mouseClick(form.ToolBtnSub, Qt::LeftButton);
    // The counter knew nothing of BM00000001 (written behind its back): that code is skipped.
    QCOMPARE(m_db->value(QStringLiteral("select BMCODE from JCGL_BMWH where BMMC = '华东区'")),
        QStringLiteral("BM00000002"));
}

void TestDepartments::helpKey()
{
    TfrmSet_Depart form;
    form.show();
    // Checks the help key on the tree; the messages are then cleared so that only the help
    // button's own output is counted.
    QVERIFY(helpKeyOpensHelp(form.TreeViewDetail));
    Dialogs::clearShown();
    QTest::mouseClick(form.ToolButtonHelp, Qt::LeftButton);
    QVERIFY(!Dialogs::shown().isEmpty());
}

void TestDepartments::picker()
{
    m_db->addDepartment(QStringLiteral("BM00000001"), QStringLiteral("销售部"));
    m_db->addDepartment(QStringLiteral("BM00000002"), QStringLiteral("华东区"), QStringLiteral("BM00000001"));
    // One pick: the node to select, how to confirm it, whether a choice is expected back, and the
    // name and code expected.
    struct Case {
        const char* node; // null: the root
        bool useSelect; // "选择" or a double-click; "关闭" when the node is "close"
        bool confirmed;
        QString name, code;
    };
    // Select button on 华东区, double-click on 销售部, select on the root (confirmed with empty name and
    // code), and closing without a choice.
    const Case cases[] = {
        { "华东区", true, true, QStringLiteral("华东区"), QStringLiteral("BM00000002") },
        { "销售部", false, true, QStringLiteral("销售部"), QStringLiteral("BM00000001") },
        { nullptr, true, true, QString(), QString() },
        { "close", true, false, QString(), QString() },
    };
    for (const Case& c : cases) {
        bool closed = false;
        // The handler captures the case by reference and runs while pick below holds the picker
        // open.
        whenModal<TfrmSelect_Depart>([&](TfrmSelect_Depart* picker) {
            QVERIFY(QTest::qWaitForWindowExposed(picker));
            QTreeWidget* tree = picker->TreeViewDetail;
            const bool closing = c.node && qstrcmp(c.node, "close") == 0;
            QTreeWidgetItem* node
                = !c.node || closing ? tree->topLevelItem(0) : findNode(tree, QString::fromUtf8(c.node));
            tree->setCurrentItem(node);
            if (closing)
                QTest::mouseClick(picker->ToolBtnExit, Qt::LeftButton);
            else if (c.useSelect)
                QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
            else {
                const QPoint at = tree->visualItemRect(node).center();
                // A click makes the item current before the double-click that confirms it.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            }
            // Read inside the handler, right after the confirming click, to see that the picker
            // closed by itself.
            closed = !picker->isVisible();
        });
        const auto chosen = pick<TfrmSelect_Depart>(nullptr);
        QVERIFY(closed);
        QCOMPARE(chosen.has_value(), c.confirmed);
        QVERIFY(!DialogConfirmed); // taken and reset by pick
        if (!chosen)
            continue;
        QCOMPARE(chosen->name, c.name);
        QCOMPARE(chosen->code, c.code);
        if (!c.code.isEmpty())
            QCOMPARE(frmDataModule->ADOQryComm->FieldByName(QStringLiteral("BMCODE")).AsString(), c.code);
    }

    // A department deleted since the tree was read cannot be chosen.
    bool stayedOpen = false;
    // The row is deleted after the picker read its tree but before Select, so the choice must be
    // checked again at that moment.
    whenModal<TfrmSelect_Depart>([&](TfrmSelect_Depart* picker) {
        picker->TreeViewDetail->setCurrentItem(findNode(picker->TreeViewDetail, QStringLiteral("华东区")));
        QVERIFY(m_db->run(QStringLiteral("delete from JCGL_BMWH where BMCODE = 'BM00000002'")));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        stayedOpen = picker->isVisible();
        // Exit closes the picker still open after the refusal, so pick returns with no choice.
        QTest::mouseClick(picker->ToolBtnExit, Qt::LeftButton);
    });
    QVERIFY(!pick<TfrmSelect_Depart>(nullptr));
    QVERIFY(stayedOpen);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该部门已被删除，请重新选择！"));
}

QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
