// The operation-log viewer: the client's copy through the server connection and
// the server's copy on its own log connection, against a real server.
#include "tests/support/ClientFixture.h"
#include "tests/support/HelpKey.h"
#include "tests/support/Screenshot.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/logviewer/JXC_LogFile.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "server/window/LogViewerData.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace qxd;

namespace {

const QString kLog = QStringLiteral("DataSetProviderLogFile");

// The values of one field, in the order the viewer shows its rows.
QStringList shownValues(TfrmJXC_LogFile& viewer, const char* field)
{
    // The rows are read back as the grid displays them, one text per record of the grid's data
    // set, so the order and formatting checked are what the user sees, not the raw field values.
    ClientDataSet* rows = viewer.DBGridTotal->dataSet();
    QStringList values;
    // The column is looked up by field name, so the tests keep working if the grid's columns are
    // reordered.
    const int column = viewer.DBGridTotal->columnOf(QLatin1String(field));
    for (int row = 0; row < rows->RecordCount(); ++row)
        values.append(viewer.DBGridTotal->cellText(row, column));
    return values;
}

void setDates(TfrmJXC_LogFile& viewer, const QString& from, const QString& to)
{
    // DateTime1 takes the from text and DateTime2 the to text. An empty text blanks the edit,
    // which the filter tests show the viewer treats as no bound on that side. Any other text must
    // be an ISO date such as 2020-03-01.
    for (auto [edit, text] : { std::pair { viewer.DateTime1, from }, std::pair { viewer.DateTime2, to } }) {
        if (text.isEmpty())
            edit->setBlank();
        else
            edit->setDateValue(QDate::fromString(text, Qt::ISODate));
    }
}

} // namespace

// Each slot runs against a fresh fixture and a freshly filled LogFile, built by init and released
// by cleanup, so no test sees another's deletions.
class TestLogViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void blankDatesListWholeLogNewestFirst();
    void filters_data();
    void filters();
    void deleteRemovesWholeDaysWhateverTheFilters();
    void deleteRefusals_data();
    void deleteRefusals();
    void excelExportsOnlyFoundRows();
    void serverCopyReadsItsOwnConnection();
    void serverCopyWithoutLogDatabase();
    void helpKeyOnTheClientsCopyOnly();

private:
    // Most entries share the workstation pc-1. Only the entries with pc-east and pc-west give the
    // workstation filter something to tell apart.
    void addEntry(const QString& time, const QString& subsystem, const QString& person, const QString& event,
        const QString& computer = QStringLiteral("pc-1"));
    // Reads the table directly instead of through the viewer, so deletions can be checked
    // independently of what the grid shows.
    QStringList storedPersons();

    // Holds a logged-in administrator connection. It is recreated before each test and reset after
    // it.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestLogViewer::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->isReady());
    QVERIFY2(m_fixture->logInAsAdmin(), qPrintable(m_fixture->lastError()));
    // The table is emptied after logging in, so any entry the login itself writes is gone before
    // the six known entries go in.
    QVERIFY(m_fixture->run(QStringLiteral("0"), QStringLiteral("delete from LogFile"), kLog));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Five entries have fixed times in 2019 and 2020, and one is dated today. That way the
    // viewer's default view of the current month shows exactly one row, eve.
    addEntry(QStringLiteral("2019-02-03 08:00:00"), QStringLiteral("客户管理"), QStringLiteral("admin"),
        QStringLiteral("新增"), QStringLiteral("pc-east"));
    addEntry(QStringLiteral("2020-03-01 09:30:00"), QStringLiteral("系统功能"), QStringLiteral("bob"),
        QStringLiteral("登陆系统"));
    // The entries at 23:59:59 on 2020-03-01 and 00:00:00 on 2020-03-02 sit on either side of
    // midnight. They let the date filters show that a to date covers its whole day and a from date
    // starts at its first second.
    addEntry(QStringLiteral("2020-03-01 23:59:59"), QStringLiteral("客户管理"), QStringLiteral("carla"),
        QStringLiteral("删除"), QStringLiteral("pc-west"));
    // The apostrophe in O'Neil has to survive both the insert, through sqlQuote, and the viewer's
    // own filter text.
    addEntry(QStringLiteral("2020-03-02 00:00:00"), QStringLiteral("进销存"), QStringLiteral("O'Neil"),
        QStringLiteral("修改"));
    addEntry(QStringLiteral("2020-03-05 12:00:00"), QStringLiteral("系统功能"), QStringLiteral("dan"),
        QStringLiteral("切换用户"));
    addEntry(today + QStringLiteral(" 10:00:00"), QStringLiteral("系统功能"), QStringLiteral("eve"),
        QStringLiteral("登陆系统"));
    // Clears any dialogs recorded while the fixture was being set up, so each test's checks of
    // Dialogs::shown() count only its own messages.
    Dialogs::clearShown();
}

