// Appointments on a real server: the card's life cycle with its refusals and
// its numbering, opening on an appointment (also view-only), the query's
// conditions, the calendar view and the iCalendar export.
#include "client/sales/ICalendar.h"
#include "client/sales/KeHuYuYue.h"
#include "client/sales/KeHuYuYueQry.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/report/ReportRunner.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>

#include <memory>

using namespace qxd;

namespace {

// One stored appointment; the columns not named stay NULL.
struct Appointment {
    // The fields fill N_ID, D_YY_DATE, N_TITLE, N_YY_TYPE, N_PRO_NAME and N_KH_ID_FKAME in this
    // order. The date is written as given, for example 2024-03-01.
    QString key;
    QString date;
    QString title;
    QString manner;
    QString person;
    QString customer;
    QString signOff; // empty: NULL
};

// Reads N_ID from every row by position and sorts the keys, so the comparisons ignore the order in
// which the query returns rows.
QStringList keysOf(ClientDataSet* rows)
{
    QStringList keys;
    const int column = rows->columnIndex(QStringLiteral("N_ID"));
    for (int row = 0; row < rows->RecordCount(); ++row)
        keys << rows->value(row, column).toString();
    keys.sort();
    return keys;
}

} // namespace

class TestAppointments : public QObject {
    Q_OBJECT

private:
    // One client serves all slots; initTestCase creates it and logs it in as admin.
    std::unique_ptr<ClientFixture> m_client;

