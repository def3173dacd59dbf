// A customer's business through the main window against a real server: its
// contacts, contact records (one with its feedback) and feedback on the
// register's pages; an appointment for tomorrow that the window's activation
// check lists and that is signed off; a message for another user; the
// appointment query's calendar and its iCalendar file. Screenshots of every
// step go to QXD_SCREENSHOT_DIR when it is set.
#include "tests/org/OrgFixture.h"
#include "tests/support/UserInput.h"

#include "client/app/ClientEntries.h"
#include "client/customers/CustomerFanKui.h"
#include "client/customers/CustomerLaiWang.h"
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerXinXi.h"
#include "client/customers/PersonXinXi.h"
#include "client/customers/SelectCustomer.h"
#include "client/main/CustomerManagement.h"
#include "client/sales/CustomerMessage.h"
#include "client/sales/CustomerMessageGuanLi.h"
#include "client/sales/ICalendar.h"
#include "client/sales/KeHuYuYue.h"
#include "client/sales/KeHuYuYueQry.h"
#include "client/sales/KeHuYuYueTiXing.h"
#include "common/grid/DataGrid.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

using namespace qxd;

namespace {

// The N_ID inserted in initTestCase; the register's customerKey() and the message's N_KH_ID_FK are
// compared against it, but the appointment stores the customer's N_KH_ID 'HX001' instead.
const QString kCustomerKey = QStringLiteral("KH00000001");
// What the picker lists in N_KH_S_NAME and what the message entry shows once a customer is picked.
const QString kShortName = QStringLiteral("华夏科技");
// The name the appointment card fills in after a customer is picked.
const QString kFullName = QStringLiteral("北京华夏科技有限公司");
// The appointment's subject, followed through the due list, the query grids and the exported
// SUMMARY.
const QString kSubject = QStringLiteral("年度服务回访");

// The texts of one column of a grid, top to bottom.
QStringList columnTexts(DataGrid* grid, const QString& field)
{
    QStringList texts;
    // Looks the column up by field name once, then reads every row the grid's model holds, so
    // hidden or filtered-out rows are not counted.
    const int column = grid->columnOf(field);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->cellText(row, column);
    return texts;
}

// The customer picker: the pinyin initials typed, 查询, 选择.
void pickCustomer(const QString& picture = {})
{
    // Expects exactly one hit for the initials, selects it and confirms. An empty picture skips
    // the screenshot, as the message entry does.
    insideModal<TFrmSelectCustomer>([picture](TFrmSelectCustomer* picker) {
        QTest::keyClicks(picker->LabeledEditJIANC, QStringLiteral("hxkj"));
        click(picker->ToolButtonChaXun);
        QCOMPARE(
            columnTexts(picker->DBGridResult, QStringLiteral("N_KH_S_NAME")), QStringList { kShortName });
        picker->DBGridResult->selectRow(0);
        if (!picture.isEmpty())
            screenshot(picker, picture);
        click(picker->ToolBtnSelect);
    });
}

// One row entered on 相关人员信息; sex is the combo item's text.
struct Contact {
    QString name;
    QString sex;
    QString post;
    QString mobile;
};

// One row entered on 来往信息.
struct ContactRecord {
    QString type; // the caption of its radio button
    QString subject;
    QString representative;
    QString course;
};

} // namespace

// QtTest runs the private slots in declaration order, and they share one window and one database.
// The contacts entered first are counted again by the message test, and the appointment key saved
// by the second slot is needed by the last.
class TestBusinessWalkthrough : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void contactsRecordsAndFeedback();
    void appointmentRemindedAndSignedOff();
    void messageForAnotherUser();
    void appointmentCalendarExported();

private:
    // Created once for the whole run and reset in cleanupTestCase only after the window has been
    // deleted.
    std::unique_ptr<OrgFixture> m_db;
    // A QPointer goes null if the window is destroyed elsewhere, so the delete in cleanupTestCase
    // then does nothing.
    QPointer<TfrmCustomerManagement> m_window;
    // Empty until appointmentRemindedAndSignedOff reads it from the card;
    // appointmentCalendarExported refuses to run without it.
    QString m_appointment; // N_ID of the appointment entered
};