void TestLogViewer::cleanup()
{
    // Destroying the fixture here, rather than at the next init, closes its connection before Qt
    // Test moves on to the next slot.
    m_fixture.reset();
}

void TestLogViewer::addEntry(const QString& time, const QString& subsystem, const QString& person,
    const QString& event, const QString& computer)
{
    // Every value goes through sqlQuote, so quotes and Chinese text are stored as typed. A failing
    // QVERIFY2 only returns from this helper: the test is marked failed but init carries on with
    // the next entry.
    QVERIFY2(m_fixture->run(QStringLiteral("0"),
                 QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark) "
                                "values(%1, %2, %3, %4, %5, '')")
                     .arg(sqlQuote(time), sqlQuote(subsystem), sqlQuote(person), sqlQuote(event),
                         sqlQuote(computer)),
                 kLog),
        qPrintable(m_fixture->lastError()));
}

QStringList TestLogViewer::storedPersons()
{
    QStringList persons;
    // Rows are ordered by NO, and the tests' expected lists follow the order in which init added
    // the entries: admin, bob, carla, O'Neil, dan, eve.
    const RowSet rows = m_fixture->read(
        QStringLiteral("0"), QStringLiteral("select Person from LogFile order by NO"), kLog);
    for (const Row& row : rows.rows)
        persons.append(valueText(row.first()));
    return persons;
}

void TestLogViewer::blankDatesListWholeLogNewestFirst()
{
    TfrmJXC_LogFile viewer;
    QVERIFY(viewer.openLog());
    // At the start: this month only, and the lists offer what the log holds with no condition chosen.
    QCOMPARE(shownValues(viewer, "Person"), QStringList { QStringLiteral("eve") });
    // ComboBox1 holds the users. It lists O'Neil, whose only entry is from 2020, even though the
    // grid shows only this month.
    QVERIFY(viewer.ComboBox1->findText(QStringLiteral("O'Neil")) >= 0);
    // The six entries use three distinct subsystem texts, so ComboBox4 offers exactly three items.
    QCOMPARE(viewer.ComboBox4->count(), 3);
    for (QComboBox* box : { viewer.ComboBox1, viewer.ComboBox2, viewer.ComboBox3, viewer.ComboBox4 })
        QVERIFY(box->currentText().isEmpty());

    // Typing a user before pressing Clear shows that Clear empties the user box as well as
    // blanking both dates.
    viewer.ComboBox1->setEditText(QStringLiteral("bob"));
    viewer.ToolBtnClear->click();
    QVERIFY(viewer.DateTime1->isBlank() && viewer.DateTime2->isBlank());
    QVERIFY(viewer.ComboBox1->currentText().isEmpty());
    viewer.ToolBtnQry->click();
    // With no condition at all, every entry is listed, newest first by time: eve from today down
    // to admin from 2019.
    QCOMPARE(
        shownValues(viewer, "Person"), (QStringList { "eve", "dan", "O'Neil", "carla", "bob", "admin" }));
    // Footer column 0 holds the total label and column 1 the number of rows found, here all 6.
    QCOMPARE(viewer.DBGridTotal->footerText(0), QStringLiteral(" 合计："));
    QCOMPARE(viewer.DBGridTotal->footerText(1), QStringLiteral("6"));
    QVERIFY(Dialogs::shown().isEmpty());
    screenshot(&viewer, QStringLiteral("logviewer_client.png"));
}

