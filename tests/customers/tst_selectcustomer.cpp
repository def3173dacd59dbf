// The customer picker against a real server: the search finds customers by
// code, names, contact and the pinyin of the names; pick<> hands back the
// chosen row, or nothing when the picker is closed.
#include "tests/org/OrgFixture.h"

#include "client/customers/CustomerSearch.h"
#include "client/customers/SelectCustomer.h"

#include "common/grid/DataGrid.h"
#include "common/kit/Picker.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Reads the N_KH_ID column of every row now in the grid's model, top to bottom, so a test can
// compare the listed customer codes with an expected list; an empty grid gives an empty list.
QStringList codes(DataGrid* grid)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts.append(grid->cellText(row, grid->columnOf(QStringLiteral("N_KH_ID"))));
    return texts;
}

// Does what a user does: types into the search box, then clicks the query button. Callers read the
// grid straight after, so the grid must be refilled by the time the click returns.
void searchFor(TFrmSelectCustomer* picker, const QString& typed)
{
    picker->LabeledEditJIANC->setText(typed);
    QTest::mouseClick(picker->ToolButtonChaXun, Qt::LeftButton);
}

} // namespace

class TestSelectCustomer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void search_data();
    void search();
    void pickReturnsTheChosenRow();
    void doubleClickChoosesToo();
    void closeOrEmptyResultGivesNothing();

private:
    void addCustomer(const QString& id, const QString& code, const QString& shortName,
        const QString& fullName, const QString& kind, const QString& contact = {});
    // Made anew in init() and dropped in cleanup(), so every test starts from the same four
    // customer rows and none sees another test's changes.
    std::unique_ptr<OrgFixture> m_db;
};

void TestSelectCustomer::init()
{
    m_db = std::make_unique<OrgFixture>();
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
    // The three coded customers cover a Chinese name with pinyin and a contact, a name with an
    // apostrophe, and a name with a percent sign, which the search rows below rely on.
    addCustomer("KH00000001", "C001", "北科", "北京科技有限公司", "集团客户", "张三");
    addCustomer("KH00000002", "C002", "O'Brien", "O'Brien 贸易", "个人客户");
    addCustomer("KH00000003", "C003", "上海100%", "上海百分百", "集团客户");
    // This row has no N_KH_ID. The blank-search row expects only C001 to C003, so a customer
    // without a code stays out of the picker's list.
    QVERIFY(
        m_db->run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_S_NAME) values('KH00000004', '无编码')")));
}

void TestSelectCustomer::cleanup()
{
    m_db.reset();
}

void TestSelectCustomer::addCustomer(const QString& id, const QString& code, const QString& shortName,
    const QString& fullName, const QString& kind, const QString& contact)
{
    // Each value goes through sqlQuote before it enters the statement text. The O'Brien row
    // depends on this to store its apostrophe as data.
    QVERIFY(
        m_db->run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_KY_TYPE, "
                                 "N_LIANXIREN) values(%1, %2, %3, %4, %5, %6)")
                      .arg(sqlQuote(id), sqlQuote(code), sqlQuote(shortName), sqlQuote(fullName),
                          sqlQuote(kind), sqlQuote(contact))));
}

void TestSelectCustomer::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Two blanks count as nothing typed. The result is every customer with a code; KH00000004 is
    // left out.
    QTest::newRow("nothing: all with a code") << "  " << QStringList { "C001", "C002", "C003" };
    // Lower-case "c002" finds C002, so the code match ignores case.
    QTest::newRow("code") << "c002" << QStringList { "C002" };
    QTest::newRow("short name") << "北科" << QStringList { "C001" };
    QTest::newRow("part of the full name") << "科技有限" << QStringList { "C001" };
    QTest::newRow("contact") << "张三" << QStringList { "C001" };
    // "bjkj" is the initials of the short name's pinyin. The next two rows show that full pinyin
    // also matches, and that blanks and case in the typed text are ignored.
    QTest::newRow("pinyin initials") << "bjkj" << QStringList { "C001" };
    QTest::newRow("full pinyin") << "beijing" << QStringList { "C001" };
    QTest::newRow("pinyin with blanks, upper case") << "Bei Jing" << QStringList { "C001" };
    QTest::newRow("quote") << "o'brien" << QStringList { "C002" };
    // If this text were pasted unquoted into a WHERE clause, the clause would be true for every
    // row. The expected empty list shows that the typed text is matched as plain data.
    QTest::newRow("quote that would end the literal") << "' or ''='" << QStringList {};
    // "%" and "_" are matched as themselves, not as wildcards. If "_" stood for any one character,
    // "1_0" would match "上海100%".
    QTest::newRow("percent is a character") << "100%" << QStringList { "C003" };
    QTest::newRow("underscore is a character") << "1_0" << QStringList {};
    QTest::newRow("no match") << "广州" << QStringList {};
}

