// Contract documents through the customer page "合同文档" on a real server:
// add with a file, change the file, open it and delete it, the stored file
// following each step; the numbers internal documents use are refused.
#include "client/customers/CustomerPages.h"
#include "client/sales/customer_hetong_Add.h"

#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/net/DocumentTransfer.h"
#include "common/ui/LabeledEdit.h"
#include "tests/sales/DealsFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

using namespace qxd;

// Each slot drives the contract dialog and the customer pages against the fixture's server.
// Uploaded source files are written into m_local.
class TstContracts : public QObject {
    Q_OBJECT

private:
    DealsFixture m_firm;
    QTemporaryDir m_local;

    QString value(const QString& sql) { return m_firm.value(sql); }
    // The server folder in which a contract's file is stored under its number plus the original
    // extension.
    QString store() { return m_firm.client().server().folder() + QStringLiteral("QXDFile/"); }
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        // Returns an empty path if the file cannot be opened or is written short.
        QFile file(m_local.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A missing file reads as "<missing>", so a comparison against it fails and the output
        // shows why.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QToolButton* button(CustomerPages& pages, const char* name)
    {
        // Looks the page's tool button up by its object name; the result is null if no button has
        // that name.
        return pages.findChild<QToolButton*>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends QStandardPaths to test locations, away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_firm.start(), qPrintable(m_firm.client().lastError()));
    }

    void init()
    {
        // init runs before each slot and before each data row of refusals, so every case starts
        // with an empty T_FILE and no dialogs recorded.
        QVERIFY(m_firm.run(QStringLiteral("delete from T_FILE")));
        Dialogs::clearShown();
    }

    void addChangeOpenDelete()
    {
        CustomerPages pages;
        pages.loadFor(QString::fromLatin1(DealsFixture::kFirm), QStringLiteral("甲公司"));
        const QString signedPdf = localFile(QStringLiteral("合同 签字版.pdf"), "signed v1");
        QString number;
        // Armed before ToolButton22, the add button, opens the dialog.
        insideModal<Tfrmcustomer_hetong_Add>([&](Tfrmcustomer_hetong_Add* dialog) {
            QCOMPARE(dialog->LabeledEdit4->text(), QStringLiteral("王五")); // the customer's salesperson
            QCOMPARE(dialog->ComboBox1->currentText(), QStringLiteral("已完成"));
            QVERIFY(!dialog->ComboBox1->isEditable());
            dialog->CheckBox1->setChecked(true);
            // The dialog proposes the number itself; it is read here to find the row and the
            // stored file afterwards.
            number = dialog->LabeledEdit1->text();
            dialog->LabeledEdit2->setText(QStringLiteral("常年法律顾问合同"));
            // The file dialog raised by Button3 is answered with the local PDF; Button1 saves.
            Dialogs::setNextFileName(signedPdf);
            click(dialog->Button3);
            click(dialog->Button1);
        });
        click(button(pages, "ToolButton22"));
        // The proposed number starts with HT followed by today's date as yyyyMMdd.
        QVERIFY2(number.startsWith(
                     QStringLiteral("HT") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
            qPrintable(number));
        // Both amounts left empty are stored as 0.00.
        QCOMPARE(
            value(QStringLiteral("select N_ID || '|' || N_FLAG || '|' || N_KH_ID || '|' || N_NAME || '|' || "
                                 "F_HT_MONEY || '|' || F_YJ_MONEY || '|' || N_REAMRK || '|' || N_REG_ID_FK "
                                 "from T_FILE")),
            number + QStringLiteral("|HTWD|KH90000001|常年法律顾问合同|0.0|0.0|已完成|admin"));
        // The stored copy is named after the number and keeps the source's extension and bytes,
        // but not its file name.
        QCOMPARE(contents(store() + number + QStringLiteral(".pdf")), QByteArray("signed v1"));
        QCOMPARE(pages.CDSWD->RecordCount(), 1);

        // Changed without another file: the stored file stays.
        insideModal<Tfrmcustomer_hetong_Add>([&](Tfrmcustomer_hetong_Add* dialog) {
            // When the dialog is opened again by ToolButton23 to change the row, the number and
            // the check box are locked and the path shows the stored copy.
            QVERIFY(!dialog->LabeledEdit1->isEnabled() && !dialog->CheckBox1->isEnabled());
            QCOMPARE(dialog->LabeledEdit3->text(), store() + number + QStringLiteral(".pdf"));
            dialog->LabeledEdit6->setText(QStringLiteral("12000.5"));
            // Index 1 is stored as 未完成, as the next check reads back.
            dialog->ComboBox1->setCurrentIndex(1);
            click(dialog->Button1);
        });
        click(button(pages, "ToolButton23"));
        QCOMPARE(value(QStringLiteral("select F_HT_MONEY || '|' || N_REAMRK from T_FILE")),
            QStringLiteral("12000.5|未完成"));
        QCOMPARE(contents(store() + number + QStringLiteral(".pdf")), QByteArray("signed v1"));

        // Changed with another file: the new one replaces the old.
        const QString revised = localFile(QStringLiteral("合同 修订.docx"), "revised v2");
        insideModal<Tfrmcustomer_hetong_Add>([&](Tfrmcustomer_hetong_Add* dialog) {
            // The stored 12000.5 is shown with two decimals.
            QCOMPARE(dialog->LabeledEdit6->text(), QStringLiteral("12000.50"));
            Dialogs::setNextFileName(revised);
            click(dialog->Button3);
            click(dialog->Button1);
        });
        click(button(pages, "ToolButton23"));
        // The old .pdf copy is removed and the .docx copy takes its place under the same number.
        QVERIFY(!QFileInfo::exists(store() + number + QStringLiteral(".pdf")));
        QCOMPARE(contents(store() + number + QStringLiteral(".docx")), QByteArray("revised v2"));
        QCOMPARE(value(QStringLiteral("select F_HT_MONEY from T_FILE")), QStringLiteral("12000.5"));

        // A double-click fetches the stored file and opens it.
        Q_EMIT pages.DBGridEh3->rowDoubleClicked(0);
        QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("open-url"));
        const QString opened = QUrl(Dialogs::lastShown().text).toLocalFile();
        QCOMPARE(opened, DocumentTransfer::cacheFolder(number) + QStringLiteral("/合同 修订.docx"));
        QCOMPARE(contents(opened), QByteArray("revised v2"));

        // The confirmation names the contract; answering Yes removes the row and its stored file
        // and empties the page's data set.
        Dialogs::setNextAnswer(QMessageBox::Yes);
        click(button(pages, "ToolButton24"));
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确定要删除合同【常年法律顾问合同】吗?"));
        QCOMPARE(value(QStringLiteral("select count(*) from T_FILE")), QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(store() + number + QStringLiteral(".docx")));
        QCOMPARE(pages.CDSWD->RecordCount(), 0);
    }

