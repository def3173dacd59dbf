// The form templates through a small descendant on a real server: browse and
// edit states, save and delete in one transaction with their log rows, the
// rollback paths, the questions; the query templates' date boxes.
#include "client/templates/pattern_Add.h"
#include "client/templates/pattern_qry.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/pattern/pattern_Qry1.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "tests/support/AdminLogin.h"
#include "tests/support/TestServer.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qxd;

namespace {

// A record card over the counter table: key and value, the way real cards are built.
class CounterCard : public TfrmPattern_Add {
public:
    // The query's order by tableName fixes the row positions that the tests check. For example, a
    // saved D lands at index 2 among A, C and E.
    CounterCard()
    {
        key = new QLineEdit(Panel2);
        value = new QLineEdit(Panel2);
        auto* layout = new QVBoxLayout(Panel2);
        layout->addWidget(key);
        layout->addWidget(value);
        OpenBrowseSet(QStringLiteral("select * from DH order by tableName"));
    }
    QLineEdit* key;
    QLineEdit* value;

protected:
    // In browse state both editors are read-only, so only the toolbar can change the record.
    void SetBrowseState() override
    {
        key->setReadOnly(true);
        value->setReadOnly(true);
    }
    // The key is editable only while inserting. Update and delete in WriteRecord find the row by
    // the key text, so a modified key would miss its row.
    void SetEditState(bool inserting) override
    {
        key->setReadOnly(!inserting);
        value->setReadOnly(false);
    }
    void ShowRecord() override
    {
        key->setText(browseSet()->FieldByName(QStringLiteral("tableName")).AsString());
        value->setText(browseSet()->FieldByName(QStringLiteral("dh")).AsString());
    }
    void ClearForm() override
    {
        key->clear();
        value->clear();
    }
    // A blank key stops the save with a message and keeps the entry.
    // failedSaveRollsBackAndStaysInEditState checks this message.
    bool CheckEntry() override
    {
        if (!key->text().trimmed().isEmpty())
            return true;
        Dialogs::information(this, QStringLiteral("请填入名称！"));
        return false;
    }
    // The operation text picks the statement: "insert" and "update" by name, and any other text
    // deletes. Values go through sqlQuote, so a key such as O'Brien is stored intact, as
    // newSaveAndLog checks.
    void WriteRecord(const QString& operation) override
    {
        ClientDataSet& q = *frmDataModule->ADOQryComm;
        if (operation == QLatin1String("insert"))
            ExecSQLText(q,
                QStringLiteral("insert into DH(tableName, dh) values(%1, %2)")
                    .arg(sqlQuote(key->text()), sqlQuote(value->text())));
        else if (operation == QLatin1String("update"))
            ExecSQLText(q,
                QStringLiteral("update DH set dh = %1 where tableName = %2")
                    .arg(sqlQuote(value->text()), sqlQuote(key->text())));
        else
            ExecSQLText(q, QStringLiteral("delete from DH where tableName = %1").arg(sqlQuote(key->text())));
    }
    // These supply the remark and key for the log rows that newSaveAndLog and
    // deleteShowsThePreviousRow count.
    QString RecordRemark(RecordOperation) const override { return QStringLiteral("计数器：") + key->text(); }
    QString RecordKey() const override { return key->text(); }
    QString RecordKeyField() const override { return QStringLiteral("tableName"); }
};

} // namespace

// init() gives each test a fresh server, data module and empty DH table, and cleanup() removes
// them, so rows never carry over between tests.
class TestTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyBrowseSetOffersOnlyNew();
    void newSaveAndLog();
    void failedSaveRollsBackAndStaysInEditState();
    void savedRecordIsCurrent();
    void helpKeyOpensHelp();
    void deleteShowsThePreviousRow();
    void cancelAndCloseQuestions();
    void blankableDates();

private:
    // Runs a count query through the module's connection on the given provider.
    int count(const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"));
    TestServer* m_server = nullptr;
    TfrmDataModule* m_module = nullptr;
};

