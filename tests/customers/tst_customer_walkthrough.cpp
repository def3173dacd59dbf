// A small service firm's first customers, entered through the main window
// against a real server: the dictionary, ten corporate customers with their
// salesperson, the quick search by pinyin initials, a duplicate telephone
// number, five individual customers, a lost customer with its reason and the
// customer card printed to PDF. Screenshots of every step go to
// QXD_SCREENSHOT_DIR when it is set.
#include "tests/org/OrgFixture.h"
#include "tests/support/UserInput.h"

#include "client/app/ClientEntries.h"
#include "client/customers/Custome_set.h"
#include "client/customers/CustomerDuplicates.h"
#include "client/customers/CustomerLiuShiYY.h"
#include "client/customers/CustomerXinXi.h"
#include "client/main/CustomerManagement.h"
#include "client/settings/select_person.h"
#include "common/commfunc/CommFunc.h"
#include "common/grid/DataGrid.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qxd;

namespace {

// Arms a handler for the salesperson picker, so callers run it before the click that opens the
// picker, as registerCustomer does with BitBtn2. The handler selects each grid row whose
// N_EMPL_NAME cell equals name. If no row matches, the QCOMPARE on choice() fails and returns from
// the handler before ToolBtnSelect is clicked.
void pickSalesperson(const QString& name, bool picture = false)
{
    insideModal<TfrmSelect_Person>([name, picture](TfrmSelect_Person* picker) {
        DataGrid* grid = picker->DBGridEh1;
        const int column = grid->columnOf(QStringLiteral("N_EMPL_NAME"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->cellText(row, column) == name)
                grid->selectRow(row);
        QCOMPARE(picker->choice().name, name);
        if (picture)
            screenshot(picker, QStringLiteral("06_select_person"));
        click(picker->ToolBtnSelect);
    });
}

// One walkthrough card, filled in by registerCustomer. The brace lists of corporate and individual
// customers fill these fields in declaration order, so reordering the fields changes what each
// list means.
struct Customer {
    QString shortName;
    QString fullName;
    QString contact;
    QString telephone;
    QString address;
    QString source;
    QString level;
    QString state;
    QString stage;
    // Individuals leave this empty, and registerCustomer reads it only when the form's kind() is
    // Corporate.
    QString industry; // corporate only
    QString salesperson;
};

// 新增, the card filled as typed and chosen, 保存.
void registerCustomer(TFrmCustomerXinXi* form, const Customer& customer, bool picture = false)
{
    // ToolBtnNew must put the card into editing, otherwise none of the fields below can take the
    // text.
    click(form->ToolBtnNew);
    QVERIFY(form->card()->isEditing());
    form->LabeledEditJIANC->setText(customer.shortName);
    form->LabeledEditQUANC->setText(customer.fullName);
    form->LabeledEditPerson->setText(customer.contact);
    form->LabeledEditTel->setText(customer.telephone);
    form->LabeledEditADDR->setText(customer.address);
    choose(form->ComboBoxLaiYuan, customer.source);
    choose(form->ComboBoxLevel, customer.level);
    choose(form->ComboBoxState, customer.state);
    choose(form->ComboBox1, customer.stage);
    // The corporate-only block. Button1 is clicked only while unchecked, so a second customer does
    // not toggle it off again. The legal form is always 有限责任公司 and the scale is always the box's
    // second item, index 1.
    if (form->kind() == CustomerKind::Corporate) {
        if (!form->Button1->isChecked())
            click(form->Button1);
        choose(form->ComboBoxHYXingZhi, customer.industry);
        choose(form->ComboBoxQYXingZhi, QStringLiteral("有限责任公司"));
        choose(form->ComboBoxGuiMo, form->ComboBoxGuiMo->itemText(1));
    }
    form->MemoBeiZhu->setPlainText(QStringLiteral("首次登记"));
    // The picker handler is armed here and BitBtn2 opens the picker. LabeledEdit1 must then show
    // the chosen salesperson's name.
    pickSalesperson(customer.salesperson, picture);
    click(form->BitBtn2);
    QCOMPARE(form->LabeledEdit1->text(), customer.salesperson);
    if (picture)
        screenshot(form,
            form->kind() == CustomerKind::Corporate ? QStringLiteral("05_corporate_entry")
                                                    : QStringLiteral("11_individual_entry"));
    click(form->ToolBtnSave);
    // Leaving edit mode means the save went through. If it did not, the failure shows the text of
    // the last message Dialogs recorded.
    QVERIFY2(!form->card()->isEditing(), qPrintable(Dialogs::lastShown().text));
    QCOMPARE(form->LabeledEditQUANC->text(), customer.fullName);
}

} // namespace

class TestCustomerWalkthrough : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dictionaryCustomersSearchAndDuplicate();
    void lostCustomerAndPrintedCard();

private:
    // Returns the from/where tail shared by the database checks, so callers prefix it with "select
    // <column>" or "select count(*)". The name goes through sqlQuote.
    QString where(const QString& fullName) const
    {
        return QStringLiteral(" from T_KH_INFO where N_KH_NAME = %1").arg(sqlQuote(fullName));
    }