    QString value(const QString& sql) { return m_client->value(sql); }
    // QString::toInt yields 0 for text that is not a number.
    int count(const QString& sql) { return value(sql).toInt(); }
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    void add(const Appointment& a)
    {
        // Both reminder counts are stored as 1. An empty sign-off stores null rather than an empty
        // string.
        run(QStringLiteral(
            "insert into T_KH_YUYUE(N_ID, D_YY_DATE, N_TITLE, N_YY_TYPE, N_PRO_NAME, "
            "N_KH_ID_FKAME, N_QS_ID_FK, I_TX_DAY, I_TX_PL) values(%1, %2, %3, %4, %5, %6, %7, 1, 1)")
                .arg(sqlQuote(a.key), sqlQuote(a.date), sqlQuote(a.title), sqlQuote(a.manner),
                    sqlQuote(a.person), sqlQuote(a.customer),
                    a.signOff.isEmpty() ? QStringLiteral("null") : sqlQuote(a.signOff)));
    }
    void addThree()
    {
        // These are the three rows the query cases rely on. Two fall on days in 2024-03 and one on
        // 2024-04-02. Their sign-offs are 未签收, 已签收 and null. The first and third have manner 很好,
        // and the third has a subject with a single quote.
        add({ "YY90000001", "2024-03-01", "回访", "很好", "张三", "甲公司", "未签收" });
        add({ "YY90000002", "2024-03-15", "签约", "一般", "李四", "乙公司", "已签收" });
        add({ "YY90000003", "2024-04-02", "O'Neil", "很好", "张三", "乙公司", "" });
    }
    int logCount(const QString& remark, const QString& event)
    {
        // Counts only log rows whose Table_CZ is 客户管理. An empty read yields 0, so a missing entry
        // and a failed read look the same.
        const RowSet rows = m_client->read(QStringLiteral("1"),
            QStringLiteral(
                "select count(*) from LogFile where Remark = %1 and Ting = %2 and Table_CZ = '客户管理'")
                .arg(sqlQuote(remark), sqlQuote(event)),
            QStringLiteral("DataSetProviderLogFile"));
        return rows.rows.isEmpty() ? 0 : valueText(rows.rows.first().first()).toInt();
    }
    static QString nextNumber()
    {
        // Takes NextBillNo's result plus one, zero-padded to eight decimal digits after YY: a
        // result of 41 gives YY00000042. It is read before 新增 so that the card's number can be
        // compared with it.
        return QStringLiteral("YY%1").arg(
            NextBillNo(QStringLiteral("T_KH_YUYUE"), 2).toLongLong() + 1, 8, 10, QLatin1Char('0'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
        // The delivered print templates, where the client program finds them.
        QDir(m_client->clientFolder()).mkpath(QStringLiteral("report"));
        // QXD_SOURCE_DIR is joined into the literal at compile time. QFile::copy refuses to
        // overwrite, so the copy fails if the template is already in the client's report folder.
        const QDir source(QStringLiteral(QXD_SOURCE_DIR "/resources/report"));
        QVERIFY(QFile::copy(source.filePath(QStringLiteral("KeHuYuYue.fr3")),
            m_client->clientFolder() + QStringLiteral("report/KeHuYuYue.fr3")));
    }

    void init()
    {
        // Every slot starts with no appointments and an empty dialog record, so its row counts and
        // dialog checks see only its own effects.
        run(QStringLiteral("delete from T_KH_YUYUE"));
        Dialogs::clearShown();
    }

    // 新增: the subject is required, empty reminder boxes store 1, keys other
    // than digits are dropped, and the saved appointment is the one shown.
    void newAppointmentSaved()
    {
        addThree();
        TFrmKeHuYuYue card;
        card.show();
        QCOMPARE(card.windowTitle(), QStringLiteral("客户预约"));
        const QString number = nextNumber();
        card.ToolBtnNew->click();
        // The card shows the next number as soon as 新增 is clicked, before anything is saved.
        QCOMPARE(card.shownKey(), number);
        QCOMPARE(card.EditNum->text(), QStringLiteral("1"));
        QCOMPARE(card.Label6->text(), QStringLiteral("未签收"));
        // The status panel ends with the logged-in user's name, admin here.
        QVERIFY(
            card.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text().endsWith(u"admin"));

        // A subject of spaces only is refused like an empty one: the prompt is shown, the card
        // stays in edit and the three rows remain the only ones.
        card.LabeledEditZhuTi->setText(QStringLiteral("   "));
        card.ToolBtnSave->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("请输入客户预约主题！"));
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
        QVERIFY(card.card()->isEditing());
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_YUYUE")), 3);

        card.EditBefore->clear();
        // Typing 3a- leaves 3, so the box keeps digits only.
        QTest::keyClicks(card.EditBefore, QStringLiteral("3a-"));
        QCOMPARE(card.EditBefore->text(), QStringLiteral("3"));
        // Both reminder boxes are left empty so that the save stores 1/1, which is checked below.
        card.EditBefore->clear();
        card.EditNum->clear();
        card.LabeledEditZhuTi->setText(QStringLiteral("O'Brien 回访"));
        card.LabeledEditKHMC->setText(QStringLiteral("手输公司")); // typed, not picked: no code
        card.DateTimePicker1->setDate(QDate(2024, 5, 6));
        card.ToolBtnSave->click();
        QVERIFY2(!card.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        const QString where = QStringLiteral(" from T_KH_YUYUE where N_ID = ") + sqlQuote(number);
        // The quote in the subject is stored unchanged.
        QCOMPARE(value(QStringLiteral("select N_TITLE") + where), QStringLiteral("O'Brien 回访"));
        QCOMPARE(value(QStringLiteral("select I_TX_DAY || '/' || I_TX_PL") + where), QStringLiteral("1/1"));
        QCOMPARE(value(QStringLiteral("select N_QS_ID_FK") + where), QStringLiteral("未签收"));
        // ifnull turns the null customer code into an empty string, giving 手输公司| for a name typed
        // without a code.
        QCOMPARE(value(QStringLiteral("select N_KH_ID_FKAME || '|' || ifnull(N_KH_ID_FK, '')") + where),
            QStringLiteral("手输公司|"));
        QCOMPARE(value(QStringLiteral("select D_YY_DATE") + where), QStringLiteral("2024-05-06"));
        QCOMPARE(value(QStringLiteral("select N_REG_NAME") + where), QStringLiteral("admin"));
        // Exactly one log entry carries the remark 新增客户预约： followed by the number.
        QCOMPARE(logCount(QStringLiteral("新增客户预约：") + number, QStringLiteral("新增")), 1);
        // The saved appointment is current, not the first row.
        QCOMPARE(card.card()->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString(), number);
        QCOMPARE(card.LabeledEditZhuTi->text(), QStringLiteral("O'Brien 回访"));
        screenshot(&card, QStringLiteral("appointment-card"));
    }

    // A number taken by 新增 stays taken when the entry is cancelled.
    void cancelledNewLeavesGap()
    {
        TFrmKeHuYuYue card;
        card.show();
        const QString first = nextNumber();
        card.ToolBtnNew->click();
        QCOMPARE(card.shownKey(), first);
        card.ToolBtnCancel->click();
        QVERIFY(!card.card()->isEditing());
        card.ToolBtnNew->click();
        const QString second = card.shownKey();
        // Both keys are YY followed by eight zero-padded digits, so this string comparison orders
        // them as numbers.
        QVERIFY(second > first);
        card.LabeledEditZhuTi->setText(QStringLiteral("第二次"));
        card.ToolBtnSave->click();
        // Only the second, saved entry reaches the table; the cancelled number is never stored.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_YUYUE where N_ID = ") + sqlQuote(first)), 0);
        QCOMPARE(
            count(QStringLiteral("select count(*) from T_KH_YUYUE where N_ID = ") + sqlQuote(second)), 1);
    }

    // The guards read the shown appointment as stored; navigation and printing go on.
    void signedOffRefusesModifyAndDelete()
    {
        addThree();
        TFrmKeHuYuYue card;
        card.show();
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000001"));
        card.ToolBtnNext->click();
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000002"));
        // The sign-off label uses different wording for a signed-off row.
        QCOMPARE(card.Label6->text(), QStringLiteral("已签收，将不在提示任何人员！"));
        card.ToolBtnMod->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("已签收单据，不能修改！"));
        QVERIFY(!card.card()->isEditing());
        card.ToolBtnDel->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("已签收单据，不能删除！"));
        // The refused delete leaves all three rows.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_YUYUE")), 3);

        card.CheckBoxDangQ->setChecked(true);
        // Printing still works on the signed-off row. The preview uses KeHuYuYue.fr3, copied in
        // initTestCase, and contains the row's subject 签约.
        card.ToolBtnPrint->click();
        const auto printed = ReportRunner::lastPreview();
        QCOMPARE(printed.templateName, QStringLiteral("KeHuYuYue.fr3"));
        QVERIFY(printed.report.body.contains(QStringLiteral("签约")));
        QVERIFY(printed.report.body.contains(QStringLiteral("是")));
        QCOMPARE(printed.report.warnings, QStringList());

        // Signed off elsewhere after the card read it: the stored state counts.
        card.ToolBtnNext->click();
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000003"));
        QCOMPARE(card.Label6->text(), QStringLiteral("未签收"));
        run(QStringLiteral("update T_KH_YUYUE set N_QS_ID_FK = '已签收' where N_ID = 'YY90000003'"));
        // Clearing the dialog record makes lastShown below come only from this click.
        Dialogs::clearShown();
        card.ToolBtnMod->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("已签收单据，不能修改！"));

