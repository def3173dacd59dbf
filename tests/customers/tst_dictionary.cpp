// The dictionary form "基础维护设置" driven by object name against a real
// server: entries added, renamed and deleted per category, each with its log
// row; refused entries keep the edit state; the lists the other forms read.
#include "tests/org/OrgFixture.h"

#include "client/customers/Custome_set.h"
#include "client/customers/DictionaryLists.h"

#include "common/data/DataErrors.h"
#include "common/grid/DataGrid.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Fails with the button's object name when it is disabled, because a mouse click on a disabled
// widget does nothing and the step would pass unnoticed.
void click(QToolButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Returns the cell texts of one field, one per grid row in display order.
QStringList column(DataGrid* grid, const QString& field)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(grid->cellText(row, grid->columnOf(field)));
    return texts;
}

// Operation-log rows of the dictionary, read on the client's own connection.
int logCount(const QString& remark, const QString& event)
{
    // The count is read through the DataSetProviderLogFile provider on frmDataModule, not through
    // the fixture. Remark must match exactly, spaces included.
    ClientDataSet log;
    frmDataModule->attach(&log, QStringLiteral("DataSetProviderLogFile"));
    OpenSQLText(log,
        QStringLiteral(
            "select count(*) from LogFile where Remark = %1 and Ting = %2 and Table_CZ = '客户管理'")
            .arg(sqlQuote(remark), sqlQuote(event)));
    return int(log.Fields(0).AsInteger());
}

} // namespace

class TestDictionary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gives every test function a new fixture, and a fixture that is not ready fails the function
    // at once.
    void init();
    void cleanup();
    void addRenameDelete_data();
    void addRenameDelete();
    void emptyNameRefusedAndCancelDropsTheEntry();
    void probabilityFilter();
    void refusedSaveKeepsTheEntry();
    void reorder();
    void deliveredKindsAndListBoxes();

private:
    // Clicks the category's radio button and checks that categoryKey() followed. A failure returns
    // only from this helper, so callers carry on after it.
    void choose(TFrmCustome_set& form, const QString& key);
    std::unique_ptr<OrgFixture> m_db;
};

void TestDictionary::init()
{
    Dialogs::clearShown();
    m_db = std::make_unique<OrgFixture>();
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
}

void TestDictionary::cleanup()
{
    m_db.reset();
}

void TestDictionary::choose(TFrmCustome_set& form, const QString& key)
{
    auto* item = form.RadioGroup1->findChild<QRadioButton*>(QStringLiteral("RadioGroup1_") + key);
    QVERIFY(item);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, item->height() / 2));
    QCOMPARE(form.categoryKey(), key);
}

void TestDictionary::addRenameDelete_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    // Only the opportunity row, key 29, has a probability, 35.5. The other six categories show no
    // LabeledEdit2.
    QTest::addColumn<QString>("probability"); // empty: the category has none
    QTest::newRow("source") << "30"
                            << "客户来源名称"
                            << "";
    QTest::newRow("level") << "16"
                           << "客户级别名称"
                           << "";
    QTest::newRow("state") << "17"
                           << "客户状态名称"
                           << "";
    QTest::newRow("stage") << "18"
                           << "客户阶段名称"
                           << "";
    QTest::newRow("industry") << "19"
                              << "行业性质名称"
                              << "";
    QTest::newRow("nature") << "20"
                            << "企业性质名称"
                            << "";
    QTest::newRow("opportunity") << "29"
                                 << "销售机会阶段"
                                 << "35.5";
}

