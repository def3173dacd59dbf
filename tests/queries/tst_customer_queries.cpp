// The customer query (客户信息查询) and the contact query (客户联系查询) on a
// real server: each condition alone and combined, a quote in a condition, the
// export read back from the .xlsx, the detail of a linked record, and the
// register opened on the row's customer.
#include "client/customers/CustomerXinXi.h"
#include "client/queries/CustomerRelationQry.h"
#include "client/queries/CustomerXinXiQry.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"
#include "tests/support/XlsxSheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace qxd;

namespace {

// Collects the text of one field for each record, in the data set's own order. Pass sorted=true
// when only membership matters. Pass false when the order is asserted, as the contact query does
// with its descending N_ID lists.
QStringList column(ClientDataSet* rows, const char* field, bool sorted)
{
    QStringList values;
    const int index = rows->columnIndex(QLatin1String(field));
    for (int row = 0; row < rows->RecordCount(); ++row)
        values << valueText(rows->value(row, index));
    // Sorting makes the comparison ignore the server's row order, so the expected customer keys
    // are written in plain ascending order.
    if (sorted)
        values.sort();
    return values;
}

// The grid as it shows: the visible titles, then every row's visible cells.
QList<QStringList> shownGrid(DataGrid* grid)
{
    // Starts with one empty list that becomes the title row. So for six records the result holds
    // seven lists: the titles, then data row r at index r+1.
    QList<QStringList> rows { {} };
    const QList<GridColumn> columns = grid->columns();
    for (const GridColumn& c : columns)
        if (c.visible)
            rows[0] << c.title;
    // The loop walks every column, hidden ones included, so cellText receives the grid's real
    // column index while only visible cells are appended. This keeps each data row aligned with
    // the title row.
    for (int row = 0; row < grid->dataSet()->RecordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].visible)
                cells << grid->cellText(row, c);
        rows << cells;
    }
    return rows;
}

// A worksheet row padded to the grid's width (trailing empty cells are not written).
QList<QStringList> padded(QList<QStringList> sheet, int width)
{
    // Only pads short rows up to width; a row longer than width is left as it is, so a surplus
    // cell still fails the comparison.
    for (QStringList& row : sheet)
        while (row.size() < width)
            row << QString();
    return sheet;
}

} // namespace

// Drives the two query forms against one shared database session. initTestCase seeds the data
// once, and every test slot reads that same data. Tests run in declaration order, so a row one
// test adds must be removed before a later test counts rows.
class TestCustomerQueries : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and kept for the whole run, so every slot queries the same
    // logged-in session.
    std::unique_ptr<ClientFixture> m_client;
    // Holds the exported workbooks. QTemporaryDir deletes the folder and its files when the test
    // object is destroyed.
    QTemporaryDir m_folder;

    // On failure the SQL itself is printed. QVERIFY2 returns only from this helper, so the calling
    // seed step goes on with its next statement.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    // Each of the ten values becomes a quoted literal, or SQL null when empty, and they are joined
    // in column order. The full name is built in SQL as the short name followed by 全称; for
    // example, 乙公司 becomes 乙公司全称, which the seeded quote row names. A customer with an empty code
    // gets a null N_KH_ID.
    void customer(
        const QStringList& v) // key, code, kind, short name, state, level, industry, nature, scale, date
    {
        QStringList quoted;
        for (const QString& value : v)
            quoted << (value.isEmpty() ? QStringLiteral("null") : sqlQuote(value));
        run(QStringLiteral(
            "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_STATE, N_KH_JB, N_HYZZ, "
            "N_XINGZ, N_GUEIM, D_R_DATE, N_KH_NAME, N_TEL) values(%1, %2 || '全称', '010-1234')")
                .arg(quoted.join(u','), quoted[3]));
    }
    // The first arg fills %1 with the unquoted id. The seven-argument arg then fills %2 to %8 in
    // order, so the entered date lands in both D_T_DATE and D_R_DATE. Our person goes to
    // N_PER_ID_FK, theirs to N_KH_ID_FK, and an empty link becomes null in N_XQ.
    void contact(int id, const QString& customer, const QString& type, const QString& ours,
        const QString& theirs, const QString& link, const QString& entered)
    {
        run(QStringLiteral(
            "insert into T_KH_TOCH(N_ID, N_KH_ID, D_T_DATE, N_TYPE, N_PER_ID_FK, N_KH_ID_FK, N_TITLE, "
            "N_XQ, D_R_DATE, N_REG_NAME) values(%1, %2, %3, %4, %5, %6, %7, %8, %3, 'admin')")
                .arg(id)
                .arg(sqlQuote(customer), sqlQuote(entered), sqlQuote(type), sqlQuote(ours), sqlQuote(theirs),
                    sqlQuote(QStringLiteral("主题%1").arg(id)),
                    link.isEmpty() ? QStringLiteral("null") : sqlQuote(link)));
    }

