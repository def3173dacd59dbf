// The template editor of "修改打印格式", driven by its widgets' object names.
#include "common/data/ClientDataSet.h"
#include "common/report/ReportDesigner.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qxd;

// Drives ReportDesigner through its widgets' object names over a ReportRunner for
// CustomerCPSaleMX.fr3 with 300 sale lines and two variables.
class TestReportDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void previewFollowsTyping();
    void listInsertsPlaceholders();
    void saveWritesTheWorkingCopy();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void missingTemplateStartsFromTheColumns();
    void previewDialogShowsThePages();

private:
    QString workingCopy() const;
    void writeWorkingCopy(const QString& text);

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ClientDataSet> m_lines;
    // The runner holds a pointer into m_lines, so cleanup destroys it before the data set and the
    // home.
    std::unique_ptr<ReportRunner> m_report;
};

void TestReportDesigner::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("QXD_HOME", m_home->path().toUtf8());
    Dialogs::setTestMode(true);
    Dialogs::clearShown();

    RowSet rows;
    rows.columns = { { QStringLiteral("N_PRO_ID_FK"), FieldType::Text },
        { QStringLiteral("WZMC"), FieldType::Text }, { QStringLiteral("N_PRO_JE"), FieldType::Number } };
    // 300 rows with amounts 100×i, more than the preview draws.
    for (int i = 1; i <= 300; ++i)
        rows.rows.append(
            { QStringLiteral("FW%1").arg(i), QStringLiteral("法律咨询服务%1").arg(i), 100.0 * i });
    m_lines = std::make_unique<ClientDataSet>();
    m_lines->loadRows(rows);
    // No template file exists yet; each test writes or copies the one it needs.
    m_report = std::make_unique<ReportRunner>(QStringLiteral("CustomerCPSaleMX.fr3"));
    m_report->setDataSet(m_lines.get());
    m_report->setVariable(QStringLiteral("XSBH"), QStringLiteral("CPXS00000007"));
    m_report->setVariable(QStringLiteral("KHJC"), QStringLiteral("远大科技"));
}

void TestReportDesigner::cleanup()
{
    m_report.reset();
    m_lines.reset();
    m_home.reset();
}

QString TestReportDesigner::workingCopy() const
{
    QFile file(m_home->filePath(QStringLiteral("print/CustomerCPSaleMX.fr3")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestReportDesigner::writeWorkingCopy(const QString& text)
{
    QDir().mkpath(m_home->filePath(QStringLiteral("print")));
    QFile file(m_home->filePath(QStringLiteral("print/CustomerCPSaleMX.fr3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void TestReportDesigner::previewFollowsTyping()
{
    const QString source = QStringLiteral(QXD_SOURCE_DIR "/resources/report/CustomerCPSaleMX.fr3");
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The designer edits the text it is given; the file is written only by saving.
    ReportDesigner designer(*m_report, QString::fromUtf8(file.readAll()), false);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("EditTemplate"));
    auto* preview = designer.findChild<QPrintPreviewWidget*>(QStringLiteral("PreviewReport"));
    auto* status = designer.findChild<QLabel*>(QStringLiteral("LabelStatus"));
    QVERIFY(editor && preview && status);

    // The preview draws at most previewRowLimit of the 300 rows: several pages.
    QVERIFY(preview->pageCount() > 1);
    // The status line tells that the preview is limited to the first 200 rows.
    QVERIFY(status->text().contains(QStringLiteral("预览只显示前 200 行")));
    QVERIFY(!designer.isModified());
    screenshot(&designer, QStringLiteral("report-designer.png"));

    // Typing replaces the whole template with one heading that also names an unknown placeholder.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("<h1>{{KHJC}} {{NOPE}}</h1>"));
    QVERIFY(designer.isModified());
    // QTRY_ polls until the condition holds, so a deferred preview refresh still passes.
    QTRY_COMPARE(preview->pageCount(), 1);
    QTRY_VERIFY(status->text().contains(QStringLiteral("未知的名称 {{NOPE}}")));
    // An asterisk in the title marks unsaved changes.
    QVERIFY(designer.windowTitle().endsWith(u'*'));
}

void TestReportDesigner::listInsertsPlaceholders()
{
    // With an empty template the editor starts empty, so the inserted text is all it holds.
    ReportDesigner designer(*m_report, QString(), false);
    designer.show();
    auto* list = designer.findChild<QListWidget*>(QStringLiteral("ListFields"));
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("EditTemplate"));
    QVERIFY(list && editor);
    QStringList offered;
    // Each item's UserRole holds the exact placeholder to insert; the shown text may differ.
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->data(Qt::UserRole).toString();
    for (const char* name : { "{{WZMC}}", "{{N_PRO_JE}}", "{{XSBH}}", "{{KHJC}}", "{{count}}", "{{page}}" })
        QVERIFY2(offered.contains(QString::fromLatin1(name)), name);

    list->setCurrentRow(int(offered.indexOf(QStringLiteral("{{XSBH}}"))));
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("BtnInsert")), Qt::LeftButton);
    list->setCurrentRow(0); // a section title inserts nothing
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("BtnInsert")), Qt::LeftButton);
    // Only XSBH is inserted; the section title at row 0 adds nothing.
    QCOMPARE(editor->toPlainText(), QStringLiteral("{{XSBH}}"));
}

void TestReportDesigner::saveWritesTheWorkingCopy()
{
    // File and starting text agree, so the designer starts unmodified.
    writeWorkingCopy(QStringLiteral("<p>old</p>"));
    ReportDesigner designer(*m_report, QStringLiteral("<p>old</p>"), false);
    designer.show();
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("EditTemplate"));
    editor->setPlainText(QStringLiteral("<p>新的 {{XSBH}}</p>"));
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("BtnSave")), Qt::LeftButton);
    QCOMPARE(workingCopy(), QStringLiteral("<p>新的 {{XSBH}}</p>"));
    QVERIFY(!designer.isModified());
    // Saving leaves one file in print/, with no backup or temporary copy.
    QCOMPARE(QDir(m_home->filePath(QStringLiteral("print"))).entryList(QDir::Files).size(), 1);
    // The next print uses the saved design.
    QCOMPARE(m_report->renderHtml(), QStringLiteral("<p>新的 CPXS00000007</p>"));

    // Closing after a save asks nothing.
    QTest::mouseClick(designer.findChild<QPushButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
    QVERIFY(!designer.isVisible());
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReportDesigner::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("stored");
    // Cancel keeps the window and the file, No closes without writing, Yes saves then closes.
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << "<p>old</p>";
    QTest::newRow("discard") << int(QMessageBox::No) << false << "<p>old</p>";
    QTest::newRow("save") << int(QMessageBox::Yes) << false << "<p>changed</p>";
}