void TestLogViewer::filters_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("box"); // 1 user, 2 workstation, 3 event, 4 subsystem
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("persons");

    // Newest first, the names containing an "a" are dan, carla and admin. Neither eve, bob nor
    // O'Neil has one.
    QTest::newRow("one letter of the user, anywhere in the name")
        << QString() << QString() << 1 << "a" << QStringList { "dan", "carla", "admin" };
    // An upper-case B still finds bob, and no other name contains a b.
    QTest::newRow("user filter is case-insensitive")
        << QString() << QString() << 1 << "B" << QStringList { "bob" };
    // The quote must reach the query as part of the text and match inside O'Neil, not end the SQL
    // string.
    QTest::newRow("a quote in the filter") << QString() << QString() << 1 << "'N" << QStringList { "O'Neil" };
    // The dates limit the result to 2020-03-01, and three blanks add no condition. So both entries
    // of that day, carla at 23:59:59 and bob at 09:30, are found.
    QTest::newRow("blanks only are no condition")
        << "2020-03-01"
        << "2020-03-01" << 1 << "   " << QStringList { "carla", "bob" };
    // The leading blank is kept, so " bob" matches no name.
    QTest::newRow("text with blanks is used as typed")
        << QString() << QString() << 1 << " bob" << QStringList {};
    QTest::newRow("workstation") << QString() << QString() << 2 << "west" << QStringList { "carla" };
    QTest::newRow("event") << QString() << QString() << 3 << "登陆" << QStringList { "eve", "bob" };
    // Between 2020-03-01 and 2020-03-05, the system subsystem has bob on the first day and dan at
    // noon on the last. dan shows that the to date covers the whole day.
    QTest::newRow("subsystem within the dates")
        << "2020-03-01"
        << "2020-03-05" << 4 << "系统" << QStringList { "dan", "bob" };
    // O'Neil at 00:00:00 on the from date is included, along with everything later.
    QTest::newRow("from date only") << "2020-03-02" << QString() << 0 << QString()
                                    << QStringList { "eve", "dan", "O'Neil" };
    // carla at 23:59:59 on the to date is still included.
    QTest::newRow("to date only, whole last day")
        << QString() << "2020-03-01" << 0 << QString() << QStringList { "carla", "bob", "admin" };
}

void TestLogViewer::filters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QStringList, persons);
    TfrmJXC_LogFile viewer;
    QVERIFY(viewer.openLog());
    setDates(viewer, from, to);
    const QList<QComboBox*> boxes { viewer.ComboBox1, viewer.ComboBox2, viewer.ComboBox3, viewer.ComboBox4 };
    // A box of 0 in the data means the row filters on dates alone.
    if (box > 0) {
        // Typed where the keyboard can: a letter must stay a letter, not become a listed value.
        QComboBox* filter = boxes[box - 1];
        // The box is emptied first, so keyClicks does not append to a leftover text.
        filter->setEditText(QString());
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(filter->lineEdit(), text);
        else
            filter->setEditText(text);
        // Confirms the box holds the row's text before the query runs, so a wrong result cannot
        // come from typing that completed to a listed value.
        QCOMPARE(filter->currentText(), text);
    }
    viewer.ToolBtnQry->click();
    QCOMPARE(shownValues(viewer, "Person"), persons);
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestLogViewer::deleteRemovesWholeDaysWhateverTheFilters()
{
    TfrmJXC_LogFile viewer;
    QVERIFY(viewer.openLog());
    // The grid is narrowed to carla within 2020-03-01 to 2020-03-02. The delete that follows shows
    // that the user filter does not narrow what is removed.
    setDates(viewer, QStringLiteral("2020-03-01"), QStringLiteral("2020-03-02"));
    viewer.ComboBox1->setEditText(QStringLiteral("carla"));
    viewer.ToolBtnQry->click();
    QCOMPARE(shownValues(viewer, "Person"), QStringList { "carla" });

    // The answer is set before the click, because the confirmation question is asked during the
    // click.
    Dialogs::setNextAnswer(QMessageBox::Yes);
    viewer.ToolBtnBill->click();
    // Every entry on 2020-03-01 and 2020-03-02 goes, which is bob, carla and O'Neil, not only
    // carla's. admin (2019), dan (2020-03-05) and eve (today) remain.
    QCOMPARE(storedPersons(), (QStringList { "admin", "dan", "eve" }));
    const QList<Dialogs::Shown> shown = Dialogs::shown();
    // Exactly two dialogs are recorded: the Yes/No question, then the success message.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("你确定要删除吗？"));
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[1].text, QStringLiteral("删除成功!"));
    // The query ran again before the message.
    QVERIFY(shownValues(viewer, "Person").isEmpty());
}