private Q_SLOTS:
    // Runs once before every test slot; a failed QVERIFY here makes QtTest skip all the tests.
    void initTestCase()
    {
        // Redirects QStandardPaths' writable locations to test locations, so settings the forms
        // store do not land in the real user's folders.
        QStandardPaths::setTestModeEnabled(true);
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // key, code, kind, short name, state, level, industry, nature, scale, registered
        customer({ "K1", "KH01", "集团客户", "甲公司", "正常", "A", "IT", "国企", "少于50人", "2008-12-01" });
        // The 18:00 time checks that a "to" date of 2008-12-31 takes in the whole last day. The
        // export must show this date without its time.
        customer({ "K2", "KH02", "个人客户", "O'Brien", "流失", "B", "制造", "私企", "50-150人",
            "2008-12-31 18:00:00" });
        customer(
            { "K3", "KH10", "集团客户", "乙公司", "正常", "B", "IT", "私企", "500人以上", "2009-01-01" });
        // KH011 contains 01, and 2008-11-30 falls one day before the December range.
        customer({ "K4", "KH011", "集团客户", "丙商店", "正常", "A", "零售", "国企", "", "2008-11-30" });
        // With a null code, K5 never appears in the customer query, and its contact never appears
        // in the contact query.
        customer({ "K5", "", "集团客户", "无编码", "正常", "A", "IT", "国企", "", "2008-12-05" });
        // An agent: it is listed by the customer query, but "单据" opens no register for it.
        customer({ "K6", "KH99", "代理商", "丁代理", "正常", "C", "", "", "", "2008-12-06" });

        run(QStringLiteral(
            "insert into T_KH_STATE(N_ID, N_KH_ID_FK, N_FK_NAME, N_TYPE) values('FK001', 'K2', "
            "'质量问题', '电话')"));
        // The quote refers to the customer by code (KH10), not by key. Contact 3 links to it
        // through N_XQ.
        run(QStringLiteral("insert into T_KH_PRO_PRICE(N_PJ_ID, N_KH_ID_FK, N_KH_NAME, N_PRO_NAME, F_PRO_DJ) "
                           "values('BJ001', 'KH10', '乙公司全称', '年度服务', 1200)"));
        // Dates are mixed with ids so that order and date ranges can be told apart. Contact 7
        // (2009-01-05) has a higher id than contact 8 (2009-01-03), and the expected lists put 8
        // first.
        contact(1, "K1", "业务联系", "张三", "王经理", "", "2008-12-01");
        contact(2, "K2", "服务反馈", "李四", "O'Neil", "FK001", "2008-12-15");
        contact(3, "K3", "客户报价", "张三", "赵总", "BJ001", "2008-12-31 09:00:00");
        contact(4, "K1", "上门拜访", "王五", "王经理", "", "2009-01-02");
        contact(5, "K5", "业务联系", "张三", "钱总", "", "2008-12-02"); // customer without a code
        // KX has no T_KH_INFO row, so this contact is dropped from every contact query result.
        contact(6, "KX", "业务联系", "张三", "孙总", "", "2008-12-03"); // customer deleted
        contact(7, "K3", "服务反馈", "李四", "赵总", "", "2009-01-05"); // no link yet
        contact(8, "K1", "客户回访", "王五", "王经理", "", "2009-01-03");
    }

    // Clearing before each test makes Dialogs::shown() hold only the dialogs this test raised.
    void init() { Dialogs::clearShown(); }

    void customerConditions_data()
    {
        QTest::addColumn<QStringList>(
            "conditions"); // from, to, type, state, level, industry, nature, scale, code, name
        QTest::addColumn<QStringList>("keys");
        // Pads every row to ten conditions, so a short list means all the conditions after it are
        // empty.
        const auto row = [](const char* name, QStringList c, QStringList keys) {
            while (c.size() < 10)
                c << QString();
            QTest::newRow(name) << c << keys;
        };
        // No conditions still leaves out K5, whose code is null.
        row("none: every customer with a code", {}, { "K1", "K2", "K3", "K4", "K6" });
        // Both ends are inclusive. K1 (12-01), K2 (12-31 18:00) and K6 (12-06) match; K4 (11-30)
        // and K3 (2009-01-01) fall outside.
        row("December 2008, both ends", { "2008-12-01", "2008-12-31" }, { "K1", "K2", "K6" });
        row("from only", { "2008-12-31" }, { "K2", "K3" });
        row("to only", { "", "2008-11-30" }, { "K4" });
        // An inverted range gives an empty result rather than an error dialog.
        row("from after to", { "2009-01-01", "2008-12-01" }, {});
        row("type", { "", "", "个人客户" }, { "K2" });
        row("state", { "", "", "", "流失" }, { "K2" });
        row("level", { "", "", "", "", "A" }, { "K1", "K4" });
        row("industry", { "", "", "", "", "", "IT" }, { "K1", "K3" });
        row("nature", { "", "", "", "", "", "", "私企" }, { "K2", "K3" });
        row("scale", { "", "", "", "", "", "", "", "500人以上" }, { "K3" });
        // A substring match: KH01 and KH011 contain 01, while KH10 contains 10 and does not match.
        row("code contains 01", { "", "", "", "", "", "", "", "", "01" }, { "K1", "K4" });
        row("short name contains", { "", "", "", "", "", "", "", "", "", "公司" }, { "K1", "K3" });
        // Every condition narrows to K3: registered after 12-01, 集团客户, 正常, B, IT, 私企, 500人以上, a
        // code containing 1, and a name containing 乙.
        row("combined", { "2008-12-01", "", "集团客户", "正常", "B", "IT", "私企", "500人以上", "1", "乙" },
            { "K3" });
        row("a quote in the name", { "", "", "", "", "", "", "", "", "", "O'Brien" }, { "K2" });
        row("a lone quote", { "", "", "", "", "", "", "", "", "", "'" }, { "K2" });
        // The whole text is taken as one literal, so it matches no code instead of turning the
        // condition true.
        row("a quote cannot widen the query", { "", "", "", "", "", "", "", "", "x' or '1'='1", "" }, {});
        // The leading space is kept, and no short name contains it.
        row("untrimmed text", { "", "", "", "", "", "", "", "", "", " 公司" }, {});
    }

    void customerConditions()
    {
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, keys);
        TfrmCustomerXinXiQry form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("客户信息查询"));
        // The dictionary lists are offered, none chosen.
        QVERIFY(form.ComboBoxType->findText(QStringLiteral("集团客户")) >= 0);
        // Each combo is filled from its dictionary, but the form opens with nothing chosen.
        QCOMPARE(form.ComboBoxType->currentText(), QString());
        // Clearing first blanks the dates, which the form otherwise sets to the current month.
        form.ToolBtnClear->click();
        QVERIFY(form.DBDateTimeEditEh1->isBlank() && form.DBDateTimeEditEh2->isBlank());
        // An empty string leaves the date edit blank, so that end of the range stays open.
        if (!conditions[0].isEmpty())
            form.DBDateTimeEditEh1->setDateValue(QDate::fromString(conditions[0], Qt::ISODate));
        if (!conditions[1].isEmpty())
            form.DBDateTimeEditEh2->setDateValue(QDate::fromString(conditions[1], Qt::ISODate));
        // The boxes follow the order of conditions two to seven in the data rows.
        const QList<QComboBox*> boxes { form.ComboBoxType, form.ComboBoxState, form.ComboBoxLevel,
            form.ComboBoxHYXingZhi, form.ComboBoxQYXingZhi, form.ComboBoxGuiMo };
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setEditText(conditions[2 + i]);
        form.LabeledEditBH->setText(conditions[8]);
        form.LabeledEditJIANC->setText(conditions[9]);
        form.ToolBtnQry->click();
        // An error dialog during the query fails the row, and its text is printed.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(column(form.ADOQryTotal, "N_ID", true), keys);

        // "清空条件" empties every condition; the list stays until "查询".
        form.ToolBtnClear->click();
        for (QComboBox* box : boxes)
            QCOMPARE(box->currentText(), QString());
        QVERIFY(form.LabeledEditBH->text().isEmpty() && form.LabeledEditJIANC->text().isEmpty());
        // Clearing resets only the inputs: the rows from the last query stay until "查询" runs
        // again.
        QCOMPARE(column(form.ADOQryTotal, "N_ID", true), keys);
    }

    // The form opens on this month's registrations (the template's period).
    void opensOnThisMonth()
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Every seeded customer is registered in 2008 or 2009, so K7, registered today, is the
        // only row in the current month.
        run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, D_R_DATE) "
                           "values('K7', 'KH07', '集团客户', '今天', %1)")
                .arg(sqlQuote(today)));
        // No "查询" click is made: the constructor's own query must already return K7.
        TfrmCustomerXinXiQry form;
        QCOMPARE(column(form.ADOQryTotal, "N_ID", true), QStringList { "K7" });
        // K7 is removed so that customerExport, which runs next, still counts five customers.
        run(QStringLiteral("delete from T_KH_INFO where N_ID = 'K7'"));
    }

    // "导到Excel": the workbook holds what the grid shows, titles first.
    void customerExport()
    {
        TfrmCustomerXinXiQry form;
        form.show();
        form.ToolBtnClear->click();
        form.ToolBtnQry->click();
        // Five customers: all six seeded ones except K5, which has no code.
        QCOMPARE(form.ADOQryTotal->RecordCount(), 5);
        const QList<QStringList> grid = shownGrid(form.DBGridTotal);
        QCOMPARE(grid[0].size(), 29);
        QCOMPARE(grid[0].first(), QStringLiteral("客户编码"));
        QCOMPARE(grid[0].last(), QStringLiteral("制单日期"));
        const QString path = m_folder.filePath(QStringLiteral("客户信息.xlsx"));
        // In test mode the next save-file dialog returns this path without user input.
        Dialogs::setNextFileName(path);
        form.ToolBtnExcel->click();
        QCOMPARE(Dialogs::shown().first().kind, QStringLiteral("save-file"));
        // The last dialog's text carries the written file as a URL; converted to a local path, it
        // must equal the chosen one.
        QCOMPARE(QUrl(Dialogs::lastShown().text).toLocalFile(), path);
        // The sheet is read back and padded to the 29 columns before the cell-by-cell comparison
        // with the grid.
        const QList<QStringList> sheet = padded(test::readSheet(path), grid[0].size());
        QCOMPARE(sheet, grid);
        QVERIFY(sheet.contains(grid.value(2))); // O'Brien's row, its date without the time
        // The worksheet name is checked in the workbook part of the .xlsx archive.
        QVERIFY(test::zipMember(path, "xl/workbook.xml").contains("name=\"客户信息\""));
        screenshot(&form, QStringLiteral("customer-query"));
    }

    // "单据" and a double-click open the register of the row's kind on it;
    // afterwards the list shows the stored values, on the same customer.
    void customerBillOpensRegister()
    {
        TfrmCustomerXinXiQry form;
        form.show();
        form.ToolBtnClear->click();
        form.ToolBtnQry->click();
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("K2")));
        QString shown;
        bool individual = false;
        // The handler must be registered before the click, because the register is shown modally
        // and its exec blocks until the handler closes it.
        whenModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* reg) {
            shown = reg->customerKey();
            individual = reg->kind() == CustomerKind::Individual;
            // Changed meanwhile (as the register's own save would).
            m_client->run(
                QStringLiteral("1"), QStringLiteral("update T_KH_INFO set N_TEL = '999' where N_ID = 'K2'"));
            reg->ToolBtnClose->click();
        });
        form.ToolBtnBill->click();
        QCOMPARE(shown, QStringLiteral("K2"));
        // K2 is a 个人客户, so the register opens in its individual kind.
        QVERIFY(individual);
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("K2"));
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_TEL")).AsString(), QStringLiteral("999"));

        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("K3")));
        shown.clear();
        whenModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* reg) {
            shown = reg->customerKey();
            individual = reg->kind() == CustomerKind::Individual;
            reg->ToolBtnClose->click();
        });
        doubleClickRow(form.DBGridTotal, form.ADOQryTotal->currentRow());
        // QTRY_COMPARE keeps processing events, because the register opened by a double-click may
        // appear only after the event loop runs.
        QTRY_COMPARE(shown, QStringLiteral("K3"));
        QVERIFY(!individual);
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("K3"));

        // A customer of another kind opens nothing.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("K6")));
        form.ToolBtnBill->click();
        // The only modal widget allowed is the query form itself, so a K6 click must not leave a
        // register open.
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &form);
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("K6"));
    }

    // The expected ids run in descending N_ID order and are compared unsorted. Contacts 5
    // (customer without a code) and 6 (deleted customer) never appear.
    void contactConditions_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<int>("type"); // 0 全部 … 5 其他
        QTest::addColumn<QStringList>("records"); // newest first
        QTest::newRow("all") << "全部"
                             << ""
                             << ""
                             << ""
                             << ""
                             << "" << 0 << QStringList { "8", "7", "4", "3", "2", "1" };
        // A limit above the six matching records returns all of them.
        QTest::newRow("20") << "20"
                            << ""
                            << ""
                            << ""
                            << ""
                            << "" << 0 << QStringList { "8", "7", "4", "3", "2", "1" };
        // A limit of two keeps the first two in list order, 8 and 7.
        QTest::newRow("2 newest") << "2"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 0 << QStringList { "8", "7" };
        // A count that is not a number is taken as no limit.
        QTest::newRow("not a number: all") << "abc"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "" << 0 << QStringList { "8", "7", "4", "3", "2", "1" };
        // Contacts 1 (12-01), 2 (12-15) and 3 (12-31 09:00) fall in December. Contacts 5 and 6 are
        // in December as well but are still left out.
        QTest::newRow("December") << "全部"
                                  << "2008-12-01"
                                  << "2008-12-31"
                                  << ""
                                  << ""
                                  << "" << 0 << QStringList { "3", "2", "1" };
        // 公司 matches 甲公司 (contacts 1, 4 and 8) and 乙公司 (contacts 3 and 7), not O'Brien.
        QTest::newRow("customer") << "全部"
                                  << ""
                                  << ""
                                  << "公司"
                                  << ""
                                  << "" << 0 << QStringList { "8", "7", "4", "3", "1" };
        // Contacts 5 and 6 are also 张三's, but their customers keep them out.
        QTest::newRow("ours") << "全部"
                              << ""
                              << ""
                              << ""
                              << "张三"
                              << "" << 0 << QStringList { "3", "1" };
        QTest::newRow("theirs with a quote") << "全部"
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "O'Neil" << 0 << QStringList { "2" };
        QTest::newRow("业务联系") << "全部"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 1 << QStringList { "1" };
        QTest::newRow("服务反馈") << "全部"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 2 << QStringList { "7", "2" };
        QTest::newRow("客户回访") << "全部"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 3 << QStringList { "8" };
        QTest::newRow("客户报价") << "全部"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 4 << QStringList { "3" };
        // Contact 4, 上门拜访, belongs to none of the four named types, so it falls under 其他.
        QTest::newRow("其他") << "全部"
                              << ""
                              << ""
                              << ""
                              << ""
                              << "" << 5 << QStringList { "4" };
        // A count of 1 together with every filter still finds contact 3.
        QTest::newRow("combined") << "1"
                                  << "2008-12-01"
                                  << ""
                                  << "公司"
                                  << "张三"
                                  << "赵总" << 4 << QStringList { "3" };
        QTest::newRow("quote cannot widen") << "全部"
                                            << ""
                                            << ""
                                            << "x' or '1'='1"
                                            << ""
                                            << "" << 0 << QStringList {};
    }

    void contactConditions()
    {
        QFETCH(QString, count);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, customer);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(int, type);
        QFETCH(QStringList, records);
        TfrmCustomerRelationQry form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("客户联系查询"));
        // The record count starts at 20.
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("20"));
        form.ToolBtnClear->click();
        if (!from.isEmpty())
            form.DBDateTimeEditEh1->setDateValue(QDate::fromString(from, Qt::ISODate));
        if (!to.isEmpty())
            form.DBDateTimeEditEh2->setDateValue(QDate::fromString(to, Qt::ISODate));
        form.ComboBox1->setEditText(count);
        form.LabeledEditJIANC->setText(customer);
        form.LabeledEdit1->setText(ours);
        form.LabeledEdit2->setText(theirs);
        form.ToolBtnQry->click();
        if (type != 0) // a click on the type queries at once
            form.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_%1").arg(type))->click();
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(column(form.ADOQryTotal, "N_ID", false), records);
    }

    // The detail below the list follows the current record's type and link.
    void contactDetail()
    {
        TfrmCustomerRelationQry form;
        form.show();
        form.ToolBtnClear->click();
        form.ComboBox1->setEditText(QStringLiteral("全部"));
        form.ToolBtnQry->click();
        // Contact 2 is 服务反馈 with link FK001, so the feedback grid shows and ClientDataSet1 holds
        // that feedback record.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), 2));
        QVERIFY(form.Panel2->isVisible() && form.DBGridEhFanKui->isVisible()
            && !form.DBGridEhBaoJia->isVisible());
        QCOMPARE(column(form.ClientDataSet1, "N_ID", false), QStringList { "FK001" });
        QCOMPARE(form.DBGridEhFanKui->cellText(0, form.DBGridEhFanKui->columnOf(QStringLiteral("N_FK_NAME"))),
            QStringLiteral("质量问题"));
        screenshot(&form, QStringLiteral("contact-query-feedback"));

        // Contact 3 is 客户报价 with link BJ001, so the grids swap and the linked quote is loaded.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), 3));
        QVERIFY(form.Panel2->isVisible() && form.DBGridEhBaoJia->isVisible()
            && !form.DBGridEhFanKui->isVisible());
        QCOMPARE(column(form.ClientDataSet1, "N_PJ_ID", false), QStringList { "BJ001" });
        screenshot(&form, QStringLiteral("contact-query-quote"));

        // A feedback contact with no link still shows the feedback grid, now with no rows.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), 7)); // feedback without a link
        QVERIFY(form.DBGridEhFanKui->isVisible());
        QCOMPARE(form.ClientDataSet1->RecordCount(), 0);

        // 业务联系 has no detail, so the whole lower panel hides.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), 1));
        QVERIFY(!form.Panel2->isVisible());
    }

    void contactExportAndBill()
    {
        TfrmCustomerRelationQry form;
        form.show();
        // An empty result exports nothing and asks nothing.
        form.ToolBtnClear->click();
        form.LabeledEditJIANC->setText(QStringLiteral("没有这个客户"));
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryTotal->RecordCount(), 0);
        // With no rows the export must not even open the save-file dialog.
        form.ToolBtnExcel->click();
        QVERIFY(Dialogs::shown().isEmpty());

        form.LabeledEditJIANC->clear();
        form.ToolBtnQry->click();
        const QList<QStringList> grid = shownGrid(form.DBGridTotal);
        // Seven lists: the title row and the six contacts that have a coded customer.
        QCOMPARE(grid.size(), 7);
        const QString path = m_folder.filePath(QStringLiteral("联系.xlsx"));
        Dialogs::setNextFileName(path);
        form.ToolBtnExcel->click();
        QCOMPARE(padded(test::readSheet(path), grid[0].size()), grid);
        QVERIFY(test::zipMember(path, "xl/workbook.xml").contains("name=\"客户联系查询\""));

        // The register of the record's customer, by its key.
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), 2));
        QString shown;
        whenModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* reg) {
            shown = reg->customerKey();
            reg->ToolBtnClose->click();
        });
        // Contact 2 belongs to K2, so the register opens on that key. After it closes, the list
        // must still stand on record 2.
        doubleClickRow(form.DBGridTotal, form.ADOQryTotal->currentRow());
        QTRY_COMPARE(shown, QStringLiteral("K2"));
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("2"));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot of
// TestCustomerQueries in declaration order.
QTEST_MAIN(TestCustomerQueries)
#include "tst_customer_queries.moc"