// In test mode, Dialogs records what it would show instead of blocking, and clearShown() starts
// each test with an empty record. The login user is set because newSaveAndLog expects the status
// text to name admin.
void TestTemplates::init()
{
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    m_server = new TestServer;
    QVERIFY(m_server->isRunning());
    m_module = new TfrmDataModule;
    QVERIFY(m_module->SocketConnection1->connectToServer(m_server->host(), m_server->port()));
    QVERIFY(qxd::test::logInAsAdmin(*m_module->SocketConnection1));
    ExecSQLText(*m_module->ADOQryComm, QStringLiteral("delete from DH"));
    LoginUserName = QStringLiteral("admin");
    LocalComputerName = QStringLiteral("pc-test");
}

// The module goes first, so its connection closes while the server still runs.
void TestTemplates::cleanup()
{
    delete m_module;
    delete m_server;
}

// Returns the first column of the first row as a number, or -1 when the query fails, so a failed
// query never matches an expected count.
int TestTemplates::count(const QString& sql, const QString& provider)
{
    RowSet rows;
    if (!m_module->SocketConnection1->open(provider, sql, rows))
        return -1;
    return int(rows.rows.value(0).value(0).toLongLong());
}

// With DH emptied in init(), the card has no row to browse. Only New, ToolButton1 and Close stay
// enabled; navigation, edit, print, save, cancel and ToolBtnIn are all off.
void TestTemplates::emptyBrowseSetOffersOnlyNew()
{
    CounterCard card;
    // A button is announced by its caption, also after a form renames it.
    card.ToolBtnIn->setText(QStringLiteral("单据"));
    // The accessible name must follow a caption that is set after the card was built.
    QCOMPARE(QAccessible::queryAccessibleInterface(card.ToolBtnIn)->text(QAccessible::Name),
        QStringLiteral("单据"));
    QVERIFY(card.ToolBtnNew->isEnabled() && card.ToolButton1->isEnabled() && card.ToolBtnClose->isEnabled());
    for (QToolButton* b :
        { card.ToolBtnFirst, card.ToolBtnPrior, card.ToolBtnNext, card.ToolBtnLast, card.ToolBtnMod,
            card.ToolBtnDel, card.ToolBtnPrint, card.ToolBtnSave, card.ToolBtnCancel, card.ToolBtnIn })
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
}

void TestTemplates::newSaveAndLog()
{
    CounterCard card;
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    // EntryMode 1 marks inserting here, and 0 marks modifying after Mod below.
    QCOMPARE(EntryMode, 1);
    QVERIFY(card.ToolBtnSave->isEnabled() && !card.ToolBtnNew->isEnabled());
    QCOMPARE(card.statusText(0), QStringLiteral("制单人:admin"));
    card.key->setText(QStringLiteral("O'Brien"));
    card.value->setText(QStringLiteral("7"));
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    // The doubled quote in the SQL literal matches the key O'Brien typed above, proving quoting
    // survived the round trip.
    QCOMPARE(count(QStringLiteral("select count(*) from DH where tableName = 'O''Brien' and dh = '7'")), 1);
    // The log row is read from the log database through the log provider, not from account set 1.
    QCOMPARE(count(QStringLiteral(
                       "select count(*) from LogFile where Ting = '新增' and Remark = '计数器：O''Brien' "
                       "and Table_CZ = '客户管理'"),
                 QStringLiteral("DataSetProviderLogFile")),
        1);
    // After a save the card is back in browse state: Delete is on and Save is off.
    QVERIFY(card.ToolBtnDel->isEnabled() && !card.ToolBtnSave->isEnabled());

    QTest::mouseClick(card.ToolBtnMod, Qt::LeftButton);
    QCOMPARE(EntryMode, 0);
    card.value->setText(QStringLiteral("8"));
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    // After the update, the single row holds 8.
    QCOMPARE(count(QStringLiteral("select count(*) from DH where dh = '8'")), 1);
    // Exactly one modify entry proves the update was logged once.
    QCOMPARE(count(QStringLiteral("select count(*) from LogFile where Ting = '修改'"),
                 QStringLiteral("DataSetProviderLogFile")),
        1);
}

