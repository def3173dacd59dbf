// The corporate and individual customer registers on a real server: the
// record life cycle (new, save, delete, cancel), the required fields, the
// lost check, the duplicate warning, the quick search with pinyin, the
// drop-down list, the finder, opening on a customer and printing.
#include "client/customers/CustomerDuplicates.h"
#include "client/customers/CustomerLiuShiYY.h"
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerXinXi.h"
#include "client/customers/SelectCustomer.h"
#include "client/settings/select_person.h"
#include "tests/support/AdminLogin.h"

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

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace qxd;

namespace {

using Values = QList<QPair<QString, QString>>;

// The modal dialogs that opened while `action` ran; each is closed without OK.
int modalDialogsDuring(const std::function<void()>& action)
{
    // A 5 ms timer looks for the active modal widget and, if it is a dialog, counts and rejects
    // it. Timers fire only while an event loop runs, so a dialog is seen once its own loop is
    // running. A result of 0 means no modal dialog came up while action ran.
    int seen = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++seen;
            // Rejecting closes the dialog as cancelled. The call blocked inside action then
            // continues, and the same dialog is not counted twice.
            dialog->reject();
        }
    });
    watch.start();
    action();
    // watch stops when it goes out of scope on return, so no later dialog is touched.
    return seen;
}

// Keys of the browse set's rows, in its row order. Tests compare this list with the keys a search
// or a delete should leave.
QStringList browseKeys(TFrmCustomerXinXi& form)
{
    QStringList keys;
    ClientDataSet* browse = form.card()->browseSet();
    const int column = browse->columnIndex(QStringLiteral("N_ID"));
    for (int row = 0; row < browse->RecordCount(); ++row)
        keys << browse->value(row, column).toString();
    return keys;
}

// A new entry with the required fields filled.
void enterNew(
    TFrmCustomerXinXi& form, const QString& shortName, const QString& fullName, const QString& tel = {})
{
    // New comes first: it puts the card into entry mode and prefills the code with the new key,
    // which later steps read through customerKey.
    form.ToolBtnNew->click();
    form.LabeledEditJIANC->setText(shortName);
    form.LabeledEditQUANC->setText(fullName);
    form.LabeledEditTel->setText(tel);
    // The salesperson is the same name addCustomer writes, so the required check for it passes.
    form.LabeledEdit1->setText(QStringLiteral("张业务"));
}

} // namespace