        // A row that is not signed off can be modified while the first one is.
        run(QStringLiteral("update T_KH_YUYUE set N_QS_ID_FK = '已签收' where N_ID = 'YY90000001'"));
        // Null counts as not signed off, so 修改 opens the edit on the shown row.
        run(QStringLiteral("update T_KH_YUYUE set N_QS_ID_FK = null where N_ID = 'YY90000003'"));
        Dialogs::clearShown();
        card.ToolBtnMod->click();
        QVERIFY(card.card()->isEditing());
        card.LabeledEditTel->setText(QStringLiteral("010-1234"));
        card.ToolBtnSave->click();
        QCOMPARE(value(QStringLiteral("select N_TEL from T_KH_YUYUE where N_ID = 'YY90000003'")),
            QStringLiteral("010-1234"));
        // After the save the card stays on the modified row.
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000003"));

        // 删除 asks Yes/No, then the row and its log entry; the row before it is shown.
        card.ToolBtnDel->click();
        // No answer is queued before this click; the checks below expect the confirmation to let
        // the delete go through.
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_YUYUE where N_ID = 'YY90000003'")), 0);
        QCOMPARE(logCount(QStringLiteral("删除客户预约：YY90000003"), QStringLiteral("删除")), 1);
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000002"));
    }

    // A statement the database refuses: the reason, the entry still there, nothing stored.
    void failedInsertStaysInEdit()
    {
        // The trigger makes SQLite abort every insert into T_KH_YUYUE with the message 磁盘已满, so
        // the save reaches the database and fails there.
        run(QStringLiteral("create trigger REFUSE_APPOINTMENT before insert on T_KH_YUYUE "
                           "begin select raise(abort, '磁盘已满'); end"));
        TFrmKeHuYuYue card;
        card.show();
        card.ToolBtnNew->click();
        const QString number = card.shownKey();
        card.LabeledEditZhuTi->setText(QStringLiteral("洽谈"));
        card.MemoNeiR->setPlainText(QStringLiteral("带样品"));
        card.ToolBtnSave->click();
        // The failure is shown as 保存失败！, then a line break, then the database's own message.
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败！\n磁盘已满"));
        QVERIFY(card.card()->isEditing() && card.ToolBtnSave->isEnabled());
        QCOMPARE(card.LabeledEditZhuTi->text(), QStringLiteral("洽谈"));
        QCOMPARE(card.MemoNeiR->toPlainText(), QStringLiteral("带样品"));
        // Neither the row nor its log entry is written.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_YUYUE")), 0);
        QCOMPARE(logCount(QStringLiteral("新增客户预约：") + number, QStringLiteral("新增")), 0);
        // Once the trigger is dropped, saving again from the same edit stores the entry under the
        // number taken before, with the memo text intact.
        run(QStringLiteral("drop trigger REFUSE_APPOINTMENT"));
        card.ToolBtnSave->click();
        QCOMPARE(value(QStringLiteral("select N_CONTECT from T_KH_YUYUE where N_ID = ") + sqlQuote(number)),
            QStringLiteral("带样品"));
    }

    void opensOnAppointment_data()
    {
        QTest::addColumn<bool>("viewOnly");
        QTest::newRow("card") << false;
        QTest::newRow("view only") << true;
    }

    void opensOnAppointment()
    {
        QFETCH(bool, viewOnly);
        addThree();
        // The card is opened on the given key, and the third argument selects view-only.
        TFrmKeHuYuYue card(nullptr, QStringLiteral("YY90000003"), viewOnly);
        card.show();
        QCOMPARE(card.shownKey(), QStringLiteral("YY90000003"));
        QCOMPARE(card.LabeledEditZhuTi->text(), QStringLiteral("O'Neil"));
        // The subject is read-only in both modes because the card is browsing, not editing.
        QVERIFY(card.LabeledEditZhuTi->isReadOnly());
        QVERIFY(card.ToolButton1->isEnabled() && card.ToolBtnClose->isEnabled());
        // These eight buttons are enabled exactly when viewOnly is false.
        for (QToolButton* button : { card.ToolBtnFirst, card.ToolBtnPrior, card.ToolBtnNext, card.ToolBtnLast,
                 card.ToolBtnNew, card.ToolBtnMod, card.ToolBtnDel, card.ToolBtnPrint })
            QCOMPARE(button->isEnabled(), !viewOnly);
        QVERIFY(!card.ToolBtnSave->isEnabled() && !card.ToolBtnCancel->isEnabled());
        // QAbstractButton::click does nothing on a disabled button, so only the card mode enters
        // edit.
        card.ToolBtnNew->click(); // nothing happens on a disabled button
        QCOMPARE(card.card()->isEditing(), !viewOnly);
    }

    void queryConditions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("manner");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("signOff"); // 0 全部, 1 未签收, 2 已签收
        QTest::addColumn<QStringList>("keys");
        const QStringList all { "YY90000001", "YY90000002", "YY90000003" };
        // An empty string leaves that condition out. With every condition empty, all three rows
        // come back.
        QTest::newRow("no dates: all") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "" << 0 << all;
        // A start date after the end date gives no rows rather than a swapped range.
        QTest::newRow("from after to: none") << "2024-04-01"
                                             << "2024-03-01"
                                             << ""
                                             << ""
                                             << ""
                                             << "" << 0 << QStringList();
        // 03-01 to 03-15 keeps both boundary days, YY90000001 and YY90000002. Starting from 03-02
        // drops the first.
        QTest::newRow("both ends included") << "2024-03-01"
                                            << "2024-03-15"
                                            << ""
                                            << ""
                                            << ""
                                            << "" << 0 << QStringList { all[0], all[1] };
        QTest::newRow("from only") << "2024-03-02"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "" << 0 << QStringList { all[1], all[2] };
        // Choice 1 matches 未签收 and null alike, giving the first and third rows; choice 2 matches
        // only the stored 已签收.
        QTest::newRow("not signed off counts null") << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "" << 1 << QStringList { all[0], all[2] };
        QTest::newRow("signed off") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "" << 2 << QStringList { all[1] };
        QTest::newRow("manner") << ""
                                << ""
                                << "很好"
                                << ""
                                << ""
                                << "" << 0 << QStringList { all[0], all[2] };
        // Person and customer combine. 张三 alone matches two rows and 乙公司 alone matches two, but
        // both together match only the third.
        QTest::newRow("person and customer") << ""
                                             << ""
                                             << ""
                                             << "张三"
                                             << "乙公司"
                                             << "" << 0 << QStringList { all[2] };
        // A subject with a single quote must match without a database error; the final check of
        // queryConditions also requires that no dialog appears.
        QTest::newRow("subject with a quote") << ""
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "O'Neil" << 0 << QStringList { all[2] };
    }

    void queryConditions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, manner);
        QFETCH(QString, person);
        QFETCH(QString, customer);
        QFETCH(QString, subject);
        QFETCH(int, signOff);
        QFETCH(QStringList, keys);
        addThree();
        TfrmKeHuYuYueQry form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("客户预约查询"));
        // Clearing first blanks both date edits, so an unset end adds no date condition.
        form.ToolBtnClear->click();
        QVERIFY(form.DBDateTimeEditEh1->isBlank() && form.DBDateTimeEditEh2->isBlank());
        if (!from.isEmpty())
            form.DBDateTimeEditEh1->setDateValue(QDate::fromString(from, Qt::ISODate));
        if (!to.isEmpty())
            form.DBDateTimeEditEh2->setDateValue(QDate::fromString(to, Qt::ISODate));
        // The text conditions are set even when empty, and an empty one leaves its condition out.
        form.ComboBoxFangS->setEditText(manner);
        form.LabeledEditPerson->setText(person);
        form.LabeledEditKHMC->setText(customer);
        form.LabeledEditZhuTi->setText(subject);
        form.ToolBtnQry->click();
        if (signOff != 0) // a click on the sign-off choice queries at once
            form.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_%1").arg(signOff))->click();
        QCOMPARE(keysOf(form.ADOQryTotal), keys);
        // No case may show a dialog, including the case with the quoted subject.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // 单据 opens the card on the row; afterwards the same row is current again.
    void billOpensCardAndRelocates()
    {
        addThree();
        TfrmKeHuYuYueQry form;
        form.show();
        form.ToolBtnClear->click();
        form.ToolBtnQry->click();
        QCOMPARE(form.ADOQryTotal->RecordCount(), 3);
        // The result columns: twenty, three of them hidden.
        const QList<GridColumn> columns = form.DBGridTotal->columns();
        QCOMPARE(columns.size(), 20);
        QCOMPARE(columns[1].title, QStringLiteral("预约时间"));
        QCOMPARE(columns[19].fieldName, QStringLiteral("N_REG_ID_FK"));
        QStringList hidden;
        for (const GridColumn& column : columns)
            if (!column.visible)
                hidden << column.fieldName;
        // The hidden three are checked by field name, in column order.
        QCOMPARE(hidden, QStringList({ "N_ID", "N_KH_DB_ID_FK", "N_REG_ID_FK" }));

        // YY90000002 is made current so that the card must open on a row other than the first.
        form.ADOQryTotal->Locate(QStringLiteral("N_ID"), QStringLiteral("YY90000002"));
        QString opened;
        // The handler notes the opened key and closes the card. It is set up before 单据 is clicked.
        whenModal<TFrmKeHuYuYue>([&opened](TFrmKeHuYuYue* card) {
            opened = card->shownKey();
            card->ToolBtnClose->click();
        });
        form.ToolBtnBill->click();
        QCOMPARE(opened, QStringLiteral("YY90000002"));
        QCOMPARE(
            form.ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("YY90000002"));
    }

    // The calendar marks the days with appointments; a day lists its own.
    void calendarMarksDays()
    {
        addThree();
        // A fourth appointment on 2024-03-15 gives that day two entries.
        add({ "YY90000004", "2024-03-15", "送货", "好", "王五", "丙公司", "" });
        TfrmKeHuYuYueQry form;
        form.show();
        form.ToolBtnClear->click();
        form.ToolBtnQry->click();
        // ToolBtnCalendar swaps the grid for the calendar.
        QVERIFY(!form.calendarShown() && form.DBGridTotal->isVisible());
        form.ToolBtnCalendar->click();
        QVERIFY(form.calendarShown() && form.CalendarYuYue->isVisible() && !form.DBGridTotal->isVisible());

        // appointmentDays maps each day in the result to its number of appointments, so 2024-03-15
        // holds two.
        const QMap<QDate, int> expected { { QDate(2024, 3, 1), 1 }, { QDate(2024, 3, 15), 2 },
            { QDate(2024, 4, 2), 1 } };
        QCOMPARE(form.appointmentDays(), expected);
        const auto marked = [&form](const QDate& day) {
            // A day counts as marked when its text format is bold.
            return form.CalendarYuYue->dateTextFormat(day).fontWeight() == QFont::Bold;
        };
        for (const QDate& day : { QDate(2024, 3, 1), QDate(2024, 3, 15), QDate(2024, 4, 2) })
            QVERIFY(marked(day));
        QVERIFY(!marked(QDate(2024, 3, 2)));

        form.CalendarYuYue->setSelectedDate(QDate(2024, 3, 15));
        // Selecting a day fills ADOQryDay with that day's appointments; a day without any leaves
        // it empty.
        QCOMPARE(keysOf(form.ADOQryDay), QStringList({ "YY90000002", "YY90000004" }));
        form.CalendarYuYue->setSelectedDate(QDate(2024, 3, 16));
        QCOMPARE(form.ADOQryDay->RecordCount(), 0);
        screenshot(&form, QStringLiteral("appointment-calendar"));

        // A narrower query takes its marks away.
        form.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_2"))->click();
        // Choice 2 keeps only the signed-off YY90000002, so 2024-03-01 loses its mark and
        // 2024-03-15 keeps it.
        QVERIFY(!marked(QDate(2024, 3, 1)) && marked(QDate(2024, 3, 15)));

        // 单据 in the calendar opens the day's appointment.
        form.CalendarYuYue->setSelectedDate(QDate(2024, 3, 15));
        QString opened;
        whenModal<TFrmKeHuYuYue>([&opened](TFrmKeHuYuYue* card) {
            opened = card->shownKey();
            card->ToolBtnClose->click();
        });
        // Under the narrower query the selected day holds only YY90000002, which 单据 opens.
        form.ToolBtnBill->click();
        QCOMPARE(opened, QStringLiteral("YY90000002"));
    }

    // The exported file reads back field for field; no line is longer than 75 octets.
    void calendarExportReadsBack()
    {
        // Four characters repeated 50 times give 200, far past one 75-octet line, so the summary
        // has to be folded.
        const QString subject = QStringLiteral("年度回访").repeated(50); // 200 characters
        // The location holds a comma and a semicolon, and the memo holds a newline and a
        // backslash. iCalendar text values escape these characters, so reading them back checks
        // the escaping.
        run(QStringLiteral(
            "insert into T_KH_YUYUE(N_ID, D_YY_DATE, N_TITLE, N_ADD, N_CONTECT, N_KH_ID_FKAME, "
            "N_KH_DB_ID_NAME, N_TEL, N_PRO_NAME, I_TX_DAY, I_TX_PL, N_QS_ID_FK) values('YY90000011', "
            "'2024-06-30', %1, %2, %3, '甲公司', '王代表', '010-8888', '张三', 3, 1, '未签收')")
                .arg(sqlQuote(subject), sqlQuote(QStringLiteral("北京,朝阳;三里屯")),
                    sqlQuote(QStringLiteral("第一行\n第二行, 带\\反斜杠"))));
        // A second, signed-off appointment, so the export holds two events.
        add({ "YY90000012", "2024-07-01", "已签收的", "好", "李四", "乙公司", "已签收" });
        TfrmKeHuYuYueQry form;
        form.ToolBtnClear->click();
        form.ToolBtnQry->click();
        QTemporaryDir folder;
        // The chosen name has no extension; the file is expected with .ics appended.
        const QString path = folder.filePath(QStringLiteral("预约"));
        Dialogs::setNextFileName(path);
        form.ToolBtnIcs->click();
        // The first dialog is the save-file request; the last one reports the count.
        QCOMPARE(Dialogs::shown().first().kind, QStringLiteral("save-file"));
        QVERIFY2(Dialogs::lastShown().text.startsWith(QStringLiteral("已导出 2 个预约")),
            qPrintable(Dialogs::lastShown().text));

        QFile file(path + QStringLiteral(".ics"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(data.endsWith("\r\n"));
        // Splitting on \n after a final CRLF leaves an empty last piece. Every other piece must
        // end in \r, which the size check leaves out of the 75.
        for (const QByteArray& line : data.split('\n')) {
            QVERIFY(line.isEmpty() || line.endsWith('\r'));
            QVERIFY2(line.size() - 1 <= 75, line.constData());
        }
        ICalendarComponent calendar;
        QString error;
        QVERIFY2(readICalendar(data, &calendar, &error), qPrintable(error));
        QCOMPARE(calendar.value(QStringLiteral("VERSION")), QStringLiteral("2.0"));
        QVERIFY(!calendar.value(QStringLiteral("PRODID")).isEmpty());
        QCOMPARE(calendar.components.size(), 2);
        const ICalendarComponent* event = nullptr;
        for (const ICalendarComponent& c : calendar.components)
            if (c.text(QStringLiteral("UID")).startsWith(QStringLiteral("YY90000011@")))
                event = &c;
        QVERIFY(event);
        QCOMPARE(event->text(QStringLiteral("SUMMARY")), subject);
        QCOMPARE(event->text(QStringLiteral("LOCATION")), QStringLiteral("北京,朝阳;三里屯"));
        // The description is the memo followed by lines for customer, representative, telephone
        // and the visiting person, each taken from its column.
        QCOMPARE(event->text(QStringLiteral("DESCRIPTION")),
            QStringLiteral("第一行\n第二行, "
                           "带\\反斜杠\n客户：甲公司\n客户代表：王代表\n电话：010-8888\n赴约人员：张三"));
        // The event is all-day: DTSTART is the appointment date and DTEND the following day.
        QCOMPARE(event->value(QStringLiteral("DTSTART")), QStringLiteral("20240630"));
        QCOMPARE(event->value(QStringLiteral("DTEND")), QStringLiteral("20240701"));
        // DTSTAMP is given in UTC, marked by the trailing Z.
        QVERIFY(event->value(QStringLiteral("DTSTAMP")).endsWith(u'Z'));
        QCOMPARE(event->components.size(), 1);
        // The single alarm fires I_TX_DAY days before, so 3 gives -P3D.
        QCOMPARE(event->components[0].value(QStringLiteral("TRIGGER")), QStringLiteral("-P3D"));
        QCOMPARE(event->components[0].value(QStringLiteral("ACTION")), QStringLiteral("DISPLAY"));
        // A signed-off appointment is no longer reminded.
        for (const ICalendarComponent& c : calendar.components)
            if (&c != event)
                QVERIFY(c.components.isEmpty());
    }
};

QTEST_MAIN(TestAppointments)
#include "tst_appointments.moc"