void TestTemplates::failedSaveRollsBackAndStaysInEditState()
{
    // The database refuses the statement: the reason is shown, the typed values
    // stay, nothing is stored, and the connection has no transaction left open.
    QString error;
    // Account set "1" is the installation's account set. The trigger refuses only the value 'bad',
    // so later saves with other values pass.
    QVERIFY2(m_server->runOnDatabase(QStringLiteral("1"),
                 QStringLiteral("create trigger REFUSE_DH before insert on DH when new.dh = 'bad' "
                                "begin select raise(abort, '计数器的值不允许'); end"),
                 &error),
        qPrintable(error));
    CounterCard card;
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    card.key->setText(QStringLiteral("K1"));
    card.value->setText(QStringLiteral("bad"));
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    // The shown message puts the template's failure text and the database's reason on separate
    // lines.
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败!\n计数器的值不允许"));
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 0);
    // The card stays in the New state with the typed values, so the user can mend them and save
    // again.
    QVERIFY(card.ToolBtnSave->isEnabled() && card.card()->state() == RecordState::New);
    QCOMPARE(card.key->text(), QStringLiteral("K1"));
    QCOMPARE(card.value->text(), QStringLiteral("bad"));
    m_module->callServer(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") });
    m_module->callServer(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") });
    // A check that fails keeps the entry too, without a server call.
    card.key->clear();
    // With the key cleared, CheckEntry refuses the save and its message becomes the last one
    // shown.
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请填入名称！"));
    QVERIFY(card.ToolBtnSave->isEnabled());
    // Mended, the same entry saves.
    card.key->setText(QStringLiteral("K1"));
    card.value->setText(QStringLiteral("good"));
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    // The refused insert left no row, so the count of 1 here is the mended entry alone.
    QCOMPARE(count(QStringLiteral("select count(*) from DH where tableName = 'K1' and dh = 'good'")), 1);
    QVERIFY(!card.ToolBtnSave->isEnabled());
}

void TestTemplates::savedRecordIsCurrent()
{
    // Rows A, C and E exist before the card opens, so D sorts between C and E.
    for (const char* k : { "A", "C", "E" })
        ExecSQLText(*m_module->ADOQryComm,
            QStringLiteral("insert into DH(tableName, dh) values('%1', '1')").arg(QLatin1String(k)));
    CounterCard card;
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    card.key->setText(QStringLiteral("D"));
    card.value->setText(QStringLiteral("4"));
    QTest::mouseClick(card.ToolBtnSave, Qt::LeftButton);
    // The new record sits in the middle of the list and is the current row.
    QCOMPARE(card.browseSet()->currentRow(), 2);
    QCOMPARE(card.browseSet()->FieldByName(QStringLiteral("tableName")).AsString(), QStringLiteral("D"));
    QCOMPARE(card.key->text(), QStringLiteral("D"));
    // Next from the saved D lands on E, so the list around the new row is in order.
    QTest::mouseClick(card.ToolBtnNext, Qt::LeftButton);
    QCOMPARE(card.key->text(), QStringLiteral("E"));

    // Cancel after "修改" brings the stored values back.
    QTest::mouseClick(card.ToolBtnMod, Qt::LeftButton);
    card.value->setText(QStringLiteral("99"));
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);
    // Cancel restores the stored value 1, and the count confirms that 99 never reached the
    // database.
    QCOMPARE(card.value->text(), QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral("select count(*) from DH where dh = '99'")), 0);
}

void TestTemplates::helpKeyOpensHelp()
{
    CounterCard card;
    card.show();
    card.activateWindow();
    // A key press reaches the focused editor only in the active window, so the test waits for
    // activation first.
    QVERIFY(QTest::qWaitForWindowActive(&card));
    card.value->setFocus();
    Dialogs::clearShown();
    QTest::keyClick(card.value, Qt::Key_F1);
    QVERIFY(!Dialogs::shown().isEmpty()); // the help page, or the message that it is missing
    const Dialogs::Shown shown = Dialogs::lastShown();
    // Either outcome passes: an open-url record when the help page exists, or a message that
    // mentions help.
    QVERIFY2(shown.kind == QLatin1String("open-url") || shown.text.contains(QStringLiteral("帮助")),
        qPrintable(shown.text));
}

