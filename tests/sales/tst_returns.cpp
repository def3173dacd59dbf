// Returns on a real server: the card's life cycle inherited from the kit (new,
// save, modify, delete, cancel, the failure paths) and what this card does on
// its own: the product picked in one step, the required product, its numbers,
// its print template and its place in the main window.
#include "client/app/ClientEntries.h"
#include "client/customers/SelectCustomer.h"
#include "client/main/CustomerManagement.h"
#include "client/sales/TuiHuoQK.h"
#include "client/sales/select_Product2.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

// Each test starts from an empty T_KH_RETURN and an empty dialog record, both reset in init. The
// catalogue and customer rows inserted in initTestCase stay for every test.
class TestReturns : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;

    QString value(const QString& sql) { return m_client->value(sql); }
    int count(const QString& sql) { return value(sql).toInt(); }
    // A failing statement is reported with its text. QVERIFY2 returns from this helper only, so
    // the calling test keeps running after the failure is recorded.
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    // The column text goes into the select as written, so it may be an expression joining columns
    // with '|'; only the key is quoted.
    QString stored(const QString& column, const QString& key)
    {
        return value(QStringLiteral("select %1 from T_KH_RETURN where N_ID = %2").arg(column, sqlQuote(key)));
    }
    // Counts LogFile rows with this remark and event under table 客户管理; an empty result set counts
    // as 0.
    int logCount(const QString& remark, const QString& event)
    {
        const RowSet rows = m_client->read(QStringLiteral("1"),
            QStringLiteral(
                "select count(*) from LogFile where Remark = %1 and Ting = %2 and Table_CZ = '客户管理'")
                .arg(sqlQuote(remark), sqlQuote(event)),
            QStringLiteral("DataSetProviderLogFile"));
        return rows.rows.isEmpty() ? 0 : valueText(rows.rows.first().first()).toInt();
    }
    // Rows added here carry return date 2024-03-01, entry date 2024-03-02 and registrant 李四, which
    // the status panels show in cancelKeepsStoredValues.
    void addReturn(const QString& key, const QString& product)
    {
        run(QStringLiteral("insert into T_KH_RETURN(N_ID, D_TH_DATE, N_PRO_ID, N_REG_NAME, D_DATE) "
                           "values(%1, '2024-03-01', %2, '李四', '2024-03-02')")
                .arg(sqlQuote(key), sqlQuote(product)));
    }
    // Adds one to what NextBillNo gives for T_KH_RETURN and pads it to eight digits, so 41 gives
    // TH00000042. Read it before 新增, since the card then takes that number.
    static QString nextNumber()
    {
        return QStringLiteral("TH%1").arg(
            NextBillNo(QStringLiteral("T_KH_RETURN"), 2).toLongLong() + 1, 8, 10, QLatin1Char('0'));
    }
    // Panel 0 holds 制单人 and panel 1 holds 制单日期, as the tests below check.
    static QString statusPanel(TFrmTuiHuoQK& card, int panel)
    {
        return card.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // QFile::copy does not overwrite, so the template must not already be in the client
        // folder's report directory.
        QDir(m_client->clientFolder()).mkpath(QStringLiteral("report"));
        QVERIFY(QFile::copy(QStringLiteral(QXD_SOURCE_DIR "/resources/report/TuiHuoQK.fr3"),
            m_client->clientFolder() + QStringLiteral("report/TuiHuoQK.fr3")));
        // Seeds one product category, one product FW1 with price, size, model and unit, and one
        // customer C-7 whose short name 甲 the customer picker searches for.
        run(QStringLiteral(
            "insert into JCGL_WZLBWH(WZLBCODE, WZLBMC, PARENTCODE) values('CPLB00000001', '设备', 'CPLB')"));
        run(QStringLiteral(
            "insert into JCGL_WZWH(WZCODE, WZMC, WZDJ, WZGG, WZXH, WZDW, LRYGCODE, WZLBCODE, ID) "
            "values('FW1', '净水器', 12.5, '大号', 'JS-2', '台', 'admin', 'CPLB00000001', 'FW1')"));
        run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KH_NAME, N_KH_S_NAME, N_KY_TYPE) "
                           "values('KH00000001', 'C-7', '甲公司', '甲', '集团客户')"));
    }

    void init()
    {
        run(QStringLiteral("delete from T_KH_RETURN"));
        Dialogs::clearShown();
    }

    // 新增: a number at once, the product required, pickers fill their boxes,
    // only a product is enough; browse locks the entry, edit unlocks it.
    void newReturnSaved()
    {
        TFrmTuiHuoQK card;
        card.show();
        QCOMPARE(card.windowTitle(), QStringLiteral("退货情况"));
        // The picker button and the entry fields are also locked before 新增.
        QVERIFY(!card.ToolBtnMod->isEnabled() && !card.ToolBtnPrint->isEnabled()); // nothing to show
        QVERIFY(
            !card.BitBtn3->isEnabled() && card.LabeledEditGG->isReadOnly() && card.MemoJieGuo->isReadOnly());

        // Read before 新增, this is exactly the number the new card shows.
        const QString number = nextNumber();
        click(card.ToolBtnNew);
        QCOMPARE(card.shownKey(), number);
        QVERIFY(
            card.BitBtn3->isEnabled() && !card.LabeledEditGG->isReadOnly() && !card.MemoJieGuo->isReadOnly());
        QCOMPARE(statusPanel(card, 0), QStringLiteral("制单人:admin"));
        // This is the server's date, reused below for the stored D_DATE.
        const QString today = ServerDateText(QStringLiteral("Date"));
        QCOMPARE(statusPanel(card, 1), QStringLiteral("制单日期:") + today);

        // A product made only of spaces counts as missing: the message appears, the card stays in
        // entry and no row is written.
        card.LabeledEditChanPin->setText(QStringLiteral("  "));
        click(card.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请选择产品！"));
        QVERIFY(card.card()->isEditing());
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN")), 0);

        // The product in one step; the quantity stays as typed.
        card.LabeledEditNUM->setText(QStringLiteral("3"));
        // Registered before the picker opens, this handler queries with no filter and selects the
        // first row, which the checks below show to be FW1.
        whenModal<TfrmSelect_Product2>([](TfrmSelect_Product2* picker) {
            QTest::mouseClick(picker->ToolBtnQry, Qt::LeftButton);
            QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        });
        click(card.BitBtn3);
        QCOMPARE(card.LabeledEditChanPin->text(), QStringLiteral("净水器"));
        QCOMPARE(card.LabeledEditDJ->text(), QStringLiteral("12.5"));
        QCOMPARE(card.LabeledEditGG->text(), QStringLiteral("大号"));
        QCOMPARE(card.LabeledEditXHAO->text(), QStringLiteral("JS-2"));
        QCOMPARE(card.LabeledEditDW->text(), QStringLiteral("台"));
        // The picker fills name, price, size, model and unit only, leaving the quantity as typed.
        QCOMPARE(card.LabeledEditNUM->text(), QStringLiteral("3"));
        // The customer's code and name from the customer picker.
        whenModal<TFrmSelectCustomer>([](TFrmSelectCustomer* picker) {
            // Searching by the short name 甲 finds the customer seeded as C-7, 甲公司.
            picker->LabeledEditJIANC->setText(QStringLiteral("甲"));
            QTest::mouseClick(picker->ToolButtonChaXun, Qt::LeftButton);
            QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        });
        click(card.BitBtn1);
        QCOMPARE(card.LabeledEditKHBM->text(), QStringLiteral("C-7"));
        QCOMPARE(card.LabeledEditKHMC->text(), QStringLiteral("甲公司"));

        card.MemoYuanY->setPlainText(QStringLiteral("O'Brien: 漏水"));
        // Index 1 of the combo is stored as 电话反馈.
        card.ComboBoxFangS->setCurrentIndex(1);
        card.DateTimePicker1->setDate(QDate(2024, 5, 6));
        click(card.ToolBtnSave);
        QVERIFY2(!card.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        // The product column stores the product name, not its code FW1.
        QCOMPARE(stored(QStringLiteral("N_PRO_ID || '|' || N_PRO_DJ || '|' || N_PRO_SL || '|' || N_KH_ID_FK"),
                     number),
            QStringLiteral("净水器|12.5|3|C-7"));
        QCOMPARE(stored(QStringLiteral("N_REASON"), number), QStringLiteral("O'Brien: 漏水"));
        QCOMPARE(stored(QStringLiteral("N_TYPE"), number), QStringLiteral("电话反馈"));
        QCOMPARE(stored(QStringLiteral("D_TH_DATE"), number), QStringLiteral("2024-05-06"));
        // The entry date is the server date, and the registrant becomes the logged-in admin with
        // id 1.
        QCOMPARE(stored(QStringLiteral("D_DATE || '|' || N_REG_ID_FK || '|' || N_REG_NAME"), number),
            today + QStringLiteral("|1|admin"));
        // The log remark joins 新增退货情况 with a full-width colon and the number.
        QCOMPARE(logCount(QStringLiteral("新增退货情况：") + number, QStringLiteral("新增")), 1);
        QCOMPARE(card.shownKey(), number);
        QVERIFY(card.LabeledEditGG->isReadOnly() && !card.BitBtn3->isEnabled());
        screenshot(&card, QStringLiteral("returns-card"));

        // Only a product: every other text column an empty string.
        click(card.ToolBtnNew);
        const QString second = card.shownKey();
        card.LabeledEditChanPin->setText(QStringLiteral("滤芯"));
        click(card.ToolBtnSave);
        // Fields left blank are stored as empty strings, not null; the row matches only because
        // each column equals ''.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN where N_ID = %1 and N_TYPE = '' and "
                                      "N_EMPL_ID_FK = '' and N_KH_ID_FK = '' and N_TH_NAME = '' and "
                                      "N_PRO_SL = '' and N_CONTECT = '' and N_RESULT = ''")
                           .arg(sqlQuote(second))),
            1);
    }

    // 取消 after 新增 leaves a gap; after 修改 the stored values come back.
    void cancelKeepsStoredValues()
    {
        addReturn(QStringLiteral("TH90000001"), QStringLiteral("水泵"));
        TFrmTuiHuoQK card;
        card.show();
        QCOMPARE(card.LabeledEditChanPin->text(), QStringLiteral("水泵"));
        QCOMPARE(statusPanel(card, 0), QStringLiteral("制单人:李四"));
        QCOMPARE(statusPanel(card, 1), QStringLiteral("制单日期:2024-03-02"));
        // Comparing strings works here because both numbers are TH plus eight padded digits. A
        // larger value after 取消 shows that the number taken by 新增 is not given back.
        const QString first = nextNumber();
        click(card.ToolBtnNew);
        click(card.ToolBtnCancel);
        QVERIFY(Dialogs::shown().isEmpty()); // 取消 does not ask
        QCOMPARE(card.shownKey(), QStringLiteral("TH90000001"));
        QVERIFY(nextNumber() > first);

        // Modifying and then cancelling brings back the stored product on screen, and the database
        // still holds 水泵.
        click(card.ToolBtnMod);
        card.LabeledEditChanPin->setText(QStringLiteral("改过"));
        click(card.ToolBtnCancel);
        QCOMPARE(card.LabeledEditChanPin->text(), QStringLiteral("水泵"));
        QCOMPARE(stored(QStringLiteral("N_PRO_ID"), QStringLiteral("TH90000001")), QStringLiteral("水泵"));
    }

    // 修改 and 删除 with their log rows; the row before the deleted one is shown.
    void modifyAndDelete()
    {
        addReturn(QStringLiteral("TH90000001"), QStringLiteral("水泵"));
        addReturn(QStringLiteral("TH90000002"), QStringLiteral("阀门"));
        TFrmTuiHuoQK card;
        card.show();
        click(card.ToolBtnLast);
        QCOMPARE(card.shownKey(), QStringLiteral("TH90000002"));
        click(card.ToolBtnMod);
        card.MemoJieGuo->setPlainText(QStringLiteral("已换新"));
        click(card.ToolBtnSave);
        // Saving a modification replaces the registrant 李四 with admin.
        QCOMPARE(stored(QStringLiteral("N_RESULT || '|' || N_REG_NAME"), QStringLiteral("TH90000002")),
            QStringLiteral("已换新|admin"));
        QCOMPARE(logCount(QStringLiteral("修改退货情况：TH90000002"), QStringLiteral("修改")), 1);
        QCOMPARE(card.shownKey(), QStringLiteral("TH90000002"));

        // Answering No to the confirmation deletes nothing, so both rows stay.
        Dialogs::setNextAnswer(QMessageBox::No);
        click(card.ToolBtnDel);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN")), 2);
        // The second 删除 sets no answer. The row goes, its log row is written, and the card moves
        // to TH90000001, the row before it.
        click(card.ToolBtnDel);
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN where N_ID = 'TH90000002'")), 0);
        QCOMPARE(logCount(QStringLiteral("删除退货情况：TH90000002"), QStringLiteral("删除")), 1);
        QCOMPARE(card.shownKey(), QStringLiteral("TH90000001"));

        // Deleted on another workstation while modified here: refused, not "saved".
        click(card.ToolBtnMod);
        // The row is deleted outside the card while the card is in entry. Saving must not insert
        // it again, so the count stays 0 and the card stays in entry.
        run(QStringLiteral("delete from T_KH_RETURN where N_ID = 'TH90000001'"));
        card.LabeledEditChanPin->setText(QStringLiteral("丢失"));
        click(card.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("该退货记录已被删除，不能保存修改！"));
        QVERIFY(card.card()->isEditing());
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN")), 0);
    }

    // The database refuses: the reason is shown, the entry stays, nothing is stored.
    void refusedStatementsAreShown()
    {
        addReturn(QStringLiteral("TH90000001"), QStringLiteral("水泵"));
        // The triggers make the server refuse any insert or delete with their own text. The card
        // shows that text after 删除失败！ or 保存失败！ on a new line.
        run(QStringLiteral("create trigger REFUSE_RETURN before insert on T_KH_RETURN "
                           "begin select raise(abort, '磁盘已满'); end"));
        run(QStringLiteral("create trigger KEEP_RETURN before delete on T_KH_RETURN "
                           "begin select raise(abort, '记录已锁定'); end"));
        TFrmTuiHuoQK card;
        card.show();
        click(card.ToolBtnDel);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("删除失败！\n记录已锁定"));
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN")), 1);
        // A refused delete writes no log row.
        QCOMPARE(logCount(QStringLiteral("删除退货情况：TH90000001"), QStringLiteral("删除")), 0);

        click(card.ToolBtnNew);
        const QString number = card.shownKey();
        card.LabeledEditChanPin->setText(QStringLiteral("电机"));
        card.MemoNeiR->setPlainText(QStringLiteral("两台"));
        click(card.ToolBtnSave);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败！\n磁盘已满"));
        // The failed save leaves the card in entry with 保存 enabled and the typed text kept, so the
        // save can be retried.
        QVERIFY(card.card()->isEditing() && card.ToolBtnSave->isEnabled());
        QCOMPARE(card.MemoNeiR->toPlainText(), QStringLiteral("两台"));
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_RETURN")), 1);
        QCOMPARE(logCount(QStringLiteral("新增退货情况：") + number, QStringLiteral("新增")), 0);
        // With both triggers dropped, the same number saves, and MemoNeiR's text lands in
        // N_CONTECT.
        run(QStringLiteral("drop trigger REFUSE_RETURN"));
        run(QStringLiteral("drop trigger KEEP_RETURN"));
        click(card.ToolBtnSave);
        QCOMPARE(stored(QStringLiteral("N_CONTECT"), number), QStringLiteral("两台"));
    }

    // 打印 previews the shown return on its own template.
    void printsShownReturn()
    {
        addReturn(QStringLiteral("TH90000001"), QStringLiteral("水泵"));
        TFrmTuiHuoQK card;
        card.show();
        click(card.ToolBtnPrint);
        const auto printed = ReportRunner::lastPreview();
        // The preview uses the template copied in initTestCase and must run without warnings.
        QCOMPARE(printed.templateName, QStringLiteral("TuiHuoQK.fr3"));
        QVERIFY(printed.report.body.contains(QStringLiteral("TH90000001")));
        QVERIFY(printed.report.body.contains(QStringLiteral("水泵")));
        QCOMPARE(printed.report.warnings, QStringList());
    }

    // The main window offers the card under 业务管理, beside the appointments.
    void openedFromMainWindow()
    {
        // The window is built from clientEntries(), and NReturns must have both a menu item and a
        // shortcut.
        TfrmCustomerManagement window(clientEntries());
        QAction* item = window.menuItem(QStringLiteral("NReturns"));
        QVERIFY(item && window.shortcut(QStringLiteral("NReturns")));
        QCOMPARE(item->text(), QStringLiteral("退货情况"));
        const QList<QAction*> business = qobject_cast<QMenu*>(item->parent())->actions();
        // The item's parent is the 業務 menu 业务管理, and the item sits directly after NReserve there.
        QCOMPARE(business.indexOf(item), business.indexOf(window.menuItem(QStringLiteral("NReserve"))) + 1);
        QCOMPARE(qobject_cast<QMenu*>(item->parent())->title(), QStringLiteral("业务管理"));
        bool opened = false;
        // The handler closes the card with its close button so that trigger() returns.
        whenModal<TFrmTuiHuoQK>([&opened](TFrmTuiHuoQK* card) {
            opened = card->windowTitle() == QStringLiteral("退货情况");
            card->ToolBtnClose->click();
        });
        item->trigger();
        QVERIFY(opened);
    }
};

// QTEST_MAIN runs initTestCase, then runs init before each test slot, in declaration order.
QTEST_MAIN(TestReturns)
#include "tst_returns.moc"