    // Made in initTestCase and kept across both test functions, which run in declaration order.
    // lostCustomerAndPrintedCard therefore edits the customers the first function stored.
    std::unique_ptr<OrgFixture> m_db;
    // A QPointer, so it reads as null if the window is destroyed elsewhere, and the delete in
    // cleanupTestCase then does nothing.
    QPointer<TfrmCustomerManagement> m_window;
};

void TestCustomerWalkthrough::initTestCase()
{
    m_db = std::make_unique<OrgFixture>();
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
    // The delivered print templates, where the client program finds them.
    const QString programFolder = qEnvironmentVariable("QXD_HOME") + QStringLiteral("/report/");
    QDir().mkpath(programFolder);
    const QDir delivered(QStringLiteral(QXD_SOURCE_DIR "/resources/report"));
    for (const QString& name : delivered.entryList({ QStringLiteral("*.fr3") }))
        QFile::copy(delivered.filePath(name), programFolder + name);
    // The sales team, entered by the staff form elsewhere.
    m_db->addDepartment(QStringLiteral("BM01"), QStringLiteral("销售部"));
    // Codes 1 and 2 in department BM01. pickSalesperson matches these names in the picker, and the
    // database check after the corporate cards expects N_YWYG_ID to hold the name.
    m_db->addEmployee(QStringLiteral("1"), QStringLiteral("张伟"), QStringLiteral("BM01"));
    m_db->addEmployee(QStringLiteral("2"), QStringLiteral("李娜"), QStringLiteral("BM01"));
    m_window = new TfrmCustomerManagement(clientEntries());
    screenshot(m_window, QStringLiteral("00_main_window"));
}

void TestCustomerWalkthrough::cleanupTestCase()
{
    delete m_window;
    m_db.reset();
}