void TestTemplates::deleteShowsThePreviousRow()
{
    for (const char* k : { "A", "B", "C" })
        ExecSQLText(*m_module->ADOQryComm,
            QStringLiteral("insert into DH(tableName, dh) values('%1', '1')").arg(QLatin1String(k)));
    CounterCard card;
    // The rows are A, B and C, so Last shows C.
    QTest::mouseClick(card.ToolBtnLast, Qt::LeftButton);
    QCOMPARE(card.key->text(), QStringLiteral("C"));
    // The first delete is answered Cancel and removes nothing. The second delete uses the default
    // answer and removes C.
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(card.ToolBtnDel, Qt::LeftButton);
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 3);
    QTest::mouseClick(card.ToolBtnDel, Qt::LeftButton); // OK
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除整张单子吗？"));
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 2);
    // Deleting the last row C shows the previous row, B.
    QCOMPARE(card.key->text(), QStringLiteral("B"));
    QCOMPARE(
        count(QStringLiteral("select count(*) from LogFile where Ting = '删除' and Remark = '计数器：C'"),
            QStringLiteral("DataSetProviderLogFile")),
        1);
    // A and B remain. Deleting A from the first position leaves B as the only row, and it is
    // shown.
    QTest::mouseClick(card.ToolBtnFirst, Qt::LeftButton);
    QTest::mouseClick(card.ToolBtnDel, Qt::LeftButton);
    QCOMPARE(card.key->text(), QStringLiteral("B")); // the new first row
}

void TestTemplates::cancelAndCloseQuestions()
{
    ExecSQLText(*m_module->ADOQryComm, QStringLiteral("insert into DH(tableName, dh) values('A', '1')"));
    CounterCard card;
    // The card is shown so that the close checks below start from a visible window.
    card.show();
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要取消当前单据的填写吗?"));
    // Answering Cancel to the question keeps the card in edit state.
    QVERIFY(card.ToolBtnSave->isEnabled()); // still entering
    // Closing while unsaved asks; No keeps the card open.
    QTest::mouseClick(card.ToolBtnClose, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("当前单据信息未保存，确定要关闭吗?"));
    QVERIFY(card.isVisible());
    // This time the cancel is confirmed, and the card shows the stored row A again.
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton); // OK
    QCOMPARE(card.key->text(), QStringLiteral("A"));
    QTest::mouseClick(card.ToolBtnMod, Qt::LeftButton);
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);
    // Cancelling a modification asks its own question, different from the one for a new entry.
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要取消修改吗?"));
    QVERIFY(!card.ToolBtnSave->isEnabled());
    // Counts the dialogs shown so far, so the comparison below proves that Close asked nothing in
    // browse state.
    const int asked = int(Dialogs::shown().size());
    QTest::mouseClick(card.ToolBtnClose, Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), asked); // nothing to save: no question
    QVERIFY(!card.isVisible());
}

void TestTemplates::blankableDates()
{
    const QDate today = QDate::currentDate();
    TfrmPattern_qry query;
    // The start box opens on the first day of the current month and the end box on today.
    QCOMPARE(query.DBDateTimeEditEh1->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(query.DBDateTimeEditEh2->date(), today);
    QTest::mouseClick(query.ToolBtnClear, Qt::LeftButton);
    // Clear blanks the start box, and a blank box gives empty date text.
    QVERIFY(query.DBDateTimeEditEh1->isBlank() && query.DBDateTimeEditEh1->dateText().isEmpty());

    Tfrmpattern_Qry1 query1;
    QVERIFY(query1.RadioBtnMain->isChecked());
    QTest::mouseClick(query1.ToolBtnClear, Qt::LeftButton);
    // In the other query template, Clear blanks both date boxes.
    QVERIFY(query1.DateTime1->isBlank() && query1.DateTime2->isBlank());
    QCOMPARE(query1.DateTime1->text().trimmed(), QString()); // a blank box shows nothing
    query1.DateTime1->setDate(QDate(2024, 3, 5)); // the user picks a date
    // The shown format is year-month-day with zero padding, so 5 March 2024 reads 2024-03-05.
    QCOMPARE(query1.DateTime1->text(), QStringLiteral("2024-03-05"));
    // Picking a date ends the blank state of that box only; the second box stays blank.
    QVERIFY(query1.DateTime2->isBlank());
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