void TestDictionary::addRenameDelete()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, probability);
    TFrmCustome_set form;
    form.show();
    // A new form starts on category 30.
    QCOMPARE(form.categoryKey(), QStringLiteral("30")); // the first category at the start
    choose(form, key);
    QCOMPARE(form.DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), title);
    const bool withProbability = !probability.isEmpty();
    // Categories with a probability show LabeledEdit2 and the N_REMARK column, and their Panel2 is
    // 57 high instead of 31.
    QCOMPARE(form.LabeledEdit2->isVisible(), withProbability);
    QCOMPARE(form.Panel2->height(), withProbability ? 57 : 31);
    QCOMPARE(form.DBGridEh1->isColumnHidden(form.DBGridEh1->columnOf(QStringLiteral("N_REMARK"))),
        !withProbability);

    // Two entries; the first with a quote in its name.
    const QString first = QStringLiteral("重点'客户");
    // The first name is padded with two spaces before and one after. The database must hold it
    // trimmed, while the 新增 log remark keeps the padding exactly as typed.
    for (const QString& name :
        { QStringLiteral("  ") + first + QStringLiteral(" "), QStringLiteral("第二") }) {
        click(form.ToolBtnNew);
        // While an entry is being edited, neither the category nor the grid row can be changed.
        QVERIFY(!form.RadioGroup1->isEnabled() && !form.DBGridEh1->isEnabled());
        QVERIFY(!form.LabeledEdit1->isReadOnly());
        form.LabeledEdit1->setText(name);
        if (withProbability)
            QTest::keyClicks(form.LabeledEdit2, probability);
        click(form.ToolBtnSave);
        QVERIFY(!form.card()->isEditing());
    }
    // The quote in 重点'客户 must be stored literally. A new entry must be stored with B_SELECT '1',
    // I_ORDEY '0' and N_REMARK equal to the probability column.
    QCOMPARE(
        m_db->count(QStringLiteral("select count(*) from T_DIC_M where N_KEY_FK = %1 and N_DIC_INFO = %2 "
                                   "and B_SELECT = '1' and I_ORDEY = '0' and N_REMARK = %3")
                        .arg(sqlQuote(key), sqlQuote(first), sqlQuote(probability))),
        1);
    QCOMPARE(dictionaryEntries(key), (QStringList { first, QStringLiteral("第二") }));
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("N_DIC_INFO")),
        (QStringList { first, QStringLiteral("第二") }));
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("第二")); // the saved entry is current
    QCOMPARE(logCount(QStringLiteral("新增基础维护设置：  ") + first + u' ', QStringLiteral("新增")), 1);

    // Rename the first; its place in the list stays.
    form.DBGridEh1->selectRow(0);
    QCOMPARE(form.LabeledEdit1->text(), first);
    // The key is taken before the rename, so the stored row is found by N_DIC_MR_ID, not by its
    // new name.
    const QString key1 = form.entryKey();
    click(form.ToolBtnMod);
    form.LabeledEdit1->setText(QStringLiteral("一般"));
    click(form.ToolBtnSave);
    QCOMPARE(
        m_db->value(QStringLiteral("select N_DIC_INFO from T_DIC_M where N_DIC_MR_ID = ") + sqlQuote(key1)),
        QStringLiteral("一般"));
    QCOMPARE(dictionaryEntries(key), (QStringList { QStringLiteral("一般"), QStringLiteral("第二") }));
    QCOMPARE(logCount(QStringLiteral("修改基础维护设置：一般"), QStringLiteral("修改")), 1);

    // Delete asks first; No keeps the entry.
    Dialogs::setNextAnswer(QMessageBox::No);
    click(form.ToolBtnDel);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
    QCOMPARE(Dialogs::lastShown().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(dictionaryEntries(key).size(), 2);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    click(form.ToolBtnDel);
    QCOMPARE(dictionaryEntries(key), QStringList { QStringLiteral("第二") });
    QCOMPARE(logCount(QStringLiteral("删除基础维护设置：一般"), QStringLiteral("删除")), 1);
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("第二"));
    // Other categories are untouched.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_DIC_M")), 3); // + the two delivered kinds
}

void TestDictionary::emptyNameRefusedAndCancelDropsTheEntry()
{
    // A row with key 00000009 is inserted behind the form's back, so the form must read it on
    // opening.
    QVERIFY(m_db->run(QStringLiteral(
        "insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values('00000009', '30', '老客户介绍')")));
    TFrmCustome_set form;
    form.show();
    const int logRows = m_db->logRows();
    click(form.ToolBtnNew);
    // ToolBtnNew adds a blank row under the existing entry.
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("N_DIC_INFO")),
        (QStringList { QStringLiteral("老客户介绍"), QString() }));
    // Three spaces count as no name. The save is refused, the field is left empty in edit mode,
    // and neither a dictionary row nor a log row is written.
    QTest::keyClicks(form.LabeledEdit1, QStringLiteral("   "));
    click(form.ToolBtnSave);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("名称不能为空，请输入！"));
    QVERIFY(form.card()->isEditing() && form.LabeledEdit1->text().isEmpty());
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_DIC_M where N_KEY_FK = '30'")), 1);
    QCOMPARE(m_db->logRows(), logRows);

    // "取消" drops the blank row and shows the entry again.
    click(form.ToolBtnCancel);
    QVERIFY(!form.card()->isEditing() && form.RadioGroup1->isEnabled());
    QCOMPARE(
        column(form.DBGridEh1, QStringLiteral("N_DIC_INFO")), QStringList { QStringLiteral("老客户介绍") });
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("老客户介绍"));
    QCOMPARE(form.entryKey(), QStringLiteral("00000009"));
    // The number stays used: the next entry gets the one after it.
    click(form.ToolBtnNew);
    QCOMPARE(form.entryKey(), QStringLiteral("00000004"));
}

void TestDictionary::probabilityFilter()
{
    TFrmCustome_set form;
    form.show();
    choose(form, QStringLiteral("29"));
    click(form.ToolBtnNew);
    form.LabeledEdit1->setText(QStringLiteral("初步接触"));
    // Typed keys go through a filter: a is dropped and the second point is dropped, so 3a5.5.7
    // becomes 35.57.
    QTest::keyClicks(form.LabeledEdit2, QStringLiteral("3a5.5.7"));
    QCOMPARE(form.LabeledEdit2->text(), QStringLiteral("35.57")); // no letter, no second point
    // setText puts 150 in without the key filter. The save then refuses it with a message naming
    // 预期机率 and stays in edit mode.
    form.LabeledEdit2->setText(QStringLiteral("150"));
    click(form.ToolBtnSave);
    QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("预期机率")));
    QVERIFY(form.card()->isEditing());
    form.LabeledEdit2->setText(QStringLiteral("35.5"));
    click(form.ToolBtnSave);
    QCOMPARE(m_db->value(QStringLiteral("select N_REMARK from T_DIC_M where N_DIC_INFO = '初步接触'")),
        QStringLiteral("35.5"));
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("N_REMARK")), QStringList { QStringLiteral("35.5") });
    screenshot(&form, QStringLiteral("Custome_set_opportunity"));
}

