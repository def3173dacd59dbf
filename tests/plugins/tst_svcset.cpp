// The service-item plug-in: the loading contract of libsvcset.so, the service
// register (codes that sales use, the entering person) and the service picker,
// against a real server.
#include "tests/org/OrgFixture.h"

#include "client/sales/select_Product2.h"
#include "common/grid/DataGrid.h"
#include "common/kit/Picker.h"
#include "common/kit/PluginLibrary.h"
#include "common/setname/CodeTree.h"
#include "common/ui/Dialogs.h"
#include "plugins/svcset/tech_product.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qxd;

class TestSvcset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadingContract();
    void serviceInUseKeepsItsCode();
    void enteringPersonShown();
    void pickerReturnsTheChosenService();

private:
    void addService(const QString& code, const QString& name);
    std::unique_ptr<OrgFixture> m_db;
};

void TestSvcset::init()
{
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    m_db = std::make_unique<OrgFixture>();
    QVERIFY2(m_db->isReady(), qPrintable(m_db->lastError()));
    QVERIFY(m_db->run(QStringLiteral(
        "insert into JCGL_WZLBWH(WZLBCODE, WZLBMC, PARENTCODE) values('CPLB00000001', '维修', 'CPLB')")));
}

void TestSvcset::cleanup()
{
    m_db.reset();
}

void TestSvcset::addService(const QString& code, const QString& name)
{
    QVERIFY(m_db->run(QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZDJ, LRYGCODE, WZLBCODE, ID) "
                                     "values('%1', '%2', 10, 'admin', 'CPLB00000001', '%1')")
                          .arg(code, name)));
}

void TestSvcset::loadingContract()
{
    // A missing library and a missing export are told by name; the host carries on.
    PluginLibrary missing({ QStringLiteral("/nonexistent/libsvcset.so") });
    QVERIFY(!missing.showForm<ServiceFormExport>(
        nullptr, "Show_Product", [](ServiceFormExport) { return nullptr; }));
    QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("/nonexistent/libsvcset.so")));

    PluginLibrary library({ QStringLiteral(QXD_SVCSET_LIBRARY) });
    QVERIFY(!library.resolve("Show_Material"));
    QVERIFY(library.errorString().contains(QStringLiteral("Show_Material")));
    QVERIFY(library.errorString().contains(QStringLiteral("libsvcset.so")));

    // Load, call, unload, load again: each time a form on the host's data module.
    const QString user = QStringLiteral("admin"), code = QStringLiteral("1"), computer = QStringLiteral("pc");
    addService(QStringLiteral("FW1"), QStringLiteral("上门安装"));
    for (int round = 0; round < 2; ++round) {
        const auto show = reinterpret_cast<ServiceFormExport>(library.resolve("Show_Product"));
        QVERIFY2(show, qPrintable(library.errorString()));
        std::unique_ptr<QDialog> form(show(qApp, &frmDataModule, &user, &code, &computer));
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("服务项登记"));
        // The library's widget classes are its own copies: reach them through Qt's.
        auto* grid = form->findChild<QAbstractItemView*>(QStringLiteral("DBGridResult"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 1);
        form.reset();
        QVERIFY(library.unload());
    }
}