void TestBusinessWalkthrough::initTestCase()
{
    m_db = std::make_unique<OrgFixture>();
    // Stops the whole run with the fixture's own error when the server is not reachable.
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
    // The customer, registered before; a second user of the program.
    QVERIFY(
        m_db->run(QStringLiteral("insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME, "
                                 "N_STATE, N_LIANXIREN, N_TEL) values(%1, 'HX001', '集团客户', %2, %3, "
                                 "'正常', '王建国', '010-6552 1234')")
                      .arg(sqlQuote(kCustomerKey), sqlQuote(kShortName), sqlQuote(kFullName))));
    // The user 'lisi' is the one the message is addressed to in messageForAnotherUser.
    QVERIFY(m_db->run(QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values(2, 'lisi', '')")));
    m_window = new TfrmCustomerManagement(clientEntries());
    m_window->show();
    // The window stays open for every later slot; each one opens its form through this window's
    // menu.
    screenshot(m_window, QStringLiteral("00_main_window"));
}

void TestBusinessWalkthrough::cleanupTestCase()
{
    // The window is deleted first, while the database fixture it was opened against still exists.
    delete m_window;
    m_db.reset();
}

void TestBusinessWalkthrough::contactsRecordsAndFeedback()
{
    // Cleared so the closing check sees only dialogs raised by this slot.
    Dialogs::clearShown();
    const QList<Contact> contacts = {
        { QStringLiteral("王建国"), QStringLiteral("男"), QStringLiteral("总经理"),
            QStringLiteral("13800138000") },
        { QStringLiteral("李芳"), QStringLiteral("女"), QStringLiteral("采购主管"),
            QStringLiteral("13912345678") },
    };
    const QString feedbackType = QStringLiteral("服务反馈");
    const QList<ContactRecord> records = {
        { QStringLiteral("业务联系"), QStringLiteral("首次拜访"), QStringLiteral("王建国"),
            QStringLiteral("介绍年度服务方案") },
        { feedbackType, QStringLiteral("系统上线反馈"), QStringLiteral("李芳"),
            QStringLiteral("上线后报表打印偏慢") },
        { QStringLiteral("客户回访"), QStringLiteral("季度回访"), QStringLiteral("王建国"),
            QStringLiteral("对处理结果满意") },
    };
    const QString linkedFeedback = QStringLiteral("报表打印偏慢");
    const QString pageFeedback = QStringLiteral("希望增加移动端");

    bool done = false;
    // The steps are armed before the N19 menu item that opens the register. Each nested dialog is
    // likewise armed before the tool button that opens it.
    insideModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* form) {
        QCOMPARE(form->customerKey(), kCustomerKey);
        CustomerPages* pages = form->PageControl1;
        screenshot(form, QStringLiteral("01_register"));

        // 相关人员信息: two contacts.
        pages->setCurrentWidget(pages->TabSheet2);
        for (const Contact& contact : contacts) {
            insideModal<TFrmPersonXinXi>([&](TFrmPersonXinXi* dialog) {
                typeChinese(dialog->LabeledEditName, contact.name);
                choose(dialog->ComboBoxSex, contact.sex);
                typeChinese(dialog->LabeledEditZhiWu, contact.post);
                QTest::keyClicks(dialog->LabeledEditShouJi, contact.mobile);
                // The loop variable refers to the list element itself, so only the first contact's
                // dialog is photographed.
                if (&contact == &contacts.first())
                    screenshot(dialog, QStringLiteral("02_contact_entry"));
                click(dialog->BtnSave);
            });
            click(pages->ToolButtonNewPerson);
        }
        QCOMPARE(columnTexts(pages->DBGridEhPerson, QStringLiteral("N_KH_NAME")),
            QStringList({ contacts[0].name, contacts[1].name }));
        screenshot(form, QStringLiteral("03_contacts"));

        // 来往信息: three records; "服务反馈" with its detail ticked opens the feedback entry.
        pages->setCurrentWidget(pages->TabSheet3);
        for (const ContactRecord& record : records) {
            // This decides whether the detail box is ticked and whether a feedback entry is
            // expected after the save.
            const bool withFeedback = record.type == feedbackType;
            insideModal<TFrmCustomerLaiWang>([&](TFrmCustomerLaiWang* dialog) {
                // The type is chosen by the radio button's caption, and typeText() confirms the
                // group took it.
                for (QRadioButton* type : dialog->RadioGroup1->findChildren<QRadioButton*>())
                    if (type->text() == record.type)
                        click(type);
                QCOMPARE(dialog->typeText(), record.type);
                typeChinese(dialog->LabeledEditZhuTi, record.subject);
                typeChinese(dialog->LabeledEditKHPerson, record.representative);
                typeChinese(dialog->MemoQingKuang, record.course);
                if (withFeedback) {
                    // The detail box has to be visible for this type before it can be ticked.
                    QVERIFY(dialog->CheckBox1->isVisible());
                    click(dialog->CheckBox1);
                    screenshot(dialog, QStringLiteral("04_contact_record_entry"));
                }
                click(dialog->BtnSave);
            });
            // This is armed together with the record dialog because it is that dialog's save, with
            // CheckBox1 ticked, that opens the feedback entry; the tool button does not.
            if (withFeedback)
                insideModal<TFrmCustomerFanKui>([&](TFrmCustomerFanKui* dialog) {
                    typeChinese(dialog->LabeledEditFKZhuTi, linkedFeedback);
                    typeChinese(dialog->LabeledEditKHPerson, record.representative);
                    typeChinese(dialog->MemoFKReiN, record.course);
                    screenshot(dialog, QStringLiteral("05_linked_feedback_entry"));
                    click(dialog->BtnSave);
                });
            click(pages->ToolButtonNewLaiWang);
        }
        QStringList types;
        for (const ContactRecord& record : records)
            types << record.type;
        // The grid lists the records in the order they were entered.
        QCOMPARE(columnTexts(pages->DBGridEhLaiWang, QStringLiteral("N_TYPE")), types);
        screenshot(form, QStringLiteral("06_contact_records"));

        // 反馈信息: the linked row, and one more entered on the page.
        pages->setCurrentWidget(pages->TabSheet4);
        insideModal<TFrmCustomerFanKui>([&](TFrmCustomerFanKui* dialog) {
            choose(dialog->ComboBoxFangShi, QStringLiteral("EMAIL反馈"));
            typeChinese(dialog->LabeledEditFKZhuTi, pageFeedback);
            typeChinese(dialog->MemoFKReiN, QStringLiteral("外出人员需要在手机上查看客户资料"));
            click(dialog->BtnSave);
        });
        click(pages->ToolButtonNewFanKui);
        // The feedback linked to the record comes first and the one entered on the page second.
        QCOMPARE(columnTexts(pages->DBGridEhFanKui, QStringLiteral("N_FK_NAME")),
            QStringList({ linkedFeedback, pageFeedback }));
        screenshot(form, QStringLiteral("07_feedback"));
        // Set only after every check. A failing QCOMPARE returns from the lambda early, leaving
        // this false, and the QVERIFY after the trigger then fails the slot.
        done = true;
        click(form->ToolBtnClose);
    });
    m_window->menuItem(QStringLiteral("N19"))->trigger();
    QVERIFY(done);

    const QString customer = sqlQuote(kCustomerKey);
    // Each contact appears as name, sex and post joined by spaces, the contacts in N_ID order
    // separated by commas.
    QCOMPARE(
        m_db->value(QStringLiteral("select group_concat(N_KH_NAME || ' ' || N_SEX || ' ' || N_ZHIWU, ',') "
                                   "from (select * from T_KH_OTHER where N_KH_ID_FK = %1 order by N_ID)")
                        .arg(customer)),
        QStringLiteral("王建国 男 总经理,李芳 女 采购主管"));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_KH_TOCH where N_KH_ID = %1").arg(customer)),
        int(records.size()));
    // Two feedback rows: the one entered from the record and the one entered on the page.
    QCOMPARE(
        m_db->count(QStringLiteral("select count(*) from T_KH_STATE where N_KH_ID_FK = %1").arg(customer)),
        2);
    // The feedback record links to the feedback row entered from it, and only that one does.
    const QString linkedKey = m_db->value(
        QStringLiteral("select N_ID from T_KH_STATE where N_FK_NAME = %1").arg(sqlQuote(linkedFeedback)));
    // A non-empty key keeps the N_XQ lookup from matching rows whose link is blank.
    QVERIFY(!linkedKey.isEmpty());
    // Only the 服务反馈 record points at that feedback row, and the count below shows that no other
    // record carries a link at all.
    QCOMPARE(m_db->value(QStringLiteral("select group_concat(N_TYPE) from T_KH_TOCH where N_XQ = %1")
                             .arg(sqlQuote(linkedKey))),
        feedbackType);
    QCOMPARE(
        m_db->count(QStringLiteral("select count(*) from T_KH_TOCH where N_XQ is not null and N_XQ <> ''")),
        1);
    // No message box was raised anywhere in the walk. If one was, its text becomes the failure
    // message.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
}