void TestCustomerWalkthrough::dictionaryCustomersSearchAndDuplicate()
{
    // Starts the record of shown messages empty, so the final Dialogs::shown() check covers only
    // this function.
    Dialogs::clearShown();

    // 1. 基础设置: the entries the customer cards choose from.
    const QList<QPair<QString, QStringList>> dictionary = {
        { QStringLiteral("30"),
            { QStringLiteral("展会"), QStringLiteral("网络推广"), QStringLiteral("老客户介绍"),
                QStringLiteral("电话营销") } },
        { QStringLiteral("16"),
            { QStringLiteral("重要客户"), QStringLiteral("普通客户"), QStringLiteral("潜在客户") } },
        { QStringLiteral("17"),
            { QStringLiteral("正常"), QStringLiteral("暂停合作"), QStringLiteral("流失") } },
        { QStringLiteral("18"),
            { QStringLiteral("初次接触"), QStringLiteral("需求确认"), QStringLiteral("方案报价"),
                QStringLiteral("签约成交") } },
        { QStringLiteral("19"),
            { QStringLiteral("信息技术"), QStringLiteral("商贸"), QStringLiteral("法律服务"),
                QStringLiteral("物流运输"), QStringLiteral("餐饮"), QStringLiteral("建筑设计"),
                QStringLiteral("医疗器械"), QStringLiteral("文化传媒") } },
        { QStringLiteral("20"),
            { QStringLiteral("有限责任公司"), QStringLiteral("股份有限公司"), QStringLiteral("合伙企业") } },
    };
    // Set only at the end of the handler. A failing check returns from the lambda early, and the
    // check after the menu trigger then reports that the form was not worked through.
    bool dictionaryDone = false;
    // The handler is armed first, and the NCustomerTypeSet menu item below opens the dictionary
    // form. The handler's last step, ToolBtnClose, is what ends the modal.
    insideModal<TFrmCustome_set>([&](TFrmCustome_set* form) {
        for (const auto& [category, entries] : dictionary) {
            auto* item
                = form->RadioGroup1->findChild<QRadioButton*>(QStringLiteral("RadioGroup1_") + category);
            QVERIFY(item);
            // The click lands at x = 5, half way down the radio button. categoryKey() must then
            // report the category, otherwise the entries would go to the previous one.
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, item->height() / 2));
            QCOMPARE(form->categoryKey(), category);
            for (const QString& entry : entries) {
                click(form->ToolBtnNew);
                typeChinese(form->LabeledEdit1, entry);
                if (category == QStringLiteral("17") && entry == entries.last())
                    screenshot(form, QStringLiteral("01_dictionary_entry"));
                click(form->ToolBtnSave);
                QVERIFY2(!form->card()->isEditing(), qPrintable(Dialogs::lastShown().text));
            }
            // The grid holds only the current category's rows, so its count equals the number of
            // entries just added.
            QCOMPARE(form->DBGridEh1->model()->rowCount(), int(entries.size()));
            if (category == QStringLiteral("19"))
                screenshot(form, QStringLiteral("02_dictionary_industries"));
        }
        // The opportunity stages with their probability.
        auto* stages = form->RadioGroup1->findChild<QRadioButton*>(QStringLiteral("RadioGroup1_29"));
        QTest::mouseClick(stages, Qt::LeftButton, {}, QPoint(5, stages->height() / 2));
        click(form->ToolBtnNew);
        typeChinese(form->LabeledEdit1, QStringLiteral("意向明确"));
        QTest::keyClicks(form->LabeledEdit2, QStringLiteral("60"));
        click(form->ToolBtnSave);
        screenshot(form, QStringLiteral("03_dictionary_opportunity"));
        dictionaryDone = true;
        click(form->ToolBtnClose);
    });
    m_window->menuItem(QStringLiteral("NCustomerTypeSet"))->trigger();
    QVERIFY(dictionaryDone);
    // Checks each category's row count in T_DIC_M by N_KEY_FK, for example four rows for category
    // 30.
    for (const auto& [category, entries] : dictionary)
        QCOMPARE(
            m_db->count(
                QStringLiteral("select count(*) from T_DIC_M where N_KEY_FK = %1").arg(sqlQuote(category))),
            int(entries.size()));

    // 2. 集团客户: ten corporate customers, three found again by pinyin initials.
    const QString zhang = QStringLiteral("张伟");
    const QString li = QStringLiteral("李娜");
    // 西湖软件's telephone is 057188881234 without separators. The duplicate check further down relies
    // on those digits.
    const QList<Customer> corporate = {
        { "华夏科技", "北京华夏科技有限公司", "王建国", "010-6552 1234", "北京市海淀区中关村大街1号", "展会",
            "重要客户", "正常", "需求确认", "信息技术", zhang },
        { "东方贸易", "上海东方贸易有限公司", "李明", "021-5888 6666", "上海市浦东新区世纪大道100号",
            "网络推广", "普通客户", "正常", "初次接触", "商贸", li },
        { "南方律所", "广州南方律师事务所", "陈静", "020-8755 3210", "广州市天河区天河路385号", "老客户介绍",
            "重要客户", "正常", "签约成交", "法律服务", zhang },
        { "西湖软件", "杭州西湖软件有限公司", "赵磊", "057188881234", "杭州市西湖区文三路90号", "电话营销",
            "普通客户", "正常", "方案报价", "信息技术", li },
        { "前海物流", "深圳前海物流有限公司", "刘洋", "0755-2666 8888", "深圳市南山区前海路8号", "展会",
            "潜在客户", "正常", "初次接触", "物流运输", zhang },
        { "天府餐饮", "成都天府餐饮管理有限公司", "周芳", "028-8532 1111", "成都市锦江区春熙路12号",
            "网络推广", "普通客户", "暂停合作", "需求确认", "餐饮", li },
        { "金陵设计", "南京金陵建筑设计院", "吴强", "025-8462 7777", "南京市鼓楼区中山北路30号", "老客户介绍",
            "重要客户", "正常", "方案报价", "建筑设计", zhang },
        { "长江医疗", "武汉长江医疗器械有限公司", "郑丽", "027-8765 4321", "武汉市江汉区解放大道688号",
            "电话营销", "潜在客户", "正常", "初次接触", "医疗器械", li },
        { "古城传媒", "西安古城文化传媒有限公司", "孙浩", "029-8833 2222", "西安市碑林区南大街5号", "展会",
            "普通客户", "正常", "需求确认", "文化传媒", zhang },
        { "园林装饰", "苏州园林装饰工程有限公司", "马超", "0512-6523 9999", "苏州市姑苏区人民路200号",
            "网络推广", "普通客户", "正常", "签约成交", "建筑设计", li },
    };
    // Each string matches the initials of consecutive characters in the full name, not always from
    // its start: hxkj falls on 华夏科技 inside 北京华夏科技有限公司.
    const QList<QPair<QString, QString>> searches = {
        { QStringLiteral("hxkj"), QStringLiteral("北京华夏科技有限公司") },
        { QStringLiteral("shdf"), QStringLiteral("上海东方贸易有限公司") },
        { QStringLiteral("gznf"), QStringLiteral("广州南方律师事务所") },
    };
    bool corporateDone = false;
    bool duplicateDone = false;
    insideModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* form) {
        screenshot(form, QStringLiteral("04_corporate_empty"));
        for (const Customer& customer : corporate) {
            // Only the first customer's steps are photographed. registerCustomer's failed checks
            // return only from registerCustomer, so currentTestFailed stops the loop.
            registerCustomer(form, customer, &customer == &corporate.first());
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(form->card()->browseSet()->RecordCount(), int(corporate.size()));
        screenshot(form, QStringLiteral("07_corporate_saved"));

        for (const auto& [initials, fullName] : searches) {
            form->LabeledEditQry->clear();
            QTest::keyClicks(form->LabeledEditQry, initials);
            // The card follows the typed initials only after events are processed, so the
            // comparison is retried until it holds or times out. The browse set must then hold
            // exactly one record.
            QTRY_COMPARE(form->LabeledEditQUANC->text(), fullName);
            QCOMPARE(form->card()->browseSet()->RecordCount(), 1);
            if (initials == searches.first().first)
                screenshot(form, QStringLiteral("08_quick_search"));
        }
        form->LabeledEditQry->clear();
        // An empty search brings back all ten. BitBtnQry then opens the drop-down list, and
        // hideDropDown closes it before the duplicate step.
        form->searchNow({});
        QCOMPARE(form->card()->browseSet()->RecordCount(), int(corporate.size()));
        click(form->BitBtnQry);
        screenshot(form, QStringLiteral("09_dropdown_list"));
        form->hideDropDown();
        corporateDone = true;

        // 3. The same telephone number written differently: 取消 keeps the entry, 仍然保存 stores it.
        const QString newcomer = QStringLiteral("杭州之江电子有限公司");
        click(form->ToolBtnNew);
        form->LabeledEditJIANC->setText(QStringLiteral("之江电子"));
        form->LabeledEditQUANC->setText(newcomer);
        form->LabeledEditPerson->setText(QStringLiteral("钱宁"));
        // The same digits as 西湖软件's 057188881234, written with a dash and a space. The duplicates
        // dialog must list 西湖软件 among its cells.
        form->LabeledEditTel->setText(QStringLiteral("0571-8888 1234"));
        pickSalesperson(li);
        click(form->BitBtn2);
        QStringList listed;
        // Armed before ToolBtnSave, which opens the duplicates dialog. Every cell is collected so
        // the check can find the matching company in any column. 取消 must leave the card editing
        // with its text, and nothing stored.
        insideModal<TfrmCustomerDuplicates>([&](TfrmCustomerDuplicates* dialog) {
            for (int row = 0; row < dialog->DBGridDuplicates->model()->rowCount(); ++row)
                for (int column = 0; column < dialog->DBGridDuplicates->model()->columnCount(); ++column)
                    listed << dialog->DBGridDuplicates->cellText(row, column);
            screenshot(dialog, QStringLiteral("10_duplicates"));
            click(dialog->ButtonCancel);
        });
        click(form->ToolBtnSave);
        QVERIFY2(listed.contains(QStringLiteral("杭州西湖软件有限公司")), qPrintable(listed.join(u'|')));
        QVERIFY(form->card()->isEditing());
        QCOMPARE(form->LabeledEditQUANC->text(), newcomer);
        QCOMPARE(form->LabeledEditTel->text(), QStringLiteral("0571-8888 1234"));
        QCOMPARE(m_db->count(QStringLiteral("select count(*)") + where(newcomer)), 0);

        // Second save of the same card. 仍然保存 stores it, so the count of corporate customers
        // becomes eleven.
        insideModal<TfrmCustomerDuplicates>(
            [](TfrmCustomerDuplicates* dialog) { click(dialog->ButtonSaveAnyway); });
        click(form->ToolBtnSave);
        QVERIFY2(!form->card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(m_db->count(QStringLiteral("select count(*)") + where(newcomer)), 1);
        duplicateDone = true;
        click(form->ToolBtnClose);
    });
    // N19 opens the customer form that both handlers above were armed for.
    m_window->menuItem(QStringLiteral("N19"))->trigger();
    QVERIFY(corporateDone);
    QVERIFY(duplicateDone);
    // For each of the ten cards, the stored kind, salesperson name, source and state are read back
    // by full name.
    for (const Customer& customer : corporate) {
        const QString row = where(customer.fullName);
        QCOMPARE(m_db->value(QStringLiteral("select N_KY_TYPE") + row), QStringLiteral("集团客户"));
        QCOMPARE(m_db->value(QStringLiteral("select N_YWYG_ID") + row), customer.salesperson);
        QCOMPARE(m_db->value(QStringLiteral("select N_KH_LY") + row), customer.source);
        QCOMPARE(m_db->value(QStringLiteral("select N_STATE") + row), customer.state);
    }

    // 4. 个人客户 from its panel shortcut: five people, listed without the companies.
    const QList<Customer> individuals = {
        { "张先生", "张晓明", "张晓明", "138 0013 8000", "北京市朝阳区望京西园", "展会", "普通客户", "正常",
            "初次接触", {}, zhang },
        { "李女士", "李红梅", "李红梅", "139 1234 5678", "上海市徐汇区漕溪北路", "老客户介绍", "重要客户",
            "正常", "需求确认", {}, li },
        { "王先生", "王志强", "王志强", "137 6543 2100", "广州市越秀区东风中路", "网络推广", "潜在客户",
            "正常", "初次接触", {}, zhang },
        { "刘女士", "刘芳", "刘芳", "136 2468 1357", "杭州市上城区延安路", "电话营销", "普通客户", "正常",
            "方案报价", {}, li },
        { "陈先生", "陈思远", "陈思远", "135 9753 8642", "成都市武侯区人民南路", "展会", "普通客户", "正常",
            "签约成交", {}, zhang },
    };
    bool individualsDone = false;
    // TFrmCustomerXinXi_GeRen is passed to registerCustomer as a TFrmCustomerXinXi*, so it derives
    // from that form. The browse set starts empty although eleven corporate customers exist.
    insideModal<TFrmCustomerXinXi_GeRen>([&](TFrmCustomerXinXi_GeRen* form) {
        QCOMPARE(form->card()->browseSet()->RecordCount(), 0);
        for (const Customer& customer : individuals) {
            registerCustomer(form, customer, &customer == &individuals.first());
            if (QTest::currentTestFailed())
                return;
        }
        ClientDataSet* browse = form->card()->browseSet();
        QCOMPARE(browse->RecordCount(), int(individuals.size()));
        // Each browsed row's N_ID is looked up in T_KH_INFO and must be stored as 个人客户.
        const int key = browse->columnIndex(QStringLiteral("N_ID"));
        for (int row = 0; row < browse->RecordCount(); ++row)
            QCOMPARE(m_db->value(QStringLiteral("select N_KY_TYPE from T_KH_INFO where N_ID = %1")
                                     .arg(sqlQuote(browse->value(row, key).toString()))),
                QStringLiteral("个人客户"));
        screenshot(form, QStringLiteral("12_individual_saved"));
        click(form->BitBtnQry);
        // The drop-down grid lists only the five individuals.
        QCOMPARE(form->DBGridEh2->model()->rowCount(), int(individuals.size()));
        screenshot(form, QStringLiteral("13_individual_dropdown"));
        form->hideDropDown();
        individualsDone = true;
        click(form->ToolBtnClose);
    });
    // The panel shortcut N34 must exist and be enabled. Clicking its QLabel child opens the
    // individual form.
    QWidget* shortcut = m_window->shortcut(QStringLiteral("N34"));
    QVERIFY(shortcut && shortcut->isEnabled());
    QTest::mouseClick(shortcut->findChild<QLabel*>(), Qt::LeftButton);
    QVERIFY(individualsDone);
    // Five individuals, and eleven corporate customers: the ten plus the one saved despite the
    // duplicate.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_KH_INFO where N_KY_TYPE = '个人客户'")),
        int(individuals.size()));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from T_KH_INFO where N_KY_TYPE = '集团客户'")),
        int(corporate.size()) + 1);
    // Also reports any Dialogs message raised during the whole function.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::lastShown().text));
}

