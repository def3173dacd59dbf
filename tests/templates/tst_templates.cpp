// The form templates through a small descendant on a real server: browse and
// edit states, save and delete in one transaction with their log rows, the
// rollback paths, the questions; the query templates' date boxes.
#include "common/ui/BlankableDateEdit.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "common/data/LoginState.h"
#include "common/core/SqlQuote.h"
#include "tests/support/TestServer.h"
#include "client/templates/pattern_Add.h"
#include "common/pattern/pattern_Qry1.h"
#include "client/templates/pattern_qry.h"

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
    explicit CounterCard(bool failSecondStatement = false)
        : m_failSecond(failSecondStatement)
    {
        key = new QLineEdit(Panel2);
        value = new QLineEdit(Panel2);
        auto* layout = new QVBoxLayout(Panel2);
        layout->addWidget(key);
        layout->addWidget(value);
        OpenSQLText(*browseSet(), QStringLiteral("select * from DH order by tableName"));
        SetBrowseState();
        ShowRecord();
    }
    QLineEdit* key;
    QLineEdit* value;

    void save()
    {
        LogRemark = QStringLiteral("计数器：") + key->text();
        if (SaveRecord()) {
            OpenSQLText(*browseSet(), browseSet()->commandText());
            browseSet()->Locate(QStringLiteral("tableName"), key->text());
            SetBrowseState();
            ShowRecord();
        }
    }
    void remove()
    {
        LogRemark = QStringLiteral("计数器：") + key->text();
        DeleteRecord();
    }

protected:
    void SetBrowseState() override
    {
        BrowseButtons();
        key->setReadOnly(true);
        value->setReadOnly(true);
    }
    void ShowRecord() override
    {
        if (browseSet()->IsEmpty())
            return ClearForm();
        key->setText(browseSet()->FieldByName(QStringLiteral("tableName")).AsString());
        value->setText(browseSet()->FieldByName(QStringLiteral("dh")).AsString());
    }
    void ClearForm() override
    {
        key->clear();
        value->clear();
    }
    void WriteRecord(const QString& operation) override
    {
        ClientDataSet& q = *frmDataModule->ADOQryComm;
        if (operation == QLatin1String("insert"))
            ExecSQLText(q, QStringLiteral("insert into DH(tableName, dh) values(%1, %2)").arg(sqlQuote(key->text()), sqlQuote(value->text())));
        else if (operation == QLatin1String("update"))
            ExecSQLText(q, QStringLiteral("update DH set dh = %1 where tableName = %2").arg(sqlQuote(value->text()), sqlQuote(key->text())));
        else
            ExecSQLText(q, QStringLiteral("delete from DH where tableName = %1").arg(sqlQuote(key->text())));
        if (m_failSecond)
            ExecSQLText(q, QStringLiteral("insert into no_such_table values('x')"));
    }
    void onNew() override
    {
        TfrmPattern_Add::onNew();
        EditButtons();
        key->setReadOnly(false);
        value->setReadOnly(false);
    }
    void onModify() override
    {
        TfrmPattern_Add::onModify();
        EditButtons();
        value->setReadOnly(false);
    }

private:
    bool m_failSecond;
};

}  // namespace

class TestTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyBrowseSetOffersOnlyNew();
    void newSaveAndLog();
    void failedSaveRollsBackAndStaysInEditState();
    void deleteShowsThePreviousRow();
    void cancelAndCloseQuestions();
    void blankableDates();

private:
    int count(const QString& sql, const QString& provider = QStringLiteral("DataSetProvider1"));
    TestServer* m_server = nullptr;
    TfrmDataModule* m_module = nullptr;
};

void TestTemplates::init()
{
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    m_server = new TestServer;
    QVERIFY(m_server->isRunning());
    m_module = new TfrmDataModule;
    QVERIFY(m_module->SocketConnection1->connectToServer(m_server->host(), m_server->port()));
    m_module->callServer(QStringLiteral("SetZT"), {QStringLiteral("1")});
    ExecSQLText(*m_module->ADOQryComm, QStringLiteral("delete from DH"));
    LoginUserName = QStringLiteral("admin");
    LocalComputerName = QStringLiteral("pc-test");
}

void TestTemplates::cleanup()
{
    delete m_module;
    delete m_server;
}

int TestTemplates::count(const QString& sql, const QString& provider)
{
    RowSet rows;
    if (!m_module->SocketConnection1->open(provider, sql, rows))
        return -1;
    return int(rows.rows.value(0).value(0).toLongLong());
}

void TestTemplates::emptyBrowseSetOffersOnlyNew()
{
    CounterCard card;
    QVERIFY(card.ToolBtnNew->isEnabled() && card.ToolButton1->isEnabled() && card.ToolBtnClose->isEnabled());
    for (QToolButton* b : {card.ToolBtnFirst, card.ToolBtnPrior, card.ToolBtnNext, card.ToolBtnLast, card.ToolBtnMod,
                           card.ToolBtnDel, card.ToolBtnPrint, card.ToolBtnSave, card.ToolBtnCancel, card.ToolBtnIn})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
}