void TestBusinessWalkthrough::appointmentRemindedAndSignedOff()
{
    Dialogs::clearShown();
    // Tomorrow is used so that the due check, which runs today, finds the appointment.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    bool saved = false;
    insideModal<TFrmKeHuYuYue>([&](TFrmKeHuYuYue* card) {
        click(card->ToolBtnNew);
        // The key is read right after 新建, before saving, and kept for the query and iCalendar
        // checks.
        m_appointment = card->shownKey();
        pickCustomer(QStringLiteral("08_select_customer"));
        // BitBtn1 opens the picker that pickCustomer armed just before.
        click(card->BitBtn1);
        QCOMPARE(card->LabeledEditKHMC->text(), kFullName);
        card->DateTimePicker1->setDate(tomorrow);
        typeChinese(card->LabeledEditZhuTi, kSubject);
        // Both day fields are cleared and then typed as 1; they are stored as I_TX_DAY and
        // I_TX_PL, which the row check reads back as "1/1".
        for (QLineEdit* days : { card->EditBefore, card->EditNum }) {
            days->clear();
            QTest::keyClicks(days, QStringLiteral("1"));
        }
        screenshot(card, QStringLiteral("09_appointment_entry"));
        click(card->ToolBtnSave);
        // When the card has left editing, the save was accepted. Otherwise the last dialog's text
        // says why.
        QVERIFY2(!card->card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        saved = true;
        click(card->ToolBtnClose);
    });
    m_window->menuItem(QStringLiteral("NReserve"))->trigger();
    QVERIFY(saved);
    const QString where = QStringLiteral(" from T_KH_YUYUE where N_ID = ") + sqlQuote(m_appointment);
    // The stored row holds the customer's own code, tomorrow's date in ISO form, the 1/1 reminder
    // settings and the status 未签收.
    QCOMPARE(m_db->value(QStringLiteral("select N_KH_ID_FK || '|' || D_YY_DATE || '|' || I_TX_DAY || '/' || "
                                        "I_TX_PL || '|' || N_QS_ID_FK")
                 + where),
        QStringLiteral("HX001|%1|1/1|未签收").arg(tomorrow.toString(Qt::ISODate)));

    // The window's activation check, with the list the program shows.
    m_window->setDueAppointmentsHandler(showDueAppointments);
    // Later steps activate the window too; they are not about this list.
    const auto noList = qScopeGuard([this] { m_window->setDueAppointmentsHandler({}); });
    // The list is opened by CheckDueAppointments below, through the handler set above.
    QStringList listed;
    insideModal<TFrmKeHuYuYueTiXing>([&](TFrmKeHuYuYueTiXing* list) {
        listed = columnTexts(list->DBGridTotal, QStringLiteral("N_TITLE"));
        screenshot(list, QStringLiteral("10_due_appointments"));
        // The sign-off asks for confirmation; the preset Yes answers it, and the list's query is
        // then empty.
        Dialogs::setNextAnswer(QMessageBox::Yes);
        click(list->Button1);
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("签收后将不再提示，确实要签收吗？"));
        QCOMPARE(list->ADOQryTotal->RecordCount(), 0);
        // Button3 closes the list.
        click(list->Button3);
    });
    // True because the check found a due appointment and showed the list.
    QVERIFY(m_window->CheckDueAppointments());
    QCOMPARE(listed, QStringList { kSubject });
    // The sign-off is stored in N_QS_ID_FK.
    QCOMPARE(m_db->value(QStringLiteral("select N_QS_ID_FK") + where), QStringLiteral("已签收"));
    // Once signed off, the same appointment is no longer due, so a second check finds nothing.
    QVERIFY(!m_window->CheckDueAppointments());
}