void TestSelectCustomer::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    TFrmSelectCustomer picker;
    // With no filter, the picker already lists all three coded customers as soon as it is built,
    // before any search.
    QCOMPARE(codes(picker.DBGridResult), (QStringList { "C001", "C002", "C003" }));
    searchFor(&picker, typed);
    QCOMPARE(codes(picker.DBGridResult), found);
    if (QByteArray(QTest::currentDataTag()) == "pinyin initials")
        screenshot(&picker, QStringLiteral("SelectCustomer_pinyin"));
    QVERIFY(Dialogs::shown().isEmpty()); // no statement failed
    // The table still holds four rows after every search, including the quote rows, so no search
    // changed any data.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_KH_INFO")), 4);
    // The grid shows the listed columns only.
    QCOMPARE(
        picker.DBGridResult->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("客户编码"));
    // N_PY_KEY is in the model, since columnOf finds it, but the user never sees it.
    QVERIFY(picker.DBGridResult->isColumnHidden(picker.DBGridResult->columnOf(QStringLiteral("N_PY_KEY"))));
    // "清空" empties the box only.
    QTest::mouseClick(picker.ToolButtonClear, Qt::LeftButton);
    QVERIFY(picker.LabeledEditJIANC->text().isEmpty());
    // Clearing the box does not search again: the grid keeps the result of the last query.
    QCOMPARE(codes(picker.DBGridResult), found);
}

void TestSelectCustomer::pickReturnsTheChosenRow()
{
    // The callback is registered before pick<> opens the picker, and it drives the picker while it
    // is open. Searching "bjkj" leaves C001 as the only row to select.
    whenModal<TFrmSelectCustomer>([](TFrmSelectCustomer* picker) {
        searchFor(picker, QStringLiteral("bjkj"));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        // If the select button did not close the picker, closing it here lets pick<> return, and
        // the checks below then fail instead of the test hanging.
        if (picker->isVisible())
            picker->close();
    });
    // pick<> gives an empty result or the chosen customer. Its fields come from the selected row:
    // key from N_ID, code from N_KH_ID, and so on.
    const auto customer = pick<TFrmSelectCustomer>(nullptr);
    QVERIFY(customer);
    QCOMPARE(customer->key, QStringLiteral("KH00000001"));
    QCOMPARE(customer->code, QStringLiteral("C001"));
    QCOMPARE(customer->shortName, QStringLiteral("北科"));
    QCOMPARE(customer->fullName, QStringLiteral("北京科技有限公司"));
    QCOMPARE(customer->kind, QStringLiteral("集团客户"));
    QVERIFY(!DialogConfirmed); // reset by pick<>
}

void TestSelectCustomer::doubleClickChoosesToo()
{
    // The filter handed in is searched at once.
    QStringList listed;
    whenModal<TFrmSelectCustomer>([&listed](TFrmSelectCustomer* picker) {
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        listed = codes(picker->DBGridResult);
        DataGrid* grid = picker->DBGridResult;
        // The centre of the first row's first cell. The single click first makes that row current,
        // and the double click then chooses it.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        if (picker->isVisible())
            picker->close(); // the test fails below instead of waiting here
    });
    // The second argument is the starting filter. Only C002 matches "O'Brien", as the list
    // captured inside the callback shows.
    const auto customer = pick<TFrmSelectCustomer>(nullptr, QStringLiteral("O'Brien"));
    QCOMPARE(listed, QStringList { "C002" });
    QVERIFY(customer);
    QCOMPARE(customer->key, QStringLiteral("KH00000002"));
    QCOMPARE(customer->kind, QStringLiteral("个人客户"));
}

void TestSelectCustomer::closeOrEmptyResultGivesNothing()
{
    bool stayedOpen = false;
    // Searching for a name nobody has leaves the grid empty. Clicking select then must neither
    // close the picker nor set DialogConfirmed; the exit button then closes it.
    whenModal<TFrmSelectCustomer>([&stayedOpen](TFrmSelectCustomer* picker) {
        searchFor(picker, QStringLiteral("没有这个客户"));
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        stayedOpen = picker->isVisible() && !DialogConfirmed;
        QTest::mouseClick(picker->ToolBtnExit, Qt::LeftButton);
    });
    QVERIFY(!pick<TFrmSelectCustomer>(nullptr));
    QVERIFY(stayedOpen);
    // The window's close box likewise.
    whenModal<TFrmSelectCustomer>([](TFrmSelectCustomer* picker) { picker->close(); });
    QVERIFY(!pick<TFrmSelectCustomer>(nullptr));
}

QTEST_MAIN(TestSelectCustomer)
#include "tst_selectcustomer.moc"