void TestLogViewer::deleteRefusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");

    // The rows where the delete gets as far as asking expect the question alone, with no success
    // message after it.
    const QStringList question { QStringLiteral("你确定要删除吗？") };
    // With either date blank, the delete is refused with a warning before any question is asked.
    // Answering Yes has nothing to act on.
    QTest::newRow("blank from date") << QString() << "2020-03-05" << QString() << int(QMessageBox::Yes)
                                     << QStringList { "请选择要删除的时间段！" };
    QTest::newRow("blank to date") << "2020-03-01" << QString() << QString() << int(QMessageBox::Yes)
                                   << QStringList { "请选择要删除的时间段！" };
    QTest::newRow("answered no") << "2020-03-01"
                                 << "2020-03-05" << QString() << int(QMessageBox::No) << question;
    // The query for the user nobody finds no rows. The question is still asked, but after Yes
    // nothing is deleted and no success message appears.
    QTest::newRow("last query found nothing") << "2020-03-01"
                                              << "2020-03-05"
                                              << "nobody" << int(QMessageBox::Yes) << question;
}

void TestLogViewer::deleteRefusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, user);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    // The table's contents are snapshotted before the viewer opens. The test ends by checking that
    // none of the refusals changed them.
    const QStringList before = storedPersons();
    TfrmJXC_LogFile viewer;
    QVERIFY(viewer.openLog());
    setDates(viewer, from, to);
    // Most rows pass an empty user here, which sets no condition.
    viewer.ComboBox1->setEditText(user);
    viewer.ToolBtnQry->click();
    Dialogs::setNextAnswer(QMessageBox::StandardButton(answer));
    viewer.ToolBtnBill->click();
    QStringList shown;
    for (const Dialogs::Shown& box : Dialogs::shown())
        shown.append(box.text);
    QCOMPARE(shown, messages);
    QCOMPARE(storedPersons(), before);
}

void TestLogViewer::excelExportsOnlyFoundRows()
{
    TfrmJXC_LogFile viewer;
    QVERIFY(viewer.openLog());
    // With a query that found no rows, the export does nothing: no dialog is recorded.
    viewer.ComboBox1->setEditText(QStringLiteral("nobody"));
    viewer.ToolBtnQry->click();
    viewer.ToolBtnExcel->click();
    QVERIFY(Dialogs::shown().isEmpty());

    // The export asks where to save, writes there and opens the file.
    viewer.ComboBox1->setEditText(QString());
    viewer.ToolBtnQry->click();
    // The temporary folder is removed at the end of the test, together with the written file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("系统操作日志.xlsx"));
    // Pre-answers the save dialog with this path, so the export writes there without user input.
    Dialogs::setNextFileName(path);
    viewer.ToolBtnExcel->click();
    // The last recorded dialog is the request to open the written .xlsx file.
    QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("open-url"));
    QVERIFY(Dialogs::lastShown().text.endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFile::exists(path));
}