void TestBusinessWalkthrough::messageForAnotherUser()
{
    Dialogs::clearShown();
    const QString text = QStringLiteral("下午三点前回电确认续约");
    // A minute ahead keeps the message in the future.
    const QDateTime when = QDateTime::currentDateTime().addSecs(60);
    bool added = false;
    insideModal<TFrmCustomerMessageGuanLi>([&](TFrmCustomerMessageGuanLi* form) {
        // A minute after midnight is no longer today's.
        if (when.date() != QDate::currentDate())
            click(form->RadioButton3);
        // The entry is armed before SpeedButtonADD; BitBtn1 inside it opens the picker that
        // pickCustomer arms.
        insideModal<TFrmCustomerMessage>([&](TFrmCustomerMessage* entry) {
            pickCustomer();
            click(entry->BitBtn1);
            QCOMPARE(entry->Edit1->text(), kShortName);
            typeChinese(entry->Memo1, text);
            // 'lisi' is the second user inserted in initTestCase.
            choose(entry->ComboBox1, QStringLiteral("lisi"));
            entry->DBDateTimeEditEh1->setDateTime(when);
            screenshot(entry, QStringLiteral("11_message_entry"));
            click(entry->Button1);
        });
        click(form->SpeedButtonADD);
        QCOMPARE(columnTexts(form->DBGridEh1, QStringLiteral("N_CONTET")), QStringList { text });
        // Below the list: the message's customer with its contacts.
        QCOMPARE(form->ADOQueryPerson->RecordCount(), 2);
        screenshot(form, QStringLiteral("12_messages"));
        added = true;
        click(form->SpeedButtonclose);
    });
    m_window->menuItem(QStringLiteral("N35"))->trigger();
    QVERIFY(added);
    // The row holds the customer's N_ID key, the addressee, '是' in N_ACCPET, and the registering
    // user admin.
    QCOMPARE(m_db->value(QStringLiteral("select N_KH_ID_FK || '|' || N_OBJECT || '|' || N_ACCPET || '|' || "
                                        "N_REG_NAME from T_KH_ACTION where N_CONTET = %1")
                             .arg(sqlQuote(text))),
        kCustomerKey + QStringLiteral("|lisi|是|admin"));
}

