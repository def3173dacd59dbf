// The internal-document forms on a real server: the entry dialog's refusals,
// adding, modifying and deleting through the list with the stored files, the
// list's conditions and footer, and a double-click opening the document.
#include "client/documents/customer_nbwd.h"
#include "client/documents/customer_nbwd_Main.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/net/DocumentTransfer.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qxd;

class TstInternalDocuments : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> m_client;
    QTemporaryDir m_local;

    QString value(const QString& sql) { return m_client->value(sql); }
    QString store() const { return m_client->server().folder() + QStringLiteral("QXDFile/"); }
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_local.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }
    // The N_ID of every record in the form's data set, in the order the form holds them, which is
    // the list order the tests check.
    QStringList listed(Tfrmcustomer_nbwd_Main& form)
    {
        QStringList numbers;
        for (int row = 0; row < form.CDSNBWD->RecordCount(); ++row)
            numbers << form.CDSNBWD->value(row, form.CDSNBWD->columnIndex(QStringLiteral("N_ID"))).toString();
        return numbers;
    }
    // Stores a document without the entry dialog, through the data module's connection, which the
    // forms also use. The file holds the number's UTF-8 bytes, and the name is "名称" plus the
    // number, which listConditions searches for.
    void storeDirectly(const QString& number, const QString& fileName, const QString& date)
    {
        QCborMap row;
        row.insert(QStringLiteral("N_ID"), number);
        row.insert(QStringLiteral("N_FLAG"), QStringLiteral("NBWD"));
        row.insert(QStringLiteral("N_NAME"), QStringLiteral("名称") + number);
        row.insert(QStringLiteral("N_YWYG_ID"), QStringLiteral("张三"));
        row.insert(QStringLiteral("D_DATE"), date);
        DocumentTransfer transfer(*frmDataModule->SocketConnection1);
        QVERIFY2(transfer.store(localFile(fileName, number.toUtf8()), DocumentTransfer::Save::Insert, row),
            qPrintable(transfer.errorString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode sends the standard paths to test locations. Dialogs' test mode is what
        // lastShown, setNextAnswer and setNextFileName read from and set.
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::setTestMode(true);
        m_client = std::make_unique<ClientFixture>();
        QVERIFY2(m_client->isReady() && m_client->logInAsAdmin(), qPrintable(m_client->lastError()));
    }

    void init()
    {
        // Each test starts with an empty T_FILE and an empty dialog record. Files in the store are
        // not removed here.
        QVERIFY(m_client->run(QStringLiteral("1"), QStringLiteral("delete from T_FILE")));
        Dialogs::clearShown();
    }

    // Each refusal of "保存" in its order, with the box it empties; nothing is stored.
    void dialogRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // One real file, made once in the data function and shared by every row that needs a valid
        // path.
        const QString file = localFile(QStringLiteral("a.txt"), "a");
        // A number made only of blanks counts as missing.
        QTest::newRow("no number") << QStringLiteral("  ") << QStringLiteral("n") << file
                                   << QStringLiteral("o") << QStringLiteral("请输入文档编号!")
                                   << QStringLiteral("LabeledEdit1");
        QTest::newRow("no name") << QStringLiteral("X1") << QString() << file << QStringLiteral("o")
                                 << QStringLiteral("请输入文档名称!") << QStringLiteral("LabeledEdit2");
        QTest::newRow("no path") << QStringLiteral("X1") << QStringLiteral("n") << QString()
                                 << QStringLiteral("o") << QStringLiteral("请选择文档路径!")
                                 << QStringLiteral("LabeledEdit3");
        QTest::newRow("no operator") << QStringLiteral("X1") << QStringLiteral("n") << file << QString()
                                     << QStringLiteral("请输入操作员!") << QStringLiteral("LabeledEdit4");
        // TAKEN is inserted before each row runs, so this number always collides.
        QTest::newRow("number taken")
            << QStringLiteral("TAKEN") << QStringLiteral("n") << file << QStringLiteral("o")
            << QStringLiteral("文档编号已存在, 请重新输入!") << QStringLiteral("LabeledEdit1");
        QTest::newRow("no such file")
            << QStringLiteral("X1") << QStringLiteral("n") << m_local.filePath(QStringLiteral("none.txt"))
            << QStringLiteral("o") << QStringLiteral("文档路径不存在, 请重新输入!")
            << QStringLiteral("LabeledEdit3");
    }
    void dialogRefusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, operatorName);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Inserted anew each time; init() has just emptied T_FILE, so the insert never collides
        // with itself.
        QVERIFY(m_client->run(
            QStringLiteral("1"), QStringLiteral("insert into T_FILE(N_ID, N_FLAG) values('TAKEN', 'NBWD')")));
        Tfrmcustomer_nbwd entry;
        entry.show();
        QVERIFY(QTest::qWaitForWindowExposed(&entry));
        entry.LabeledEdit1->setText(number);
        entry.LabeledEdit2->setText(name);
        entry.LabeledEdit3->setText(path);
        entry.LabeledEdit4->setText(operatorName);
        // save() reports failure and the dialog stays open.
        QVERIFY(!entry.save());
        QVERIFY(entry.isVisible());
        QCOMPARE(Dialogs::lastShown().text, message);
        QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(entry.focusWidget()->objectName(), focus);
        // A "重新输入" refusal also empties the offending box. A missing-value refusal only moves the
        // focus there.
        if (message.contains(QStringLiteral("重新输入")))
            QVERIFY(entry.findChild<LabeledEdit*>(focus)->text().isEmpty());
        // Only the TAKEN row exists, so save() stored nothing.
        QCOMPARE(value(QStringLiteral("select count(*) from T_FILE")), QStringLiteral("1"));
    }

    // 添加, 修改 with another file, 删除: rows and stored files follow.
    void addModifyDeleteThroughTheList()
    {
        Tfrmcustomer_nbwd_Main form;
        QCOMPARE(form.windowTitle(), QStringLiteral("内部文档管理"));
        // The list's start date defaults to the first day of the current month.
        QCOMPARE(form.DBDateTimeEditEh1->date(),
            QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QVERIFY(!form.ComboBox1->isEditable());
        const QString first = localFile(QStringLiteral("周报 第1周.doc"), "week one");
        QString number;
        // Registered first; the callback runs inside the entry dialog that SpeedBtnAdd opens. The
        // proposed number is read after CheckBox1 is ticked.
        insideModal<Tfrmcustomer_nbwd>([&](Tfrmcustomer_nbwd* entry) {
            entry->CheckBox1->setChecked(true);
            number = entry->LabeledEdit1->text();
            entry->LabeledEdit2->setText(QStringLiteral("周报'一"));
            // The file chooser that Button3 opens takes this path as its answer.
            Dialogs::setNextFileName(first);
            entry->Button3->click();
            entry->LabeledEdit4->setText(QStringLiteral("张三"));
            entry->Button1->click();
        });
        form.SpeedBtnAdd->click();
        QVERIFY2(number.startsWith(
                     QStringLiteral("NBWD") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
            qPrintable(number));
        QCOMPARE(listed(form), QStringList { number });
        QCOMPARE(form.DBGridEh1->footerText(0), QStringLiteral(" 合计："));
        QCOMPARE(form.DBGridEh1->footerText(1), QStringLiteral("1"));
        // One query checks five columns together: the name with its apostrophe, the original file
        // name, the operator, the logged-in user "admin" in N_REG_ID_FK, and the NBWD flag.
        QCOMPARE(value(QStringLiteral("select N_NAME || '|' || N_FILE_NAME || '|' || N_YWYG_ID || '|' || "
                                      "N_REG_ID_FK || '|' || N_FLAG from T_FILE")),
            QStringLiteral("周报'一|周报 第1周.doc|张三|admin|NBWD"));
        QVERIFY(QFileInfo::exists(store() + number + QStringLiteral(".doc")));

        // 修改 with the path as stored keeps the file; with another file replaces it.
        insideModal<Tfrmcustomer_nbwd>([&](Tfrmcustomer_nbwd* entry) {
            // In modify mode the number and CheckBox1 cannot be changed, and the path box shows
            // the stored file's path.
            QVERIFY(!entry->LabeledEdit1->isEnabled() && !entry->CheckBox1->isEnabled());
            QCOMPARE(entry->LabeledEdit3->text(), store() + number + QStringLiteral(".doc"));
            entry->Memo1->setPlainText(QStringLiteral("已审"));
            entry->Button1->click();
        });
        form.SpeedBtnMod->click();
        // N_REAMRK is the column's name as the table spells it.
        QCOMPARE(value(QStringLiteral("select N_REAMRK from T_FILE")), QStringLiteral("已审"));
        QVERIFY(QFileInfo::exists(store() + number + QStringLiteral(".doc")));
        const QString second = localFile(QStringLiteral("周报.pdf"), "week two");
        // A new path replaces the stored file: the .doc goes, the .pdf comes, and N_FILE_NAME
        // follows.
        insideModal<Tfrmcustomer_nbwd>([&](Tfrmcustomer_nbwd* entry) {
            entry->LabeledEdit3->setText(second);
            entry->Button1->click();
        });
        form.SpeedBtnMod->click();
        QCOMPARE(value(QStringLiteral("select N_FILE_NAME from T_FILE")), QStringLiteral("周报.pdf"));
        QVERIFY(!QFileInfo::exists(store() + number + QStringLiteral(".doc")));
        QVERIFY(QFileInfo::exists(store() + number + QStringLiteral(".pdf")));

        // Answers Yes to the delete confirmation that SpeedBtnDel shows.
        Dialogs::setNextAnswer(QMessageBox::Yes);
        form.SpeedBtnDel->click();
        QCOMPARE(Dialogs::lastShown().text, QStringLiteral("确定要删除文档【周报'一】吗?"));
        QVERIFY(listed(form).isEmpty());
        QCOMPARE(value(QStringLiteral("select count(*) from T_FILE")), QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(store() + number + QStringLiteral(".pdf")));
    }

    // The search box, the date range and the row limit, newest first.
    void listConditions()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        storeDirectly(QStringLiteral("L1"), QStringLiteral("l1.txt"), today);
        // Dated 2001, so it falls outside the default range that starts at the first of the
        // current month.
        storeDirectly(QStringLiteral("L2"), QStringLiteral("l2.txt"), QStringLiteral("2001-01-01"));
        storeDirectly(QStringLiteral("L3"), QStringLiteral("l3.txt"), today);
        Tfrmcustomer_nbwd_Main form;
        // L3, stored after L1 with the same date, is listed first.
        QCOMPARE(listed(form), (QStringList { QStringLiteral("L3"), QStringLiteral("L1") }));
        // A blank start date removes the lower bound, so all three documents are listed.
        form.DBDateTimeEditEh1->setBlank();
        QCOMPARE(listed(form).size(), 3);
        // With a limit of 5, all matches fit. The search box alone then leaves only L2.
        form.ComboBox1->setCurrentText(QStringLiteral("5"));
        form.LabeledEdit1->setText(QStringLiteral("名称L2"));
        QCOMPARE(listed(form), QStringList { QStringLiteral("L2") });
        // If pasted into the query, this text would match every row. No row is listed, so it is
        // matched as plain text.
        form.LabeledEdit1->setText(QStringLiteral("x' or '1'='1"));
        QVERIFY(listed(form).isEmpty());
    }

    // A double-click fetches the document into the cache under its own name and
    // opens it; a stored file gone missing gives a clear message.
    void doubleClickOpens()
    {
        storeDirectly(QStringLiteral("OPEN1"), QStringLiteral("会议 纪要.txt"), QStringLiteral("2001-01-01"));
        Tfrmcustomer_nbwd_Main form;
        form.DBDateTimeEditEh1->setBlank();
        QCOMPARE(listed(form), QStringList { QStringLiteral("OPEN1") });
        // The signal is emitted directly rather than by clicking a cell.
        Q_EMIT form.DBGridEh1->rowDoubleClicked(0);
        QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("open-url"));
        // For an "open-url" record, the text is the URL handed over to be opened.
        const QString opened = QUrl(Dialogs::lastShown().text).toLocalFile();
        // The document is fetched into its own cache folder under its original name.
        QCOMPARE(opened,
            DocumentTransfer::cacheFolder(QStringLiteral("OPEN1")) + QStringLiteral("/会议 纪要.txt"));
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("OPEN1"));

        // With the stored file gone, a second double-click shows a message instead of opening
        // anything.
        QVERIFY(QFile::remove(store() + QStringLiteral("OPEN1.txt")));
        Q_EMIT form.DBGridEh1->rowDoubleClicked(0);
        QCOMPARE(Dialogs::lastShown().kind, QStringLiteral("message"));
        QVERIFY2(Dialogs::lastShown().text.contains(QStringLiteral("打开文档失败！"))
                && Dialogs::lastShown().text.contains(QStringLiteral("不在服务器的文件库中")),
            qPrintable(Dialogs::lastShown().text));
    }
};

QTEST_MAIN(TstInternalDocuments)
#include "tst_internal_documents.moc"