void TestLogViewer::serverCopyReadsItsOwnConnection()
{
    // The server's copy is given its own data object, with its own log connection, instead of
    // using the client's server connection.
    auto data = std::make_unique<ServerLogFileData>();
    // Kept to inspect the connection after the unique_ptr has been moved into the viewer. It is
    // only used while the viewer that took ownership is still alive.
    ServerLogFileData* connection = data.get();
    QString error;
    QVERIFY2(data->openDatabase(m_fixture->server().folder(), &error), qPrintable(error));
    TfrmJXC_LogFile viewer(std::move(data));
    QVERIFY(viewer.openLog());
    QVERIFY(connection->ADOConnection1.isOpen());
    // The grid is bound directly to the data object's ADOQuery1, not to a client data set.
    QCOMPARE(viewer.DBGridTotal->dataSet(), &connection->ADOQuery1);
    QCOMPARE(viewer.DBGridTotal->columns().at(0).width, 100);
    // Unlike the client's copy, which shows the row count, the server's copy leaves footer column
    // 1 empty.
    QCOMPARE(viewer.DBGridTotal->footerText(1), QString());
    // ComboBox1 offers six items, as many as the persons added in init.
    QCOMPARE(viewer.ComboBox1->count(), 6);

    setDates(viewer, QStringLiteral("2020-03-01"), QStringLiteral("2020-03-05"));
    viewer.ComboBox3->setEditText(QStringLiteral("修改"));
    viewer.ToolBtnQry->click();
    // Within 2020-03-01 to 2020-03-05, only O'Neil's entry has the event typed into ComboBox3.
    QCOMPARE(shownValues(viewer, "Person"), QStringList { "O'Neil" });
    screenshot(&viewer, QStringLiteral("logviewer_server.png"));

    Dialogs::setNextAnswer(QMessageBox::Yes);
    // As with the client's copy, whole days are removed: bob, carla, O'Neil and dan go, leaving
    // admin from 2019 and eve from today. This copy's question and success texts differ from the
    // client's.
    viewer.ToolBtnBill->click();
    QStringList shown;
    for (const Dialogs::Shown& box : Dialogs::shown())
        shown.append(box.text);
    QCOMPARE(shown, (QStringList { "  确定要删除吗？", "删除成功！" }));
    QCOMPARE(storedPersons(), (QStringList { "admin", "eve" }));
    QVERIFY(shownValues(viewer, "Person").isEmpty());
}

void TestLogViewer::serverCopyWithoutLogDatabase()
{
    QTemporaryDir emptyFolder;
    // The folder holds no log database. The trailing slash is part of the folder argument, and no
    // parent window is given.
    showServerLogViewer(emptyFolder.path() + u'/', nullptr);
    // Opening fails with exactly one dialog, an error with a non-empty text, and no viewer to work
    // with.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("错误"));
    QVERIFY(!Dialogs::lastShown().text.isEmpty());
}

void TestLogViewer::helpKeyOnTheClientsCopyOnly()
{
    TfrmJXC_LogFile client;
    QVERIFY(client.openLog());
    // The windows are shown so that the help key press reaches the combo box.
    client.show();
    QVERIFY(helpKeyOpensHelp(client.ComboBox1));

    auto data = std::make_unique<ServerLogFileData>();
    QString error;
    QVERIFY2(data->openDatabase(m_fixture->server().folder(), &error), qPrintable(error));
    TfrmJXC_LogFile server(std::move(data));
    QVERIFY(server.openLog());
    server.show();
    // On the server's copy, the same key opens no help and records no dialog.
    QVERIFY(!helpKeyOpensHelp(server.ComboBox1));
    QVERIFY(Dialogs::shown().isEmpty());
}

QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