void TestBusinessWalkthrough::appointmentCalendarExported()
{
    Dialogs::clearShown();
    // The appointment comes from appointmentRemindedAndSignedOff.
    QVERIFY(!m_appointment.isEmpty());
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday (3) this steps 1 − 3 = −2
    // days; on a Sunday (7) it steps −6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // On a Sunday tomorrow starts the next week; the range reaches it.
    const QDate lastDay = std::max(monday.addDays(6), tomorrow);
    QTemporaryDir folder;
    // The name has no extension; the export adds ".ics", which is where the file is read back
    // below.
    const QString path = folder.filePath(QStringLiteral("本周预约"));
    bool exported = false;
    // The steps are armed before NBusinessQry opens the query form.
    insideModal<TfrmKeHuYuYueQry>([&](TfrmKeHuYuYueQry* form) {
        form->DBDateTimeEditEh1->setDateValue(monday);
        form->DBDateTimeEditEh2->setDateValue(lastDay);
        click(form->ToolBtnQry);
        QCOMPARE(columnTexts(form->DBGridTotal, QStringLiteral("N_TITLE")), QStringList { kSubject });
        screenshot(form, QStringLiteral("13_appointment_query"));

        click(form->ToolBtnCalendar);
        QVERIFY(form->calendarShown());
        form->CalendarYuYue->setSelectedDate(tomorrow);
        // Tomorrow, the day with the appointment, is bold, and today, which has none, is not.
        QCOMPARE(form->CalendarYuYue->dateTextFormat(tomorrow).fontWeight(), int(QFont::Bold));
        QVERIFY(form->CalendarYuYue->dateTextFormat(today).fontWeight() != QFont::Bold);
        // The day grid follows the selected date and shows only tomorrow's appointment.
        QCOMPARE(columnTexts(form->DBGridDay, QStringLiteral("N_TITLE")), QStringList { kSubject });
        screenshot(form, QStringLiteral("14_appointment_calendar"));

        // The save dialog raised by ToolBtnIcs is answered with this path.
        Dialogs::setNextFileName(path);
        click(form->ToolBtnIcs);
        QVERIFY2(Dialogs::lastShown().text.startsWith(QStringLiteral("已导出 1 个预约")),
            qPrintable(Dialogs::lastShown().text));
        exported = true;
        click(form->ToolBtnExit);
    });
    m_window->menuItem(QStringLiteral("NBusinessQry"))->trigger();
    QVERIFY(exported);

    QFile file(path + QStringLiteral(".ics"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    ICalendarComponent calendar;
    QString error;
    // Parses the written file and reports the parser's error if the parse fails.
    QVERIFY2(readICalendar(file.readAll(), &calendar, &error), qPrintable(error));
    QCOMPARE(calendar.components.size(), 1);
    const ICalendarComponent& event = calendar.components.first();
    // The UID starts with the appointment's N_ID followed by '@'.
    QVERIFY(event.text(QStringLiteral("UID")).startsWith(m_appointment + u'@'));
    QCOMPARE(event.text(QStringLiteral("SUMMARY")), kSubject);
    // DTSTART holds only a date in the yyyyMMdd form, with no time part.
    QCOMPARE(event.value(QStringLiteral("DTSTART")), tomorrow.toString(QStringLiteral("yyyyMMdd")));
}

QTEST_MAIN(TestBusinessWalkthrough)
#include "tst_business_walkthrough.moc"
