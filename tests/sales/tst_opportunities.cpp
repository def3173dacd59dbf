// Sales opportunities through the customer page "销售机会" on a real server:
// three services with one removed (two named alike at different prices), a
// stage typed by hand, a refused save that keeps the dialog open, and delete.
#include "client/customers/CustomerPages.h"
#include "client/sales/customer_xsjh.h"
#include "client/sales/select_Product2.h"

#include "common/data/ClientDataSet.h"
#include "common/ui/LabeledEdit.h"
#include "tests/sales/DealsFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace qxd;

// Runs the sales-opportunity dialog as the customer pages' tool buttons open it, against the deals
// fixture's database. Each modal dialog is scripted by an insideModal or whenModal callback queued
// before the button that opens it. One test adds and removes services, checks the stored row, then
// reopens it to change services and type a stage by hand. The other lets a trigger refuse the
// update, then tries delete with a No answer and again without one. init empties T_KH_XSJH and the
// recorded boxes, so each test starts with the one customer and no opportunities.
class TstOpportunities : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase; every test loads the same customer from it.
    DealsFixture m_firm;

    QString value(const QString& sql) { return m_firm.value(sql); }
    // Looks the button up by object name; the tests pass the names of buttons they expect to
    // exist.
    static QToolButton* button(CustomerPages& pages, const char* name)
    {
        return pages.findChild<QToolButton*>(QLatin1String(name));
    }
    // The picker callback is queued, then BitBtn1 opens the picker modally; Locate selects the row
    // by WZCODE and choose closes the picker with it.
    static void addService(Tfrmcustomer_xsjh* dialog, const QString& code)
    {
        whenModal<TfrmSelect_Product2>([code](TfrmSelect_Product2* picker) {
            QVERIFY(picker->ADOQrySelect->Locate(QStringLiteral("WZCODE"), code));
            picker->choose();
        });
        click(dialog->BitBtn1);
    }
    // Item texts in list order, which the stored comma-joined N_QX follows.
    static QStringList services(const Tfrmcustomer_xsjh* dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog->ListBox1->count(); ++i)
            names << dialog->ListBox1->item(i)->text();
        return names;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_firm.start(), qPrintable(m_firm.client().lastError())); }

    void init()
    {
        QVERIFY(m_firm.run(QStringLiteral("delete from T_KH_XSJH")));
        Dialogs::clearShown();
    }

    void threeServicesOneRemoved()
    {
        CustomerPages pages;
        pages.loadFor(QString::fromLatin1(DealsFixture::kFirm), QStringLiteral("甲公司"));
        insideModal<Tfrmcustomer_xsjh>([](Tfrmcustomer_xsjh* dialog) {
            QCOMPARE(dialog->Label2->text(), QStringLiteral("甲公司有限责任公司"));
            // Four stages, with the probability following the chosen stage: 10% for the first, 50%
            // for '方案报价'.
            QCOMPARE(dialog->ComboBox1->count(), 4); // the dictionary's stages in its order
            QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("初步接洽"));
            QCOMPARE(dialog->LabeledEdit2->text(), QStringLiteral("10%"));
            choose(dialog->ComboBox1, QStringLiteral("方案报价"));
            QCOMPARE(dialog->LabeledEdit2->text(), QStringLiteral("50%"));
            addService(dialog, QStringLiteral("S1")); // 咨询 100
            addService(dialog, QStringLiteral("S2")); // 咨询 50
            addService(dialog, QStringLiteral("S3")); // 诉讼 30.5
            // 100 + 50 + 30.5 = 180.5.
            QCOMPARE(dialog->LabeledEdit1->text(), QStringLiteral("￥180.5"));
            // The second 咨询 goes with the 50 it added, not the first 咨询's 100.
            dialog->ListBox1->setCurrentRow(1);
            // Removing row 1 subtracts its own 50, leaving 130.5; subtracting by name would have
            // taken 100.
            click(dialog->BitBtn2);
            QCOMPARE(services(dialog), (QStringList { QStringLiteral("咨询"), QStringLiteral("诉讼") }));
            QCOMPARE(dialog->LabeledEdit1->text(), QStringLiteral("￥130.5"));
            dialog->LabeledEdit3->setText(QStringLiteral("王五"));
            click(dialog->Button1);
        });
        // The add button opens the dialog the callback above was queued for.
        click(button(pages, "ToolButton15"));
        // Services are stored comma-joined, the amount as 130.5 and the probability as 50.
        QCOMPARE(
            value(QStringLiteral("select N_KH_ID || '|' || N_JD || '|' || N_QX || '|' || F_JE || '|' || F_JL "
                                 "|| '|' || N_YWYG_ID || '|' || N_REG_NAME from T_KH_XSJH")),
            QStringLiteral("KH90000001|方案报价|咨询,诉讼|130.5|50.0|王五|admin"));
        QCOMPARE(pages.CDSXSJH->RecordCount(), 1);

        // Modified: the services come back; a stage typed by hand is stored as typed, without probability.
        insideModal<Tfrmcustomer_xsjh>([](Tfrmcustomer_xsjh* dialog) {
            QCOMPARE(services(dialog), (QStringList { QStringLiteral("咨询"), QStringLiteral("诉讼") }));
            QCOMPARE(dialog->LabeledEdit1->text(), QStringLiteral("￥130.5"));
            QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("方案报价"));
            // Removing '诉讼' takes its 30.5 off and leaves 100.
            dialog->ListBox1->setCurrentRow(1);
            click(dialog->BitBtn2);
            QCOMPARE(dialog->LabeledEdit1->text(), QStringLiteral("￥100"));
            // A stage not in the dictionary clears the probability, which is then stored as null.
            dialog->ComboBox1->setEditText(QStringLiteral("等待客户预算"));
            QCOMPARE(dialog->LabeledEdit2->text(), QString());
            click(dialog->Button1);
        });
        click(button(pages, "ToolButton17"));
        QCOMPARE(value(QStringLiteral(
                     "select N_JD || '|' || N_QX || '|' || F_JE || '|' || ifnull(F_JL || '', 'null') "
                     "from T_KH_XSJH")),
            QStringLiteral("等待客户预算|咨询|100.0|null"));
    }

    // A statement the database refuses: the reason is shown, the dialog stays
    // open with its input, and nothing changes; then delete asks and deletes.
    void refusedSaveIsShownAndDeleteAsks()
    {
        // Inserted directly, so the modify button has a row to open.
        QVERIFY(m_firm.run(QStringLiteral("insert into T_KH_XSJH(N_KH_ID, N_JD, N_QX, F_JE, F_JL) "
                                          "values('KH90000001', '初步接洽', '', 0, 10)")));
        // The trigger refuses only updates, so the modify dialog's save fails.
        QVERIFY(m_firm.run(QStringLiteral("create trigger REFUSE_XSJH before update on T_KH_XSJH "
                                          "begin select raise(abort, '机会已锁定'); end")));
        CustomerPages pages;
        pages.loadFor(QString::fromLatin1(DealsFixture::kFirm), QStringLiteral("甲公司"));
        // Proves that the callback ran at all, since a dialog that never opened would skip every
        // check inside it.
        bool checked = false;
        insideModal<Tfrmcustomer_xsjh>([&](Tfrmcustomer_xsjh* dialog) {
            QCOMPARE(dialog->LabeledEdit1->text(), QStringLiteral("￥0"));
            dialog->LabeledEdit3->setText(QStringLiteral("张三"));
            click(dialog->Button1);
            QVERIFY(dialog->isVisible());
            // The reason follows the fixed failure text on its own line.
            QCOMPARE(Dialogs::lastShown().text, QStringLiteral("保存失败！\n机会已锁定"));
            QCOMPARE(dialog->LabeledEdit3->text(), QStringLiteral("张三"));
            checked = true;
        });
        click(button(pages, "ToolButton17"));
        QVERIFY(checked);
        // The refused update left the salesman field empty.
        QCOMPARE(value(QStringLiteral("select ifnull(N_YWYG_ID, '') from T_KH_XSJH")), QString());
        QVERIFY(m_firm.run(QStringLiteral("drop trigger REFUSE_XSJH")));

        // No keeps the row; the second click has no answer queued and deletes it.
        Dialogs::setNextAnswer(QMessageBox::No);
        click(button(pages, "ToolButton18"));
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确实要删除吗？"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XSJH")), QStringLiteral("1"));
        click(button(pages, "ToolButton18"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_KH_XSJH")), QStringLiteral("0"));
        // With no rows left, the delete button is disabled.
        QVERIFY(!button(pages, "ToolButton18")->isEnabled());
    }
};

QTEST_MAIN(TstOpportunities)
#include "tst_opportunities.moc"