void TestDictionary::refusedSaveKeepsTheEntry()
{
    // A SQLite trigger aborts inserts named 坏 with its own message, which the form must show after
    // 新增失败！ and a line break.
    QVERIFY(m_db->run(
        QStringLiteral("create trigger REFUSE_DIC before insert on T_DIC_M when new.N_DIC_INFO = '坏' "
                       "begin select raise(abort, '不允许的名称'); end")));
    TFrmCustome_set form;
    form.show();
    click(form.ToolBtnNew);
    form.LabeledEdit1->setText(QStringLiteral("坏"));
    click(form.ToolBtnSave);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("新增失败！\n不允许的名称"));
    // The refused entry stays in edit mode with its text, and Save remains enabled for a second
    // try.
    QVERIFY(form.card()->isEditing() && form.ToolBtnSave->isEnabled());
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("坏"));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_DIC_M where N_KEY_FK = '30'")), 0);
    // Mended, the same entry saves: no transaction was left open.
    form.LabeledEdit1->setText(QStringLiteral("好"));
    click(form.ToolBtnSave);
    QCOMPARE(dictionaryEntries(QStringLiteral("30")), QStringList { QStringLiteral("好") });
}

// "上移" and "下移" give entries their places; the list boxes of the other forms
// follow them, and an entry added later comes last.
void TestDictionary::reorder()
{
    TFrmCustome_set form;
    form.show();
    choose(form, DictionaryKey::Level);
    for (const char* name : { "甲", "乙", "丙" }) {
        click(form.ToolBtnNew);
        form.LabeledEdit1->setText(QString::fromUtf8(name));
        click(form.ToolBtnSave);
    }
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("N_DIC_INFO")), QStringList({ "甲", "乙", "丙" }));
    // After a save the saved entry is current, and as the last one it cannot move down.
    QVERIFY(!form.ToolBtnDown->isEnabled()); // the saved entry is the last
    // The first Up swaps 丙 and 乙, and the second takes 丙 to the top, where Up is disabled. Each
    // move writes one 修改 log row, two in all.
    click(form.ToolBtnUp);
    QCOMPARE(column(form.DBGridEh1, QStringLiteral("N_DIC_INFO")), QStringList({ "甲", "丙", "乙" }));
    QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("丙")); // the moved entry stays shown
    click(form.ToolBtnUp);
    QVERIFY(!form.ToolBtnUp->isEnabled());
    QCOMPARE(dictionaryEntries(DictionaryKey::Level), QStringList({ "丙", "甲", "乙" }));
    QCOMPARE(logCount(QStringLiteral("调整顺序基础维护设置：丙"), QStringLiteral("修改")), 2);

    // An entry added after the moves comes after all ordered ones.
    click(form.ToolBtnNew);
    form.LabeledEdit1->setText(QStringLiteral("丁"));
    click(form.ToolBtnSave);
    QCOMPARE(dictionaryEntries(DictionaryKey::Level), QStringList({ "丙", "甲", "乙", "丁" }));
}

void TestDictionary::deliveredKindsAndListBoxes()
{
    // A fresh database already holds the two customer kinds. An unknown category gives an empty
    // list, not an error.
    QCOMPARE(dictionaryEntries(DictionaryKey::CustomerKind),
        (QStringList { QStringLiteral("集团客户"), QStringLiteral("个人客户") }));
    QVERIFY(dictionaryEntries(QStringLiteral("no such category")).isEmpty());

    // An editable box gets the list and keeps the text shown in it.
    QComboBox box;
    // An editable box keeps its typed text 自填 while getting the two kinds as items.
    box.setEditable(true);
    box.setEditText(QStringLiteral("自填"));
    fillDictionaryBox(&box, DictionaryKey::CustomerKind);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(1), QStringLiteral("个人客户"));
    QCOMPARE(box.currentText(), QStringLiteral("自填"));

    // The form does not offer the kinds.
    TFrmCustome_set form;
    // The seven categories of addRenameDelete_data each have a radio button, and none is named
    // RadioGroup1_15.
    QVERIFY(!form.RadioGroup1->findChild<QRadioButton*>(QStringLiteral("RadioGroup1_15")));
    QCOMPARE(form.RadioGroup1->findChildren<QRadioButton*>().size(), 7);

    // A list that cannot be read is reported, and the box keeps what it had.
    QVERIFY(m_db->run(QStringLiteral("alter table T_DIC_M rename to T_DIC_M_GONE")));
    QVERIFY_THROWS_EXCEPTION(DataError, fillDictionaryBox(&box, DictionaryKey::Level));
    QCOMPARE(box.count(), 2);
}

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