void TestTemplates::newSaveAndLog()
{
    CounterCard card;
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    QCOMPARE(EntryMode, 1);
    QVERIFY(card.ToolBtnSave->isEnabled() && !card.ToolBtnNew->isEnabled());
    QCOMPARE(card.statusText(0), QStringLiteral("制单人:admin"));
    card.key->setText(QStringLiteral("O'Brien"));
    card.value->setText(QStringLiteral("7"));
    card.save();
    QCOMPARE(count(QStringLiteral("select count(*) from DH where tableName = 'O''Brien' and dh = '7'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from LogFile where Ting = '新增' and Remark = '计数器：O''Brien' "
                                  "and Table_CZ = '客户管理'"),
                   QStringLiteral("DataSetProviderLogFile")),
             1);
    QVERIFY(card.ToolBtnDel->isEnabled() && !card.ToolBtnSave->isEnabled());

    QTest::mouseClick(card.ToolBtnMod, Qt::LeftButton);
    QCOMPARE(EntryMode, 0);
    card.value->setText(QStringLiteral("8"));
    card.save();
    QCOMPARE(count(QStringLiteral("select count(*) from DH where dh = '8'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from LogFile where Ting = '修改'"), QStringLiteral("DataSetProviderLogFile")), 1);
}

void TestTemplates::failedSaveRollsBackAndStaysInEditState()
{
    CounterCard card(true);
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    card.key->setText(QStringLiteral("K1"));
    card.value->setText(QStringLiteral("1"));
    card.save();
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败!"));
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 0);  // the first statement was rolled back
    QVERIFY(card.ToolBtnSave->isEnabled());
    // The connection is usable again: no transaction is left open.
    m_module->callServer(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    m_module->callServer(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
}

void TestTemplates::deleteShowsThePreviousRow()
{
    for (const char* k : {"A", "B", "C"})
        ExecSQLText(*m_module->ADOQryComm, QStringLiteral("insert into DH(tableName, dh) values('%1', '1')").arg(QLatin1String(k)));
    CounterCard card;
    QTest::mouseClick(card.ToolBtnLast, Qt::LeftButton);
    QCOMPARE(card.key->text(), QStringLiteral("C"));
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    card.remove();
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 3);
    card.remove();  // OK
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除整张单子吗？"));
    QCOMPARE(count(QStringLiteral("select count(*) from DH")), 2);
    QCOMPARE(card.key->text(), QStringLiteral("B"));
    QCOMPARE(count(QStringLiteral("select count(*) from LogFile where Ting = '删除' and Remark = '计数器：C'"),
                   QStringLiteral("DataSetProviderLogFile")),
             1);
    QTest::mouseClick(card.ToolBtnFirst, Qt::LeftButton);
    card.remove();
    QCOMPARE(card.key->text(), QStringLiteral("B"));  // the new first row
}

void TestTemplates::cancelAndCloseQuestions()
{
    ExecSQLText(*m_module->ADOQryComm, QStringLiteral("insert into DH(tableName, dh) values('A', '1')"));
    CounterCard card;
    card.show();
    QTest::mouseClick(card.ToolBtnNew, Qt::LeftButton);
    Dialogs::setNextAnswer(QMessageBox::Cancel);
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要取消当前单据的填写吗?"));
    QVERIFY(card.ToolBtnSave->isEnabled());  // still entering
    // Closing while unsaved asks; No keeps the card open.
    QTest::mouseClick(card.ToolBtnClose, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("当前单据信息未保存，确定要关闭吗?"));
    QVERIFY(card.isVisible());
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);  // OK
    QCOMPARE(card.key->text(), QStringLiteral("A"));
    QTest::mouseClick(card.ToolBtnMod, Qt::LeftButton);
    QTest::mouseClick(card.ToolBtnCancel, Qt::LeftButton);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要取消修改吗?"));
    QVERIFY(!card.ToolBtnSave->isEnabled());
    const int asked = int(Dialogs::shown().size());
    QTest::mouseClick(card.ToolBtnClose, Qt::LeftButton);
    QCOMPARE(Dialogs::shown().size(), asked);  // nothing to save: no question
    QVERIFY(!card.isVisible());
}

void TestTemplates::blankableDates()
{
    const QDate today = QDate::currentDate();
    TfrmPattern_qry query;
    QCOMPARE(query.DBDateTimeEditEh1->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(query.DBDateTimeEditEh2->date(), today);
    QTest::mouseClick(query.ToolBtnClear, Qt::LeftButton);
    QVERIFY(query.DBDateTimeEditEh1->isBlank() && query.DBDateTimeEditEh1->dateText().isEmpty());

    Tfrmpattern_Qry1 query1;
    QVERIFY(query1.RadioBtnMain->isChecked());
    QTest::mouseClick(query1.ToolBtnClear, Qt::LeftButton);
    QVERIFY(query1.DateTime1->isBlank() && query1.DateTime2->isBlank());
    QCOMPARE(query1.DateTime1->text().trimmed(), QStringLiteral("- -"));
    query1.DateTime1->setDate(QDate(2024, 3, 5));  // the user picks a date
    QCOMPARE(query1.DateTime1->text(), QStringLiteral("2024-03-05"));
    QVERIFY(query1.DateTime2->isBlank());
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