    // Refusals in their order; an internal document's number is taken too.
    void refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString file = localFile(QStringLiteral("c.pdf"), "c");
        // A number made only of a space is treated as no number.
        QTest::newRow("no number") << QStringLiteral(" ") << file << QString()
                                   << QStringLiteral("请输入合同编号!");
        QTest::newRow("no path") << QStringLiteral("HT1") << QString() << QString()
                                 << QStringLiteral("请选择合同路径!");
        // NB1 belongs to the internal document that refusals inserts, so using it as a contract
        // number clashes.
        QTest::newRow("internal document's number")
            << QStringLiteral("NB1") << file << QString() << QStringLiteral("合同编号已存在, 请重新输入!");
        // This path lies in the temporary folder but was never written.
        QTest::newRow("no such file") << QStringLiteral("HT1") << m_local.filePath(QStringLiteral("none.pdf"))
                                      << QString() << QStringLiteral("合同路径不存在, 请重新输入!");
        // An amount with two decimal points is rejected.
        QTest::newRow("amount with two points") << QStringLiteral("HT1") << file << QStringLiteral("1.2.3")
                                                << QStringLiteral("合同金额不对，请输入金额，例如 12000.50");
    }
    void refusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, path);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        // Inserted for each row, after init has emptied T_FILE, so no earlier row leaves a
        // duplicate behind.
        QVERIFY(m_firm.run(QStringLiteral("insert into T_FILE(N_ID, N_FLAG) values('NB1', 'NBWD')")));
        Tfrmcustomer_hetong_Add dialog;
        bool stored = false;
        // The store callback only records that it ran; a refused save must never reach it.
        dialog.setStore([&] { return stored = true; });
        dialog.LabeledEdit1->setText(number);
        dialog.LabeledEdit2->setText(QStringLiteral("名称"));
        dialog.LabeledEdit3->setText(path);
        dialog.LabeledEdit4->setText(QStringLiteral("王五"));
        dialog.LabeledEdit6->setText(amount);
        // save() returns false, and the message and its caption show which check refused it.
        QVERIFY(!dialog.save());
        QVERIFY(!stored);
        QCOMPARE(Dialogs::lastShown().text, message);
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
    }
};

QTEST_MAIN(TstContracts)
#include "tst_contracts.moc"