// One fixture and login serve all slots, and init empties the customer and contact tables before
// each one. Dictionary entries and report templates from initTestCase stay for the whole run.
class TstCustomerRegister : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;

    QString value(const QString& sql)
    {
        const RowSet rows = m_client->read(QStringLiteral("1"), sql);
        // First cell of the first row as text, or an empty string when the query returns no row.
        return rows.rows.isEmpty() ? QString() : valueText(rows.rows.first().first());
    }
    // Text that is not a number gives 0.
    int count(const QString& sql) { return value(sql).toInt(); }
    void run(const QString& sql) { QVERIFY2(m_client->run(QStringLiteral("1"), sql), qPrintable(sql)); }
    int logCount(const QString& remark, const QString& event)
    {
        // Log rows are read through the provider DataSetProviderLogFile. Only rows of the 客户管理
        // module with this remark and event are counted.
        const RowSet rows = m_client->read(QStringLiteral("1"),
            QStringLiteral(
                "select count(*) from LogFile where Remark = %1 and Ting = %2 and Table_CZ = '客户管理'")
                .arg(sqlQuote(remark), sqlQuote(event)),
            QStringLiteral("DataSetProviderLogFile"));
        return rows.rows.isEmpty() ? 0 : valueText(rows.rows.first().first()).toInt();
    }
    // A customer written behind the client's back; `extra` sets further columns.
    void addCustomer(const QString& key, const QString& kind, const QString& shortName,
        const QString& fullName, const Values& extra = {})
    {
        // The key doubles as the code, and the salesperson gets a fixed name. An extra pair naming
        // one of these six columns replaces its value; any other pair is added. So {N_KH_ID,
        // A-100} changes the code and {N_TEL, 111} adds a column.
        QStringList columns { QStringLiteral("N_ID"), QStringLiteral("N_KH_ID"), QStringLiteral("N_KY_TYPE"),
            QStringLiteral("N_KH_S_NAME"), QStringLiteral("N_KH_NAME"), QStringLiteral("N_YWYG_ID") };
        QStringList values { sqlQuote(key), sqlQuote(key), sqlQuote(kind), sqlQuote(shortName),
            sqlQuote(fullName), sqlQuote(QStringLiteral("张业务")) };
        for (const auto& [column, text] : extra) {
            const int at = columns.indexOf(column);
            if (at >= 0)
                values[at] = sqlQuote(text);
            else {
                columns << column;
                values << sqlQuote(text);
            }
        }
        // Every value goes through sqlQuote, so names with quotes such as O'Neil are stored as
        // written.
        run(QStringLiteral("insert into T_KH_INFO(%1) values(%2)")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }
    // N_KY_TYPE texts of the two registers. The corporate form lists only the first and the
    // individual form only the second.
    QString corporate() const { return QStringLiteral("集团客户"); }
    QString individual() const { return QStringLiteral("个人客户"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_client = std::make_unique<ClientFixture>();
        // Only connectClient here, not the fixture's logInAsAdmin; the login is done on the data
        // module's socket connection below.
        QVERIFY2(m_client->isReady() && m_client->connectClient(), qPrintable(m_client->lastError()));
        QVERIFY(qxd::test::logInAsAdmin(*frmDataModule->SocketConnection1));
        // Global login values are set directly; saved customers later expect admin in N_REG_NAME
        // and in the log.
        LoginUserName = QStringLiteral("admin");
        LoginUserCode = QStringLiteral("1");
        ProviderName = QStringLiteral("DataSetProvider1");
        // The delivered print templates, where the client program finds them.
        QDir(m_client->clientFolder()).mkpath(QStringLiteral("report"));
        // QXD_SOURCE_DIR must be a string literal, joined to the path at compile time.
        const QDir source(QStringLiteral(QXD_SOURCE_DIR "/resources/report"));
        // QFile::copy does not overwrite, so a template already in the client folder is kept.
        for (const QString& name : source.entryList({ QStringLiteral("*.fr3") }))
            QFile::copy(source.filePath(name), m_client->clientFolder() + QStringLiteral("report/") + name);
        // The dictionary entries get numbers 101 to 105 through the pre-increment. Their texts
        // include 流失, chosen later in the state box, and 展会 and 洽谈, stored for the search tests.
        int entry = 100;
        for (const auto& [category, text] : { std::pair { "17", "正常" }, std::pair { "17", "流失" },
                 std::pair { "30", "展会" }, std::pair { "16", "普通" }, std::pair { "18", "洽谈" } })
            run(QStringLiteral(
                "insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values('%1', '%2', '%3')")
                    .arg(++entry)
                    .arg(QLatin1String(category), QString::fromUtf8(text)));
    }

    void init()
    {
        // Customers and contacts are emptied before each slot. Other tables a slot fills, such as
        // JCGL_YGWH or T_KH_XS, are cleared by that slot itself.
        run(QStringLiteral("delete from T_KH_INFO"));
        run(QStringLiteral("delete from T_KH_OTHER"));
        Dialogs::clearShown();
        // DialogConfirmed is reset together with the shown messages, so neither carries over from
        // the previous slot.
        DialogConfirmed = false;
    }

    // 新增 → 保存: the row as typed, its log entry, the saved customer shown and current; 打印 prints it.
    void newCustomerIsSavedAndCurrent()
    {
        // Two stored customers, so the form opens on the first, 甲, and the new one must become
        // current over them.
        addCustomer(
            QStringLiteral("KH90000001"), corporate(), QStringLiteral("甲"), QStringLiteral("甲公司"));
        addCustomer(
            QStringLiteral("KH90000002"), corporate(), QStringLiteral("乙"), QStringLiteral("乙公司"));
        TFrmCustomerXinXi form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("集团客户信息"));
        QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("甲"));
        // Panel3 stays hidden until Button1 shows it.
        QVERIFY(!form.Panel3->isVisible());

        // NextBillNo is read before New, and the key New takes is expected one higher, as KH and
        // eight zero-padded digits. A reading of 41 gives KH00000042.
        const QString expectedKey = QStringLiteral("KH%1").arg(
            NextBillNo(QStringLiteral("T_KH_INFO"), 2).toInt() + 1, 8, 10, QLatin1Char('0'));
        enterNew(
            form, QStringLiteral("丙'记"), QStringLiteral("丙科技有限公司"), QStringLiteral("010-1234 5678"));
        QVERIFY(form.card()->isEditing());
        QCOMPARE(form.LabeledEditBH->text(), expectedKey); // the code is prefilled with the key
        // A customer being entered has no arrears yet.
        QCOMPARE(form.PageControl1->Label8->text(), QStringLiteral("     欠款总额：0元"));
        // The detail pages and Panel1 are disabled while the new customer is being entered.
        QVERIFY(!form.PageControl1->isEnabled());
        QVERIFY(!form.Panel1->isEnabled());
        // The code is typed over; the key stays KH plus digits, as the queries by expectedKey
        // show.
        form.LabeledEditBH->setText(QStringLiteral("C-001"));
        form.ComboBoxState->setCurrentText(QStringLiteral("流失")); // an insert never asks for a reason
        // A two-line remark must keep its line break.
        form.MemoBeiZhu->setPlainText(QStringLiteral("第一行\n第二行"));
        form.Button1->click();
        QVERIFY(form.Panel3->isVisible());
        form.ComboBoxGuiMo->setCurrentText(QStringLiteral("50-150人"));
        form.LabeledEditBank->setText(QStringLiteral("工商银行"));
        // A blank registration date must be stored as null.
        form.DateTimePickerZhuCe->setBlank();

        // Saving opens no modal dialog at all: no loss reason although the state is 流失, and no
        // duplicate warning.
        QCOMPARE(modalDialogsDuring([&] { form.ToolBtnSave->click(); }), 0);
        // On failure, the last shown message explains why the save did not finish.
        QVERIFY2(!form.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        const QString where = QStringLiteral(" from T_KH_INFO where N_ID = '%1'").arg(expectedKey);
        QCOMPARE(value(QStringLiteral("select N_KH_S_NAME") + where), QStringLiteral("丙'记"));
        QCOMPARE(value(QStringLiteral("select N_KH_ID") + where), QStringLiteral("C-001"));
        QCOMPARE(value(QStringLiteral("select N_KY_TYPE") + where), corporate());
        QCOMPARE(value(QStringLiteral("select N_REMARK") + where), QStringLiteral("第一行\n第二行"));
        QCOMPARE(value(QStringLiteral("select N_GUEIM") + where), QStringLiteral("50-150人"));
        QCOMPARE(value(QStringLiteral("select N_KAIHH") + where), QStringLiteral("工商银行"));
        QCOMPARE(value(QStringLiteral("select N_REG_NAME") + where), QStringLiteral("admin"));
        QCOMPARE(
            count(QStringLiteral("select count(*)") + where + QStringLiteral(" and D_REG_DATE is null")), 1);
        // D_LS_DATE and N_LSYY stay null, since the state was set on an insert.
        QCOMPARE(count(QStringLiteral("select count(*)") + where
                     + QStringLiteral(" and D_LS_DATE is null and N_LSYY is null")),
            1);
        // The log remark carries the short name with its quote.
        QCOMPARE(logCount(QStringLiteral("新增客户：丙'记"), QStringLiteral("新增")), 1);

        // After the save, the new customer is current on the card and in the browse set.
        QCOMPARE(form.customerKey(), expectedKey);
        QCOMPARE(form.card()->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString(), expectedKey);
        QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("丙'记"));
        // The status bar names the registering user.
        QCOMPARE(form.StatusPanel0->text(), QStringLiteral("制单人:admin"));
        QCOMPARE(form.PageControl1->Label8->text(), QStringLiteral("     欠款总额：0元"));

        // lastPreview returns the report of this print. It uses template CustomerXinXi.fr3, copied
        // in initTestCase, has the full name and key in its body, and has no warnings.
        form.ToolBtnPrint->click();
        const auto printed = ReportRunner::lastPreview();
        QCOMPARE(printed.templateName, QStringLiteral("CustomerXinXi.fr3"));
        QVERIFY(printed.report.body.contains(QStringLiteral("丙科技有限公司")));
        QVERIFY(printed.report.body.contains(expectedKey));
        QCOMPARE(printed.report.warnings, QStringList());
    }

    void requiredFieldsRefused_data()
    {
        // field is the objectName of one box. enterNew fills all four boxes, then that box gets
        // the typed text.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << "LabeledEditBH"
                              << ""
                              << "请输入客户编码!";
        QTest::newRow("short name") << "LabeledEditJIANC"
                                    << ""
                                    << "请输入客户简称!";
        // Three blanks alone count as an empty full name.
        QTest::newRow("full name blanks") << "LabeledEditQUANC"
                                          << "   "
                                          << "请输入客户全称!";
        QTest::newRow("salesperson") << "LabeledEdit1"
                                     << ""
                                     << "请选择业务员!";
    }

    void requiredFieldsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TFrmCustomerXinXi form;
        form.show();
        enterNew(form, QStringLiteral("丁"), QStringLiteral("丁公司"));
        // findChild looks the box up by the objectName given in the data row.
        form.findChild<QLineEdit*>(field)->setText(typed);
        form.ToolBtnSave->click();
        QCOMPARE(Dialogs::lastShown().text, message);
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
        QVERIFY(form.card()->isEditing());
        // Only the short-name row changes the short name; the others still show 丁.
        QCOMPARE(form.LabeledEditJIANC->text(),
            field == QLatin1String("LabeledEditJIANC") ? typed : QStringLiteral("丁"));
        // T_KH_INFO was emptied in init, so 0 proves the refused save stored nothing.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO")), 0);
    }

    // Changing the state to 流失 asks the reason; cancelling stores nothing and
    // stays in edit; confirming stores the server date and the reason once.
    void lostCheck()
    {
        // Starts in state 正常, so choosing 流失 is a change.
        addCustomer(QStringLiteral("KH90000010"), corporate(), QStringLiteral("戊"), QStringLiteral("戊公司"),
            { { QStringLiteral("N_STATE"), QStringLiteral("正常") } });
        const QString where = QStringLiteral(" from T_KH_INFO where N_ID = 'KH90000010'");
        TFrmCustomerXinXi form;
        form.show();
        form.ToolBtnMod->click();
        form.ComboBoxState->setCurrentText(QStringLiteral("流失"));
        // A second edit besides the state, to see that declining the reason keeps every typed
        // field.
        form.LabeledEditPerson->setText(QStringLiteral("新联系人"));

        QString shownName;
        // The reason dialog shows the full name 戊公司 in Label3. Button2 declines; Button1 confirms.
        whenModal<TfrmCustomerLiuShiYY>([&](TfrmCustomerLiuShiYY* dialog) {
            shownName = dialog->Label3->text();
            dialog->Edit1->setText(QStringLiteral("不要"));
            dialog->Button2->click();
        });
        form.ToolBtnSave->click();
        QCOMPARE(shownName, QStringLiteral("戊公司"));
        QVERIFY(form.card()->isEditing());
        QCOMPARE(form.LabeledEditPerson->text(), QStringLiteral("新联系人"));
        QCOMPARE(value(QStringLiteral("select N_STATE") + where), QStringLiteral("正常"));
        QCOMPARE(count(QStringLiteral("select count(*)") + where
                     + QStringLiteral(" and D_LS_DATE is null and N_LSYY is null")),
            1);
        // A declined save writes no log entry.
        QCOMPARE(logCount(QStringLiteral("修改客户：戊"), QStringLiteral("修改")), 0);

        whenModal<TfrmCustomerLiuShiYY>([](TfrmCustomerLiuShiYY* dialog) {
            dialog->Edit1->setText(QStringLiteral("价格'太高"));
            dialog->Button1->click();
        });
        form.ToolBtnSave->click();
        QVERIFY2(!form.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(value(QStringLiteral("select N_STATE") + where), QStringLiteral("流失"));
        QCOMPARE(value(QStringLiteral("select N_LSYY") + where), QStringLiteral("价格'太高"));
        // The loss date is the server's date, read through ServerDateText.
        QCOMPARE(value(QStringLiteral("select D_LS_DATE") + where), ServerDateText(QStringLiteral("Date")));
        QCOMPARE(value(QStringLiteral("select N_LIANXIREN") + where), QStringLiteral("新联系人"));

        // Saved again with 流失 unchanged: no question, the loss stays as it was.
        run(QStringLiteral("update T_KH_INFO set D_LS_DATE = '2001-02-03' where N_ID = 'KH90000010'"));
        // D_LS_DATE was set to 2001-02-03 behind the form, so a save that wrote the date again
        // would show as a changed value.
        form.ToolBtnMod->click();
        form.LabeledEditPerson->setText(QStringLiteral("再次"));
        // With 流失 unchanged, no reason is asked and no modal dialog opens.
        QCOMPARE(modalDialogsDuring([&] { form.ToolBtnSave->click(); }), 0);
        QVERIFY2(!form.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(value(QStringLiteral("select D_LS_DATE") + where), QStringLiteral("2001-02-03"));
        QCOMPARE(value(QStringLiteral("select N_LSYY") + where), QStringLiteral("价格'太高"));
        QCOMPARE(value(QStringLiteral("select N_LIANXIREN") + where), QStringLiteral("再次"));
    }

    // 删除 removes the customer row only and shows the row before it.
    void deleteKeepsDetails()
    {
        // Each key doubles as the short name.
        for (const char* key : { "KH90000021", "KH90000022", "KH90000023" })
            addCustomer(QLatin1String(key), corporate(), QLatin1String(key), QStringLiteral("公司"));
        // One contact for the middle customer; it must survive the delete.
        run(QStringLiteral(
            "insert into T_KH_OTHER(N_ID, N_KH_ID_FK, N_KH_NAME) values('1', 'KH90000022', '联系人甲')"));
        TFrmCustomerXinXi form;
        form.show();
        // Next moves from the first customer to KH90000022.
        form.ToolBtnNext->click();
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000022"));
        QCOMPARE(form.PageControl1->ADOQueryPerson->RecordCount(), 1);
        // A No answer keeps the customer.
        Dialogs::setNextAnswer(QMessageBox::No);
        form.ToolBtnDel->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
        QCOMPARE(Dialogs::lastShown().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO where N_ID = 'KH90000022'")), 1);
        form.ToolBtnDel->click(); // Yes
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO where N_ID = 'KH90000022'")), 0);
        // The deleted customer's contact is still stored; the delete touches T_KH_INFO only.
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_OTHER where N_KH_ID_FK = 'KH90000022'")), 1);
        QCOMPARE(logCount(QStringLiteral("删除客户：KH90000022"), QStringLiteral("删除")), 1);
        // The card moves to the row before the deleted one, and the browse list keeps the other
        // two keys in order.
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000021"));
        QCOMPARE(
            browseKeys(form), QStringList({ QStringLiteral("KH90000021"), QStringLiteral("KH90000023") }));
    }

    // 取消 after 修改 shows the stored row again; after 新增 the shown customer
    // comes back and the allocated key stays used.
    void cancelRestores()
    {
        // Stored with phone 111, so both edited fields can be seen restored.
        addCustomer(QStringLiteral("KH90000031"), corporate(), QStringLiteral("己"), QStringLiteral("己公司"),
            { { QStringLiteral("N_TEL"), QStringLiteral("111") } });
        TFrmCustomerXinXi form;
        form.show();
        form.ToolBtnMod->click();
        form.LabeledEditJIANC->setText(QStringLiteral("改了"));
        form.LabeledEditTel->setText(QStringLiteral("222"));
        // Cancel reloads the card from the stored row, and the database still holds 己.
        form.ToolBtnCancel->click();
        QVERIFY2(!form.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("己"));
        QCOMPARE(form.LabeledEditTel->text(), QStringLiteral("111"));
        QCOMPARE(value(QStringLiteral("select N_KH_S_NAME from T_KH_INFO")), QStringLiteral("己"));

        // After New and Cancel, NextBillNo reads one higher than before: a key New took is not
        // given back.
        const int before = NextBillNo(QStringLiteral("T_KH_INFO"), 2).toInt();
        form.ToolBtnNew->click();
        form.ToolBtnCancel->click();
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000031"));
        QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("己"));
        // Back on the shown customer, the card is read-only again.
        QVERIFY(form.LabeledEditJIANC->isReadOnly());
        QCOMPARE(NextBillNo(QStringLiteral("T_KH_INFO"), 2).toInt(), before + 1);
    }

    void quickSearch_data()
    {
        // typed goes into LabeledEditQry. found lists the keys expected, in key order.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // a, b and c are the three corporate customers added in quickSearch. The individual 王五
        // never appears in the corporate register.
        const QStringList a { QStringLiteral("KH90000041") }, b { QStringLiteral("KH90000042") },
            c { QStringLiteral("KH90000043") };
        // The rows match on code, short name, contact, source, stage, state and level of the
        // customers set up in quickSearch.
        QTest::newRow("code") << "A-100" << a;
        QTest::newRow("short name") << "上海" << b;
        QTest::newRow("contact") << "张三" << a;
        QTest::newRow("source") << "网络" << b;
        QTest::newRow("stage") << "签约" << b;
        QTest::newRow("state") << "流失" << b;
        QTest::newRow("level") << "VIP" << a;
        // The pinyin of 北京科技 matches as initials or full syllables, in any case and with a blank
        // between them.
        QTest::newRow("pinyin initials") << "bjkj" << a;
        QTest::newRow("full pinyin") << "beijing" << a;
        QTest::newRow("pinyin in capitals") << "BJKJ" << a;
        QTest::newRow("pinyin with a blank") << "Bei Jing" << a;
        // A quote in the typed text must be matched, not break the query.
        QTest::newRow("quote") << "O'Ne" << c;
        // % is taken literally, not as a LIKE wildcard, so nothing matches 100%.
        QTest::newRow("percent is literal") << "100%" << QStringList();
        QTest::newRow("other kind") << "王五" << QStringList();
        // Blanks alone give the whole corporate register.
        QTest::newRow("all corporate") << "  " << (a + b + c);
    }

    // Typing filters the register by the conditions and the pinyin key, this kind only.
    void quickSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Customer a carries every searchable column; b differs from it in source, stage and
        // state.
        addCustomer(QStringLiteral("KH90000041"), corporate(), QStringLiteral("北京科技"),
            QStringLiteral("北京科技有限公司"),
            { { QStringLiteral("N_KH_ID"), QStringLiteral("A-100") },
                { QStringLiteral("N_LIANXIREN"), QStringLiteral("张三") },
                { QStringLiteral("N_KH_LY"), QStringLiteral("展会") },
                { QStringLiteral("N_KY_PHASE"), QStringLiteral("洽谈") },
                { QStringLiteral("N_STATE"), QStringLiteral("正常") },
                { QStringLiteral("N_KH_JB"), QStringLiteral("VIP") } });
        addCustomer(QStringLiteral("KH90000042"), corporate(), QStringLiteral("上海贸易"),
            QStringLiteral("上海贸易公司"),
            { { QStringLiteral("N_KH_LY"), QStringLiteral("网络") },
                { QStringLiteral("N_KY_PHASE"), QStringLiteral("签约") },
                { QStringLiteral("N_STATE"), QStringLiteral("流失") } });
        addCustomer(QStringLiteral("KH90000043"), corporate(), QStringLiteral("O'Neil"),
            QStringLiteral("O'Neil Ltd"));
        addCustomer(
            QStringLiteral("KH90000044"), individual(), QStringLiteral("王五"), QStringLiteral("王五"));
        TFrmCustomerXinXi form;
        form.show();
        // zzz first empties the list and the card, so the next search must fill both again. The
        // QTRY checks wait because the list may change after setText returns.
        form.LabeledEditQry->setText(QStringLiteral("zzz")); // nothing: the card empties
        QTRY_COMPARE(browseKeys(form), QStringList());
        QCOMPARE(form.LabeledEditJIANC->text(), QString());
        QVERIFY(!form.ToolBtnMod->isEnabled());
        form.LabeledEditQry->setText(typed);
        QTRY_COMPARE(browseKeys(form), found);
        // customerKey is the first key found, or an empty string when none is found, since
        // value(0) of an empty list gives an empty QString.
        QCOMPARE(form.customerKey(), found.value(0));
        // Each expected list is within kSearchLimit, so there is no hint of more.
        QVERIFY(!form.searchHasMore());
    }

    // More matches than a search lists: the first ones in key order, and a
    // hint; the same whether the index finds them or, when very many
    // customers hold the text, the customers are read in key order.
    void searchSaysWhenThereAreMore_data()
    {
        // One customer beyond kSearchLimit, and one beyond kSearchIndexProbeLimit, past which the
        // search reads customers in key order instead of through the index.
        QTest::addColumn<int>("customers");
        QTest::newRow("through the index") << TFrmCustomerXinXi::kSearchLimit + 1;
        QTest::newRow("in key order") << kSearchIndexProbeLimit + 1;
    }
    void searchSaysWhenThereAreMore()
    {
        QFETCH(int, customers);
        // Keys are KH9 plus i padded to seven digits: customer 1 is KH90000001, customer 201 is
        // KH90000201.
        for (int i = 1; i <= customers; ++i)
            addCustomer(QStringLiteral("KH9%1").arg(i, 7, 10, QLatin1Char('0')), corporate(),
                QStringLiteral("杭州%1").arg(i), QStringLiteral("杭州公司%1").arg(i));
        // The form is not shown; searchNow runs the search at once, with no typing to wait for.
        TFrmCustomerXinXi form;
        QStringList firstKeys;
        // Expected: the first kSearchLimit keys in key order.
        for (int i = 1; i <= TFrmCustomerXinXi::kSearchLimit; ++i)
            firstKeys << QStringLiteral("KH9%1").arg(i, 7, 10, QLatin1Char('0'));
        // The text and its pinyin reach the same first keys, and both report that there are more.
        for (const QString& typed : { QStringLiteral("杭州公司"), QStringLiteral("hangzhou") }) {
            form.searchNow(typed);
            QCOMPARE(browseKeys(form), firstKeys);
            QVERIFY(form.searchHasMore());
        }
        QVERIFY(!form.LabelQryMore->text().isEmpty());
        // A narrower text finds one customer, and the hint is cleared.
        form.searchNow(QStringLiteral("杭州201"));
        QCOMPARE(browseKeys(form), QStringList { QStringLiteral("KH90000201") });
        QVERIFY(!form.searchHasMore());
        QVERIFY(form.LabelQryMore->text().isEmpty());
    }

    // The drop-down list and the finder bring a customer onto the card, also
    // one the quick search had left out; a customer of the other kind is not shown.
    void dropDownAndFinder()
    {
        // Two corporate customers, and an individual whose name also reads nanjing.
        addCustomer(QStringLiteral("KH90000051"), corporate(), QStringLiteral("北京科技"),
            QStringLiteral("北京科技公司"));
        addCustomer(QStringLiteral("KH90000052"), corporate(), QStringLiteral("南京商贸"),
            QStringLiteral("南京商贸公司"), { { QStringLiteral("N_TEL"), QStringLiteral("025-1") } });
        addCustomer(QStringLiteral("KH90000053"), individual(), QStringLiteral("南京个人"),
            QStringLiteral("南京个人"));
        TFrmCustomerXinXi form;
        form.show();
        // The quick search leaves only 北京 in the browse list, so 南京商贸 is outside it when the
        // drop-down picks it.
        form.searchNow(QStringLiteral("北京"));
        // BitBtnQry shows the drop-down panel Panel4.
        form.BitBtnQry->click();
        QVERIFY(form.Panel4->isVisible());
        // nanjing fits 南京商贸 and 南京个人, but the individual is left out, so one row remains.
        form.LabeledEdit2->setText(QStringLiteral("nanjing"));
        QTRY_COMPARE(form.CDSKH->RecordCount(), 1);
        QCOMPARE(form.DBGridEh2->cellText(0, 1), QStringLiteral("南京商贸"));
        // Button2 takes the chosen row onto the card and hides the panel; the card then shows that
        // customer's phone.
        form.Button2->click();
        QVERIFY(!form.Panel4->isVisible());
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000052"));
        QCOMPARE(form.LabeledEditTel->text(), QStringLiteral("025-1"));

        // The finder searches by short name and its select brings 北京科技 onto the card.
        whenModal<TFrmSelectCustomer>([](TFrmSelectCustomer* finder) {
            finder->LabeledEditJIANC->setText(QStringLiteral("北京科技"));
            finder->ToolButtonChaXun->click();
            finder->ToolBtnSelect->click();
        });
        form.ToolButtonQry->click();
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000051"));

        // This time the finder selects the individual 南京个人. It is not shown, so the card stays on
        // KH90000051.
        whenModal<TFrmSelectCustomer>([](TFrmSelectCustomer* finder) {
            finder->LabeledEditJIANC->setText(QStringLiteral("南京个人"));
            finder->ToolButtonChaXun->click();
            finder->ToolBtnSelect->click();
        });
        form.ToolButtonQry->click();
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000051"));
    }

    void staffPickerFillsSalesperson()
    {
        // One staff row, so the picker's select takes it.
        run(QStringLiteral("delete from JCGL_YGWH"));
        run(QStringLiteral("insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) values('1', '李业务', '')"));
        TFrmCustomerXinXi form;
        form.show();
        enterNew(form, QStringLiteral("庚"), QStringLiteral("庚公司"));
        // Emptied so the name can come only from the picker.
        form.LabeledEdit1->clear();
        whenModal<TfrmSelect_Person>([](TfrmSelect_Person* picker) { picker->ToolBtnSelect->click(); });
        form.BitBtn2->click();
        QCOMPARE(form.LabeledEdit1->text(), QStringLiteral("李业务"));
    }

    void duplicateWarning_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("fax");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("same"); // what the dialog says the two have in common
        // The stored customer is 西湖 / 杭州西湖有限公司, with phone 0571-8888 1234 and fax 057166667777.
        // Blanks around the typed full name are ignored.
        QTest::newRow("same full name") << "新名"
                                        << " 杭州西湖有限公司 "
                                        << ""
                                        << "" << true << "全称";
        QTest::newRow("same short name") << "西湖"
                                         << "别的公司"
                                         << ""
                                         << "" << true << "简称";
        // Phones compare without blanks and dashes: 057188881234 matches 0571-8888 1234.
        QTest::newRow("phone without blanks") << "新名"
                                              << "别的公司"
                                              << "057188881234"
                                              << "" << true << "电话";
        // A typed fax equal to the stored phone is reported under 电话, the stored field that
        // matched.
        QTest::newRow("fax number as the phone") << "新名"
                                                 << "别的公司"
                                                 << ""
                                                 << "0571 8888-1234" << true << "电话";
        // A typed phone of 0571-66667777 matches the stored fax 057166667777 and is reported under
        // 传真.
        QTest::newRow("stored fax") << "新名"
                                    << "别的公司"
                                    << "0571-66667777"
                                    << "" << true << "传真";
        // Nothing in common, so saving must open no dialog.
        QTest::newRow("nothing alike") << "新名"
                                       << "别的公司"
                                       << "0571-12345678"
                                       << "" << false << "";
    }

    // A new customer like an existing one is listed first; 取消 keeps the entry,
    // 仍然保存 stores it.
    void duplicateWarning()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, fullName);
        QFETCH(QString, tel);
        QFETCH(QString, fax);
        QFETCH(bool, warned);
        QFETCH(QString, same);
        // The stored customer is an individual, the other kind, so the check spans both registers.
        addCustomer(QStringLiteral("KH90000061"), individual(), QStringLiteral("西湖"),
            QStringLiteral("杭州西湖有限公司"),
            { { QStringLiteral("N_TEL"), QStringLiteral("0571-8888 1234") },
                { QStringLiteral("N_CZHEN"), QStringLiteral("057166667777") } });
        TFrmCustomerXinXi form;
        form.show();
        enterNew(form, shortName, fullName, tel);
        form.LabeledEditChuanZ->setText(fax);
        // The key is taken before the save, as New prefilled it.
        const QString key = form.customerKey();
        if (!warned) {
            // With no warning, the save opens no dialog and stores the row.
            QCOMPARE(modalDialogsDuring([&] { form.ToolBtnSave->click(); }), 0);
            QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO where N_ID = '%1'").arg(key)), 1);
            return;
        }
        QStringList listed;
        // The list's first row gives what matched, the stored key and its short name. ButtonCancel
        // returns to the entry.
        whenModal<TfrmCustomerDuplicates>([&](TfrmCustomerDuplicates* dialog) {
            for (int column = 0; column < 3; ++column)
                listed << dialog->DBGridDuplicates->cellText(0, column);
            dialog->ButtonCancel->click();
        });
        form.ToolBtnSave->click();
        QCOMPARE(listed, QStringList({ same, QStringLiteral("KH90000061"), QStringLiteral("西湖") }));
        // After 取消 the card stays in edit with the typed values, and nothing is stored.
        QVERIFY(form.card()->isEditing());
        QCOMPARE(form.LabeledEditQUANC->text(), fullName);
        QCOMPARE(form.LabeledEditTel->text(), tel);
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO where N_ID = '%1'").arg(key)), 0);

        // 仍然保存 stores the new customer despite the match.
        whenModal<TfrmCustomerDuplicates>(
            [](TfrmCustomerDuplicates* dialog) { dialog->ButtonSaveAnyway->click(); });
        form.ToolBtnSave->click();
        QVERIFY2(!form.card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(count(QStringLiteral("select count(*) from T_KH_INFO where N_ID = '%1'").arg(key)), 1);
    }

    // A save the server refuses (here a key taken meanwhile) keeps the entry
    // on screen in the edit state and says why.
    void refusedSaveKeepsEntry()
    {
        // KH90000101 already exists before the form opens.
        addCustomer(
            QStringLiteral("KH90000101"), corporate(), QStringLiteral("壬"), QStringLiteral("壬公司"));
        // The counter is saved, then set to 90000100, so New takes KH90000101, the key already in
        // use.
        const QString counter = value(QStringLiteral("select dh from DH where tableName = 'T_KH_INFO'"));
        run(QStringLiteral("update DH set dh = '90000100' where tableName = 'T_KH_INFO'"));
        TFrmCustomerXinXi form;
        form.show();
        enterNew(form, QStringLiteral("癸"), QStringLiteral("癸公司"));
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000101"));
        form.ToolBtnSave->click();
        // Restored right after the save, before any check can stop the slot, so later slots
        // allocate from the old value.
        run(QStringLiteral("update DH set dh = %1 where tableName = 'T_KH_INFO'").arg(sqlQuote(counter)));
        // The message starts with 保存失败！ and a line break, and the server's reason follows.
        QVERIFY(Dialogs::lastShown().text.startsWith(QStringLiteral("保存失败！\n")));
        QVERIFY(Dialogs::lastShown().text.size() > QStringLiteral("保存失败！\n").size());
        QVERIFY(form.card()->isEditing());
        QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("癸"));
        // The stored customer keeps 壬, and no log entry is written for 癸.
        QCOMPARE(value(QStringLiteral("select N_KH_S_NAME from T_KH_INFO where N_ID = 'KH90000101'")),
            QStringLiteral("壬"));
        QCOMPARE(logCount(QStringLiteral("新增客户：癸"), QStringLiteral("新增")), 0);
    }

    // The individual register: only individual customers, no enterprise panel,
    // and saving leaves the enterprise columns as they were.
    void individualRegister()
    {
        // One corporate and one individual customer; only the individual is listed.
        addCustomer(
            QStringLiteral("KH90000071"), corporate(), QStringLiteral("企业"), QStringLiteral("企业公司"));
        // The individual carries an N_GUEIM value that the individual form has no box for; saving
        // must leave it as stored.
        addCustomer(QStringLiteral("KH90000072"), individual(), QStringLiteral("赵六"),
            QStringLiteral("赵六"), { { QStringLiteral("N_GUEIM"), QStringLiteral("50-150人") } });
        TFrmCustomerXinXi_GeRen form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("个人客户信息"));
        QCOMPARE(form.kind(), CustomerKind::Individual);
        QCOMPARE(browseKeys(form), QStringList { QStringLiteral("KH90000072") });
        // Panel3, Button1 and ComboBoxGuiMo do not exist on this form at all, rather than being
        // hidden.
        QVERIFY(!form.findChild<QWidget*>(QStringLiteral("Panel3")));
        QVERIFY(!form.findChild<QWidget*>(QStringLiteral("Button1")));
        QVERIFY(!form.findChild<QWidget*>(QStringLiteral("ComboBoxGuiMo")));
        // The global FrmCustomerXinXi_GeRen points at the open form.
        QCOMPARE(FrmCustomerXinXi_GeRen, &form);

        form.ToolBtnMod->click();
        form.LabeledEditTel->setText(QStringLiteral("138"));
        form.ToolBtnSave->click();
        QCOMPARE(value(QStringLiteral("select N_GUEIM from T_KH_INFO where N_ID = 'KH90000072'")),
            QStringLiteral("50-150人"));
        QCOMPARE(value(QStringLiteral("select N_TEL from T_KH_INFO where N_ID = 'KH90000072'")),
            QStringLiteral("138"));

        form.searchNow(QStringLiteral("zhao")); // the new customer does not match this search
        enterNew(form, QStringLiteral("孙七"), QStringLiteral("孙七"));
        const QString key = form.customerKey();
        form.ToolBtnSave->click();
        QCOMPARE(value(QStringLiteral("select N_KY_TYPE from T_KH_INFO where N_ID = '%1'").arg(key)),
            individual());
        // The new customer is current and the quick search text is cleared, although it did not
        // match the search zhao.
        QCOMPARE(form.customerKey(), key);
        QCOMPARE(form.card()->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString(), key);
        QCOMPARE(form.LabeledEditQry->text(), QString());
        // qiye finds nothing: the corporate customer 企业 stays out of this register.
        form.searchNow(QStringLiteral("qiye"));
        QCOMPARE(browseKeys(form), QStringList());
    }

    // Opening on a customer takes its key N_ID: two customers may share a code.
    void opensOnCustomerByKey()
    {
        // Two corporate customers share the code SAME, so only N_ID tells them apart.
        addCustomer(QStringLiteral("KH90000081"), corporate(), QStringLiteral("一"), QStringLiteral("一公司"),
            { { QStringLiteral("N_KH_ID"), QStringLiteral("SAME") } });
        addCustomer(QStringLiteral("KH90000082"), corporate(), QStringLiteral("二"), QStringLiteral("二公司"),
            { { QStringLiteral("N_KH_ID"), QStringLiteral("SAME") } });
        addCustomer(QStringLiteral("KH90000083"), individual(), QStringLiteral("三"), QStringLiteral("三"));
        run(QStringLiteral(
            "insert into T_KH_OTHER(N_ID, N_KH_ID_FK, N_KH_NAME) values('2', 'KH90000082', '联系人乙')"));
        // T_KH_XS is emptied, then given two sales of KH90000082 (10.1 and 20.2) and one of
        // KH90000081 (5).
        run(QStringLiteral("delete from T_KH_XS"));
        run(QStringLiteral(
            "insert into T_KH_XS(N_ID, N_KH_ID_FK, N_QF_MONEY) values('CPXS1', 'KH90000082', 10.1), "
            "('CPXS2', 'KH90000082', 20.2), ('CPXS3', 'KH90000081', 5)"));
        {
            // Opened with a key, the card shows that customer, its contact and its two sales.
            TFrmCustomerXinXi form(nullptr, QStringLiteral("KH90000082"));
            QCOMPARE(FrmCustomerXinXi, &form);
            QCOMPARE(form.customerKey(), QStringLiteral("KH90000082"));
            QCOMPARE(form.LabeledEditJIANC->text(), QStringLiteral("二"));
            QCOMPARE(form.PageControl1->DBGridEhPerson->cellText(0, 0), QStringLiteral("联系人乙"));
            QCOMPARE(form.PageControl1->ClientDataSetSale->RecordCount(), 2);
            // The arrears are the sum of this customer's sales only, 10.1 + 20.2 = 30.3; the 5 of
            // KH90000081 is left out.
            QCOMPARE(form.PageControl1->Label8->text(), QStringLiteral("     欠款总额：30.3元"));
            // The contact page prints with its own template, with the contact in the body.
            form.PageControl1->ToolButtonPrintPerson->click();
            QCOMPARE(ReportRunner::lastPreview().templateName, QStringLiteral("CustomerXinXiPerson.fr3"));
            QVERIFY(ReportRunner::lastPreview().report.body.contains(QStringLiteral("联系人乙")));
        }
        // Leaving the block destroys the form, and the global pointer is null again.
        QCOMPARE(FrmCustomerXinXi, nullptr);
        TFrmCustomerXinXi form(nullptr, QStringLiteral("KH90000083")); // another kind: the first customer
        QCOMPARE(form.customerKey(), QStringLiteral("KH90000081"));
    }

    // Pictures of both registers (QXD_SCREENSHOT_DIR) and the card printed to PDF.
    void screenshots()
    {
        // One customer of each kind with many fields filled, and one contact for the corporate
        // customer.
        addCustomer(QStringLiteral("KH90000091"), corporate(), QStringLiteral("北京科技"),
            QStringLiteral("北京科技有限公司"),
            { { QStringLiteral("N_TEL"), QStringLiteral("010-8888 1234") },
                { QStringLiteral("N_LIANXIREN"), QStringLiteral("张三") },
                { QStringLiteral("N_ADD"), QStringLiteral("北京市海淀区中关村大街1号") },
                { QStringLiteral("N_STATE"), QStringLiteral("正常") },
                { QStringLiteral("D_R_DATE"), QStringLiteral("2024-03-15") },
                { QStringLiteral("N_GUEIM"), QStringLiteral("150-300人") },
                { QStringLiteral("N_REMARK"), QStringLiteral("重点客户，每季度回访") } });
        addCustomer(QStringLiteral("KH90000092"), individual(), QStringLiteral("王先生"),
            QStringLiteral("王小明"), { { QStringLiteral("N_TEL"), QStringLiteral("13800001111") } });
        run(QStringLiteral("insert into T_KH_OTHER(N_ID, N_KH_ID_FK, N_KH_NAME, N_SEX, N_TEL) values('9', "
                           "'KH90000091', '李经理', '男', '010-1')"));
        TFrmCustomerXinXi corporateForm;
        // Button1 first shows the enterprise panel, so the pictures include it.
        corporateForm.Button1->click();
        screenshot(&corporateForm, QStringLiteral("customer_register_corporate"));
        // Pictures are taken in edit mode and with the drop-down open; Cancel ends the edit before
        // the drop-down opens.
        corporateForm.ToolBtnMod->click();
        screenshot(&corporateForm, QStringLiteral("customer_register_corporate_edit"));
        corporateForm.ToolBtnCancel->click();
        corporateForm.BitBtnQry->click();
        screenshot(&corporateForm, QStringLiteral("customer_register_dropdown"));
        TFrmCustomerXinXi_GeRen individualForm;
        screenshot(&individualForm, QStringLiteral("customer_register_individual"));
        // The individual form opens on its only customer.
        QVERIFY(individualForm.LabeledEditJIANC->text() == QStringLiteral("王先生"));

        // Without QXD_SCREENSHOT_DIR the slot returns before the PDF exports.
        const QString folder = qEnvironmentVariable("QXD_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Each report is given its data set and the variables KHBH and KHJC, set to the current
        // key and short name. It is then written to PDF in that folder.
        ReportRunner card(QStringLiteral("CustomerXinXi.fr3"));
        card.setDataSet(corporateForm.ADOQryCustomer);
        card.setVariable(QStringLiteral("KHBH"), corporateForm.customerKey());
        card.setVariable(QStringLiteral("KHJC"), corporateForm.LabeledEditJIANC->text());
        QVERIFY(card.exportPdf(folder + QStringLiteral("/CustomerXinXi.pdf")));
        ReportRunner persons(QStringLiteral("CustomerXinXiPerson.fr3"));
        persons.setDataSet(corporateForm.PageControl1->ADOQueryPerson);
        persons.setVariable(QStringLiteral("KHBH"), corporateForm.customerKey());
        persons.setVariable(QStringLiteral("KHJC"), corporateForm.LabeledEditJIANC->text());
        QVERIFY(persons.exportPdf(folder + QStringLiteral("/CustomerXinXiPerson.pdf")));
    }
};

// Widgets are shown, so a full QApplication is created.
QTEST_MAIN(TstCustomerRegister)
#include "tst_customer_register.moc"