void TestReportDesigner::closingAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(QString, stored);
    writeWorkingCopy(QStringLiteral("<p>old</p>"));
    ReportDesigner designer(*m_report, QStringLiteral("<p>old</p>"), false);
    designer.show();
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("EditTemplate"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("<p>changed</p>"));

    Dialogs::setNextAnswer(Dialogs::Button(answer));
    // Escape closes the window, which asks once about the unsaved text.
    QTest::keyClick(&designer, Qt::Key_Escape);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::lastShown().text, QStringLiteral("打印格式已修改，是否保存？"));
    QCOMPARE(designer.isVisible(), staysOpen);
    QCOMPARE(workingCopy(), stored);
}

void TestReportDesigner::missingTemplateStartsFromTheColumns()
{
    bool checked = false;
    // design() runs a modal loop, so the checks run from a zero timer inside it; a failing QVERIFY
    // there leaves checked false.
    QTimer::singleShot(0, this, [&checked] {
        auto* designer = qobject_cast<ReportDesigner*>(QApplication::activeModalWidget());
        QVERIFY(designer);
        QCOMPARE(designer->objectName(), QStringLiteral("frmReportDesigner"));
        const QString text
            = designer->findChild<QPlainTextEdit*>(QStringLiteral("EditTemplate"))->toPlainText();
        // With no template the designer starts from the data set's columns, the first column in a
        // detail band.
        QVERIFY(text.contains(QStringLiteral("<tr data-band=\"detail\"><td>{{N_PRO_ID_FK}}</td>")));
        // The generated text counts as unsaved, so closing asks; answering No discards it.
        QVERIFY(designer->isModified());
        Dialogs::setNextAnswer(QMessageBox::No);
        QTest::mouseClick(designer->findChild<QPushButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
        checked = true;
    });
    m_report->design(nullptr);
    QVERIFY(checked);
    // Discarding the generated template writes no working copy.
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("print/CustomerCPSaleMX.fr3"))));
}

void TestReportDesigner::previewDialogShowsThePages()
{
    // Only the default is installed; the preview creates the working copy checked at the end.
    QDir().mkpath(m_home->filePath(QStringLiteral("report")));
    QVERIFY(QFile::copy(QStringLiteral(QXD_SOURCE_DIR "/resources/report/CustomerCPSaleMX.fr3"),
        m_home->filePath(QStringLiteral("report/CustomerCPSaleMX.fr3"))));
    m_report->setVariable(QStringLiteral("XSRQ"), QStringLiteral("2024-03-31"));
    int pages = 0;
    // The real QPrintPreviewDialog is modal, so it is inspected and closed from a zero timer.
    QTimer::singleShot(0, this, [&pages] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        QTRY_VERIFY(preview->pageCount() > 0);
        pages = preview->pageCount();
        screenshot(dialog, QStringLiteral("report-preview.png"));
        dialog->reject();
    });
    // Test mode is restored before any check, so a failure cannot leave it off for later tests.
    Dialogs::setTestMode(false); // the real dialog this time
    const bool shown = m_report->preview(nullptr);
    Dialogs::setTestMode(true);
    QVERIFY(shown);
    QVERIFY(pages > 1); // 300 lines do not fit one page
    QVERIFY(QFileInfo::exists(m_home->filePath(QStringLiteral("print/CustomerCPSaleMX.fr3"))));
}

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