void TestSvcset::serviceInUseKeepsItsCode()
{
    addService(QStringLiteral("FW1"), QStringLiteral("上门安装"));
    addService(QStringLiteral("FW2"), QStringLiteral("保养"));
    QVERIFY(m_db->run(
        QStringLiteral("insert into T_KH_CP_XSJL(N_ID, N_XS_ID_FK, N_PRO_ID_FK) values('1', 'XS1', 'FW1')")));
    svcset::TfrmTech_Product form;
    QVERIFY(form.load());
    ClientDataSet* list = form.ADOQryResult;

    // The code of a service a sale line uses does not change, nor does it go.
    QVERIFY(list->Locate(QStringLiteral("WZCODE"), QStringLiteral("FW1")));
    form.card()->showCurrent();
    QVERIFY(form.card()->startModify());
    form.EditNum->setText(QStringLiteral("FW9"));
    QVERIFY(!form.card()->save());
    QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("销售记录")));
    QVERIFY(form.card()->isEditing());
    QVERIFY(form.card()->cancel());
    QVERIFY(!form.card()->remove());
    QVERIFY(Dialogs::lastShown().text.contains(QStringLiteral("不允许删除")));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_WZWH where WZCODE = 'FW1'")), 1);

    // An unused service may change its code (ID stays) and may be deleted.
    QVERIFY(list->Locate(QStringLiteral("WZCODE"), QStringLiteral("FW2")));
    form.card()->showCurrent();
    QVERIFY(form.card()->startModify());
    form.EditNum->setText(QStringLiteral("FW8"));
    QVERIFY(form.card()->save());
    QCOMPARE(
        m_db->value(QStringLiteral("select ID from JCGL_WZWH where WZCODE = 'FW8'")), QStringLiteral("FW2"));
    QVERIFY(list->Locate(QStringLiteral("WZCODE"), QStringLiteral("FW8")));
    QVERIFY(form.card()->remove());
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from JCGL_WZWH where WZCODE = 'FW8'")), 0);
}

void TestSvcset::enteringPersonShown()
{
    // A service stored through the register holds the user name; the category
    // list still shows it and "录入人员" names the user.
    const int logged = m_db->logRows();
    svcset::TfrmTech_Product form;
    QVERIFY(form.load());
    form.TreeViewType->setCurrentItem(form.TreeViewType->topLevelItem(0)->child(0));
    QVERIFY(form.card()->startNew());
    QCOMPARE(form.EditNum->text(), QStringLiteral("FW00000001"));
    form.edit(QStringLiteral("EditName"))->setText(QStringLiteral("O'Neil 清洗"));
    form.edit(QStringLiteral("EditPrice"))->setText(QStringLiteral("12.5"));
    QVERIFY(form.card()->save());
    QCOMPARE(m_db->value(QStringLiteral("select LRYGCODE from JCGL_WZWH where WZCODE = 'FW00000001'")),
        QStringLiteral("admin"));
    QCOMPARE(form.ADOQryResult->RecordCount(), 1);
    QCOMPARE(form.EditPerson->text(), QStringLiteral("admin"));
    QCOMPARE(form.edit(QStringLiteral("EditPrice"))->text(), QStringLiteral("12.50"));
    QCOMPARE(m_db->logRows(), logged + 1);
}

void TestSvcset::pickerReturnsTheChosenService()
{
    addService(QStringLiteral("FW1"), QStringLiteral("上门安装"));
    addService(QStringLiteral("FW2"), QStringLiteral("保养"));
    whenModal<TfrmSelect_Product2>([](TfrmSelect_Product2* picker) {
        picker->Edit_Name->setText(QStringLiteral("保"));
        QTest::mouseClick(picker->ToolBtnQry, Qt::LeftButton);
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
    });
    const auto service = pick<TfrmSelect_Product2>(nullptr);
    QVERIFY(service);
    QCOMPARE(service->code, QStringLiteral("FW2"));
    QCOMPARE(service->name, QStringLiteral("保养"));

    // "选择" on an empty result keeps the dialog open; "关闭" chooses nothing.
    whenModal<TfrmSelect_Product2>([](TfrmSelect_Product2* picker) {
        picker->Edit_Num->setText(QStringLiteral("nothing"));
        QTest::mouseClick(picker->ToolBtnQry, Qt::LeftButton);
        QTest::mouseClick(picker->ToolBtnSelect, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QTest::mouseClick(picker->ToolBtnExit, Qt::LeftButton);
    });
    QVERIFY(!pick<TfrmSelect_Product2>(nullptr));
}

QTEST_MAIN(TestSvcset)
#include "tst_svcset.moc"
