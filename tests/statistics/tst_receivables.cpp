// The receivables list on a real server: ages and their buckets at the
// boundaries counted to the server's date, owed amounts summed to the cent
// (a sale owing nothing to the cent is not unpaid), the footer total, the
// export read back against the grid, the register opened on a row, and the
// main window's entry.
#include "client/app/ClientEntries.h"
#include "client/customers/CustomerXinXi.h"
#include "client/main/CustomerManagement.h"
#include "client/statistics/CustomerYingShou.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"
#include "tests/support/XlsxSheet.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

namespace {

// The cell of `field` in the row of customer `key`; empty when not listed.
QString cell(ClientDataSet* rows, const QString& key, const QString& field)
{
    const int keyColumn = rows->columnIndex(QStringLiteral("N_ID"));
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (valueText(rows->value(row, keyColumn)) == key)
            return valueText(rows->value(row, rows->columnIndex(field)));
    return {};
}

} // namespace

class TestReceivables : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;
    QDate m_today; // the server's date
    int m_sales = 0;

    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    void addCustomer(const QString& key, const QString& name)
    {
        run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_NAME, N_KH_S_NAME, N_KY_TYPE) "
                           "values(%1, %1, %2, %2, '集团客户')")
                .arg(sqlQuote(key), sqlQuote(name)));
    }
    // A sale `age` days before the server's date owing `owed` (an SQL expression).
    void addSale(const QString& customer, int age, const QString& owed)
    {
        run(QStringLiteral(
            "insert into T_KH_XS(N_ID, D_DATE_S, N_KH_ID_FK, N_QF_MONEY) values(%1, %2, %3, %4)")
                .arg(sqlQuote(QStringLiteral("CPXS9%1").arg(++m_sales, 7, 10, QLatin1Char('0'))),
                    sqlQuote(m_today.addDays(-age).toString(Qt::ISODate)), sqlQuote(customer), owed));
    }
    // Customers owing small and large amounts, a float residue, overpaid and
    // paid sales, and a sale of a customer no longer registered.
    void addMixedBook()
    {
        addCustomer(QStringLiteral("KH1"), QStringLiteral("甲公司"));
        addSale(QStringLiteral("KH1"), 10, QStringLiteral("0.1"));
        addSale(QStringLiteral("KH1"), 40, QStringLiteral("0.2"));
        addSale(QStringLiteral("KH1"), 200, QStringLiteral("0")); // paid: not the oldest unpaid
        addSale(QStringLiteral("KH1"), 300, QStringLiteral("0.3 - 0.1 - 0.2")); // 5.5e-17: paid
        addSale(QStringLiteral("KH1"), 500, QStringLiteral("-5")); // overpaid: owes nothing
        addCustomer(QStringLiteral("KH2"), QStringLiteral("乙公司"));
        addSale(QStringLiteral("KH2"), 20, QStringLiteral("0.3 - 0.1 - 0.2"));
        addSale(QStringLiteral("KH2"), 25, QStringLiteral("0.004")); // under a cent
        addCustomer(QStringLiteral("KH3"), QStringLiteral("丙公司"));
        addSale(QStringLiteral("KH3"), 95, QStringLiteral("1234567.89"));
        addSale(QStringLiteral("KH9"), 1, QStringLiteral("0.01"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        m_today = QDate::fromString(ServerDateText(QStringLiteral("Date")), Qt::ISODate);
        QVERIFY(m_today.isValid());
    }

    void init()
    {
        run(QStringLiteral("delete from T_KH_XS"));
        run(QStringLiteral("delete from T_KH_INFO"));
        Dialogs::clearShown();
    }

    void agedOnServerDate_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("today") << 0 << "0-30天";
        QTest::newRow("30") << 30 << "0-30天";
        QTest::newRow("31") << 31 << "31-60天";
        QTest::newRow("60") << 60 << "31-60天";
        QTest::newRow("61") << 61 << "61-90天";
        QTest::newRow("90") << 90 << "61-90天";
        QTest::newRow("91") << 91 << "90天以上";
    }

    // The oldest unpaid sale sets the age; a younger one beside it does not.
    void agedOnServerDate()
    {
        QFETCH(int, age);
        QFETCH(QString, bucket);
        addCustomer(QStringLiteral("KH1"), QStringLiteral("甲公司"));
        addSale(QStringLiteral("KH1"), age, QStringLiteral("10"));
        addSale(QStringLiteral("KH1"), 0, QStringLiteral("5"));
        TFrmCustomerYingShou form;
        QCOMPARE(form.windowTitle(), QStringLiteral("应收账款"));
        ClientDataSet* rows = form.ADOQryTotal;
        QCOMPARE(rows->RecordCount(), 1);
        QCOMPARE(cell(rows, QStringLiteral("KH1"), QStringLiteral("I_QF_DAYS")), QString::number(age));
        QCOMPARE(cell(rows, QStringLiteral("KH1"), QStringLiteral("N_QF_AGE")), bucket);
        QCOMPARE(cell(rows, QStringLiteral("KH1"), QStringLiteral("D_QF_OLDEST")),
            m_today.addDays(-age).toString(Qt::ISODate));
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Sums in cents; paid, overpaid and sub-cent sales are not unpaid; the footer total.
    void exactSumsAndFooter()
    {
        addMixedBook();
        TFrmCustomerYingShou form;
        form.show();
        ClientDataSet* rows = form.ADOQryTotal;
        QCOMPARE(rows->RecordCount(), 3);
        QCOMPARE(cell(rows, QStringLiteral("KH2"), QStringLiteral("N_KH_NAME")), QString()); // not listed
        const struct {
            const char* key;
            qint64 cents;
            const char* count;
            int age;
        } expected[] = { { "KH1", 30, "2", 40 }, { "KH3", 123456789, "1", 95 }, { "KH9", 1, "1", 1 } };
        for (const auto& row : expected) {
            const QString key = QLatin1String(row.key);
            const int total = rows->columnIndex(QStringLiteral("N_QF_TOTAL"));
            QVERIFY(rows->Locate(QStringLiteral("N_ID"), key));
            QCOMPARE(money::centsOf(rows->value(rows->currentRow(), total)), row.cents);
            // The sum itself is the two-decimal amount, no binary residue.
            QCOMPARE(rows->value(rows->currentRow(), total).toDouble() * 100, double(row.cents));
            QCOMPARE(cell(rows, key, QStringLiteral("I_QF_NUM")), QLatin1String(row.count));
            QCOMPARE(cell(rows, key, QStringLiteral("I_QF_DAYS")), QString::number(row.age));
        }
        QCOMPARE(cell(rows, QStringLiteral("KH1"), QStringLiteral("N_QF_AGE")), QStringLiteral("31-60天"));
        QCOMPARE(cell(rows, QStringLiteral("KH9"), QStringLiteral("N_KH_NAME")), QString()); // not registered

        DataGrid* grid = form.DBGridTotal;
        QCOMPARE(
            grid->footerText(grid->columnOf(QStringLiteral("N_QF_TOTAL"))), QStringLiteral("￥1,234,568.20"));
        QCOMPARE(grid->footerText(grid->columnOf(QStringLiteral("N_KH_NAME"))), QStringLiteral("3"));
        QCOMPARE(grid->footerText(grid->columnOf(QStringLiteral("I_QF_NUM"))), QStringLiteral("4"));
        screenshot(&form, QStringLiteral("receivables"));

        // The customer name narrows the list (a quote is only a character).
        form.LabeledEditKHMC->setText(QStringLiteral("丙"));
        click(form.ToolBtnQry);
        QCOMPARE(rows->RecordCount(), 1);
        QCOMPARE(
            grid->footerText(grid->columnOf(QStringLiteral("N_QF_TOTAL"))), QStringLiteral("￥1,234,567.89"));
        form.LabeledEditKHMC->setText(QStringLiteral("O'Brien"));
        click(form.ToolBtnQry);
        QCOMPARE(rows->RecordCount(), 0);
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // "导到Excel": the titles and every cell as the grid shows it (amounts as numbers).
    void exportMatchesGrid()
    {
        addMixedBook();
        TFrmCustomerYingShou form;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("应收账款.xlsx"));
        Dialogs::setNextFileName(path);
        click(form.ToolBtnExcel);
        const QList<QStringList> sheet = test::readSheet(path);
        DataGrid* grid = form.DBGridTotal;
        const QList<GridColumn> columns = grid->columns();
        QCOMPARE(sheet.size(), form.ADOQryTotal->RecordCount() + 1);
        for (int row = 0; row < sheet.size(); ++row) {
            int exported = 0;
            for (int c = 0; c < columns.size(); ++c) {
                if (!columns[c].visible)
                    continue;
                const QString written = sheet[row].value(exported++);
                if (row == 0)
                    QCOMPARE(written, columns[c].title);
                else if (columns[c].displayFormat == kMoneyFormat)
                    QCOMPARE(money::centsOf(written),
                        money::centsOf(grid->dataSet()->value(
                            row - 1, grid->dataSet()->columnIndex(columns[c].fieldName))));
                else
                    QCOMPARE(written, grid->cellText(row - 1, c));
            }
        }
    }

    // A double-click opens the customer's register by its key; the row stays current.
    void doubleClickOpensRegister()
    {
        addMixedBook();
        TFrmCustomerYingShou form;
        form.show();
        QVERIFY(form.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("KH3")));
        QString shown;
        whenModal<TFrmCustomerXinXi>([&shown](TFrmCustomerXinXi* reg) {
            shown = reg->customerKey();
            reg->ToolBtnClose->click();
        });
        doubleClickRow(form.DBGridTotal, form.ADOQryTotal->currentRow());
        QTRY_COMPARE(shown, QStringLiteral("KH3"));
        QCOMPARE(form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("KH3"));
    }

    // The main window lists it under 统计分析.
    void openedFromMainWindow()
    {
        TfrmCustomerManagement window(clientEntries());
        QAction* item = window.menuItem(QStringLiteral("NReceivables"));
        QVERIFY(item && window.shortcut(QStringLiteral("NReceivables")));
        QCOMPARE(item->text(), QStringLiteral("应收账款"));
        QCOMPARE(qobject_cast<QMenu*>(item->parent())->title(), QStringLiteral("统计分析"));
        QString opened;
        whenModal<TFrmCustomerYingShou>([&opened](TFrmCustomerYingShou* form) {
            opened = form->windowTitle();
            form->ToolBtnExit->click();
        });
        item->trigger();
        QCOMPARE(opened, QStringLiteral("应收账款"));
    }
};

QTEST_MAIN(TestReceivables)
#include "tst_receivables.moc"