// Works on 广州南方律师事务所, stored by the previous test function.
void TestCustomerWalkthrough::lostCustomerAndPrintedCard()
{
    Dialogs::clearShown();
    const QString lost = QStringLiteral("广州南方律师事务所");
    const QString reason = QStringLiteral("合同到期后转投其他律所");
    QTemporaryDir scratch;
    const QString shots = qEnvironmentVariable("QXD_SCREENSHOT_DIR");
    // The PDF goes to QXD_SCREENSHOT_DIR when that is set, otherwise into the temporary directory.
    // An old file is removed first, so the size check below measures this run's output.
    const QString pdf = (shots.isEmpty() ? scratch.path() : shots) + QStringLiteral("/CustomerXinXi.pdf");
    QFile::remove(pdf);

    bool lostDone = false;
    bool printed = false;
    insideModal<TFrmCustomerXinXi>([&](TFrmCustomerXinXi* form) {
        // 5. 修改 → 流失 → 保存 asks for the reason.
        form->searchNow(QStringLiteral("gznf"));
        QCOMPARE(form->LabeledEditQUANC->text(), lost);
        click(form->ToolBtnMod);
        choose(form->ComboBoxState, QStringLiteral("流失"));
        QString askedAbout;
        // Armed before ToolBtnSave, which asks for the reason once the state is 流失. Label3 must
        // name the customer being changed, and Button1 confirms the typed reason.
        insideModal<TfrmCustomerLiuShiYY>([&](TfrmCustomerLiuShiYY* dialog) {
            askedAbout = dialog->Label3->text();
            typeChinese(dialog->Edit1, reason);
            screenshot(dialog, QStringLiteral("14_lost_reason"));
            click(dialog->Button1);
        });
        click(form->ToolBtnSave);
        QCOMPARE(askedAbout, lost);
        QVERIFY2(!form->card()->isEditing(), qPrintable(Dialogs::lastShown().text));
        QCOMPARE(form->ComboBoxState->currentText(), QStringLiteral("流失"));
        screenshot(form, QStringLiteral("15_lost_customer"));
        lostDone = true;

        // 6. 打印 previews the card; the same report written as PDF.
        click(form->ToolBtnPrint);
        const auto preview = ReportRunner::lastPreview();
        QCOMPARE(preview.templateName, QStringLiteral("CustomerXinXi.fr3"));
        QVERIFY(preview.report.body.contains(lost));
        // Builds the same report again to write a PDF. The runner takes ADOQryCustomer as its data
        // and the customer key and short name as KHBH and KHJC. Failure shows the last message
        // Dialogs recorded.
        ReportRunner card(QStringLiteral("CustomerXinXi.fr3"));
        card.setDataSet(form->ADOQryCustomer);
        card.setVariable(QStringLiteral("KHBH"), form->customerKey());
        card.setVariable(QStringLiteral("KHJC"), form->LabeledEditJIANC->text());
        QVERIFY2(card.exportPdf(pdf, form), qPrintable(Dialogs::lastShown().text));
        printed = true;
        click(form->ToolBtnClose);
    });
    m_window->menuItem(QStringLiteral("N19"))->trigger();
    QVERIFY(lostDone);
    // The stored state, the reason in N_LSYY, and D_LS_DATE, which must equal the server's current
    // date as ServerDateText gives it.
    QCOMPARE(m_db->value(QStringLiteral("select N_STATE") + where(lost)), QStringLiteral("流失"));
    QCOMPARE(m_db->value(QStringLiteral("select N_LSYY") + where(lost)), reason);
    QCOMPARE(m_db->value(QStringLiteral("select D_LS_DATE") + where(lost)),
        ServerDateText(QStringLiteral("Date")));

    QVERIFY(printed);
    QVERIFY(QFileInfo(pdf).size() > 0);
    const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the rest is skipped, after the checks above have already passed.
    if (pdfToText.isEmpty())
        QSKIP("pdftotext is not installed: the PDF's text is not checked");
    QProcess extract;
    // -enc UTF-8 and the trailing - make pdftotext write the text to standard output, which is
    // waited on for up to 30 seconds.
    extract.start(pdfToText, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
    QVERIFY(extract.waitForFinished(30000));
    // Qt's PDF writer maps shared glyphs back to Kangxi radicals (⼴ for 广); the
    // compatibility form folds them so the check reads what is printed.
    const QString text
        = QString::fromUtf8(extract.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QVERIFY2(text.contains(lost), qPrintable(text));
}

// Q_OBJECT is declared in this .cpp, so the generated moc file is included at the end.
QTEST_MAIN(TestCustomerWalkthrough)
#include "tst_customer_walkthrough.moc"
