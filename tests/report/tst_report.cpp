// Filling print templates, the print/ and report/ folders, and the PDF a
// report produces (its text read back with pdftotext).
#include "common/data/ClientDataSet.h"
#include "common/data/LoginState.h"
#include "common/report/ReportFiles.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qxd;

class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void placeholders_data();
    void placeholders();
    void warningsNameEachProblemOnce();
    void saleBillPdfHoldsValuesAndVariables();
    void thousandsOfRowsPaginate();
    void failuresAreToldAndWriteNothing_data();
    void failuresAreToldAndWriteNothing();
    void workingCopyComesFromDefaultOnce();
    void defaultTemplatesKnowEveryName_data();
    void defaultTemplatesKnowEveryName();
    void previewInTestModeShowsNothing();

private:
    void writeFile(const QString& relativePath, const QString& text);
    void installDefault(const QString& templateName);
    QString readFile(const QString& relativePath) const;
    static QString pdfText(const QString& path, int page = 0);
    static void saleLines(ClientDataSet& dataSet, int count);

    // Created in init and destroyed in cleanup, so each test and each data row starts from an
    // empty home; QTemporaryDir deletes the folder and its files on destruction.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestReport::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // The tests write templates under this path and expect ReportRunner to find print/ and report/
    // there, so no real home folder is touched.
    qputenv("QXD_HOME", m_home->path().toUtf8());
    // Test mode records dialogs instead of showing them; clearing the record makes
    // Dialogs::shown() count only the messages of the current test.
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
    // Login globals that delivered templates print; the sale bill test expects the text after the
    // "1." prefix and the user name in its PDF.
    LoginAccountSet = QStringLiteral("1.测试律师事务所");
    LoginUserName = QStringLiteral("张三");
}

void TestReport::cleanup()
{
    // Deletes the home and everything written in it; QXD_HOME keeps naming the removed path until
    // the next init sets it again.
    m_home.reset();
}

void TestReport::writeFile(const QString& relativePath, const QString& text)
{
    const QString path = m_home->filePath(relativePath);
    // QFileInfo::path() is the containing folder, so print/ or report/ is created on first use.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY returns from this helper only; the failure is still recorded and the caller carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A delivered template from the source tree, as the build puts it in report/.
void TestReport::installDefault(const QString& templateName)
{
    // QFile::copy does not overwrite an existing file, so each test installs a given template at
    // most once.
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("report"))));
    QVERIFY(QFile::copy(QStringLiteral(QXD_SOURCE_DIR "/resources/report/") + templateName,
        m_home->filePath(QStringLiteral("report/") + templateName)));
}

QString TestReport::readFile(const QString& relativePath) const
{
    QFile file(m_home->filePath(relativePath));
    // A missing file reads as an empty string, which fails the comparisons that use it instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of a PDF (one page, or all when page is 0), as pdftotext reads it.
QString TestReport::pdfText(const QString& path, int page)
{
    // An empty result means pdftotext is absent; the PDF tests skip on empty text rather than
    // fail.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    // -layout keeps the cells of one table row on one line, so patterns such as "合计.*6\s+27\.50"
    // can match across columns.
    QStringList arguments { QStringLiteral("-layout") };
    // -f and -l with the same number restrict the output to that single page; "-" sends the text
    // to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished();
    // The PDF's text layer names some ideographs by their Kangxi radical (⽇ for 日).
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Lines of a sale as the sale form holds them (T_KH_CP_XSJL.* with the service's names).
void TestReport::saleLines(ClientDataSet& dataSet, int count)
{
    // Column order fixes the value order of each row below: index 3 is WZMC and the last value is
    // N_PRO_JE.
    RowSet rows;
    for (const char* name : { "N_ID", "N_XS_ID_FK", "N_PRO_ID_FK", "WZMC", "WZGG", "N_PRO_DW" })
        rows.columns.append({ QString::fromLatin1(name), FieldType::Text });
    for (const char* name : { "N_PRO_SL", "N_CS_MONEY", "N_PRO_JE" })
        rows.columns.append({ QString::fromLatin1(name), FieldType::Number });
    for (int i = 1; i <= count; ++i) {
        // Quantity cycles 2, 3, 1 and price grows by 2.5: for three lines the amounts are 2×2.5=5,
        // 3×5=15 and 1×7.5=7.5, totalling 27.5 over quantity 6.
        const double quantity = i % 3 + 1;
        const double price = 2.5 * i;
        // Product ids are padded to four digits (FW0001, FW0003); WZGG is left as an empty string.
        rows.rows.append({ QString::number(i), QStringLiteral("CPXS00000007"),
            QStringLiteral("FW%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("法律咨询服务%1").arg(i),
            QString(), QStringLiteral("次"), quantity, price, quantity * price });
    }
    dataSet.loadRows(rows);
}

void TestReport::placeholders_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("expected");

    // A variable's value is HTML-escaped: the < and > of "北京<远>大" come out as entities.
    QTest::newRow("variable") << "{{KHJC}}"
                              << "北京&lt;远&gt;大";
    // Lower case and blanks inside the braces still resolve the same variable.
    QTest::newRow("variable, any case, blanks") << "{{ khjc }}"
                                                << "北京&lt;远&gt;大";
    // The handler is registered as ISDANGQ while the template says IsDangQ, so handler names match
    // regardless of case.
    QTest::newRow("handler answers") << "{{IsDangQ}}"
                                     << "是";
    // Fields come from the current row, which placeholders() sets to the second row, "B".
    QTest::newRow("field of the current row") << "{{N_ID}}"
                                              << "B";
    // The Boolean column holds qint64(0) in row B and prints as 否.
    QTest::newRow("boolean field") << "{{B_FLAG}}"
                                   << "否";
    // A memo value is escaped, its CRLF becomes <br>, and its braces become entities so the stored
    // "{{count}}" is not expanded again.
    QTest::newRow("memo: escaped, lines kept") << "{{N_REMARK}}"
                                               << "a&amp;b<br>&#123;&#123;count}}";
    // count is the three rows; the sum 0.1+1234567.5+0.2 must print as exactly 1234567.8, with no
    // binary floating-point tail.
    QTest::newRow("count and exact sum") << "{{count}}/{{sum:N_MONEY}}"
                                         << "3/1234567.8";
    // Column names in aggregates ignore case too, and "0.00" forces two decimals.
    QTest::newRow("fixed decimals") << "{{sum:n_money|0.00}}"
                                    << "1234567.80";
    QTest::newRow("grouped") << "{{N_MONEY|#,##0.00}}"
                             << "1,234,567.50";
    // The date format keeps only the date part of "2024-01-06 08:30:00".
    QTest::newRow("date of a date-time") << "{{D_DATE|date}}"
                                         << "2024-01-06";
    // A null value prints nothing even when a number format is given.
    QTest::newRow("null field") << "[{{N_EMPTY|0.00}}]"
                                << "[]";
    // The element marked data-band is repeated once per row; {{row}} counts from 1 and fields take
    // that row's values, not the current row's.
    QTest::newRow("band repeats per row")
        << "<table><tr data-band=\"detail\"><td>{{row}}.{{N_ID}}={{N_MONEY}}</td></tr></table>"
        << "<table><tr data-band=\"detail\"><td>1.A=0.1</td></tr><tr "
           "data-band=\"detail\"><td>2.B=1234567.5</td></tr>"
           "<tr data-band=\"detail\"><td>3.C=0.2</td></tr></table>";
    // A bare data-band attribute works too, and the whole element is repeated with its children;
    // text after the element appears once.
    QTest::newRow("nested element of the band")
        << "<div data-band><div>{{N_ID}}</div></div>|"
        << "<div data-band><div>A</div></div><div data-band><div>B</div></div><div "
           "data-band><div>C</div></div>|";
    // Elements marked data-page header or footer are removed from the rendered body.
    QTest::newRow("header and footer leave the body")
        << "<p data-page=header>{{page}}</p>x<p data-page=footer>f</p>"
        << "x";
    // An unknown name, and a page number outside a header or footer, both render as empty text.
    QTest::newRow("unknown and page numbers in the body render empty") << "[{{NOPE}}{{page}}]"
                                                                       << "[]";
    QTest::newRow("unclosed braces stay text") << "a {{b"
                                               << "a {{b";
}

void TestReport::placeholders()
{
    QFETCH(QString, templateText);
    QFETCH(QString, expected);
    RowSet rows;
    // The column types decide formatting: Boolean prints 是/否, Memo is escaped with line breaks
    // kept, Date can be cut to its date part.
    rows.columns = { { QStringLiteral("N_ID"), FieldType::Text },
        { QStringLiteral("N_MONEY"), FieldType::Number }, { QStringLiteral("D_DATE"), FieldType::Date },
        { QStringLiteral("B_FLAG"), FieldType::Boolean }, { QStringLiteral("N_REMARK"), FieldType::Memo },
        { QStringLiteral("N_EMPTY"), FieldType::Number } };
    rows.rows
        = { { QStringLiteral("A"), 0.1, QStringLiteral("2024-01-05"), qint64(1), QString(), QVariant() },
              { QStringLiteral("B"), 1234567.5, QStringLiteral("2024-01-06 08:30:00"), qint64(0),
                  QStringLiteral("a&b\r\n{{count}}"), QVariant() },
              { QStringLiteral("C"), 0.2, QVariant(), QVariant(), QVariant(), QVariant() } };
    ClientDataSet dataSet;
    dataSet.loadRows(rows);
    // Rows count from 0, so row 1 is "B".
    dataSet.setCurrentRow(1);

    // The template is written directly as the working copy in print/; ReportRunner is given only
    // the file name.
    writeFile(QStringLiteral("print/t.fr3"), templateText);
    ReportRunner report(QStringLiteral("t.fr3"));
    report.setDataSet(&dataSet);
    report.setVariable(QStringLiteral("KHJC"), QStringLiteral("北京<远>大"));
    int asked = 0;
    // The counter lets the test check that the handler is asked at most once per render, and only
    // when its name is used.
    report.setVariableHandler({ QStringLiteral("ISDANGQ") }, [&asked](const QString&) {
        ++asked;
        return QStringLiteral("是");
    });
    QCOMPARE(report.renderHtml(), expected);
    QVERIFY(asked <= 1);
    // None of these templates may raise a message dialog.
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestReport::warningsNameEachProblemOnce()
{
    // Two uses of one unknown name, an unknown format, a band that is not closed and a page number
    // in the body.
    writeFile(QStringLiteral("print/t.fr3"),
        QStringLiteral("{{NOPE}} {{NOPE}} {{X|money}} <tr data-band><td>{{page}}"));
    ReportRunner report(QStringLiteral("t.fr3"));
    // Each placeholder renders empty, leaving the three blanks; with no data set the band element
    // appears once.
    QCOMPARE(report.renderHtml(), QStringLiteral("   <tr data-band><td>"));
    const QStringList warnings = report.warnings();
    // Five warnings in all; the repeated {{NOPE}} must be named only once.
    QCOMPARE(warnings.size(), 5);
    QVERIFY(warnings.filter(QStringLiteral("{{NOPE}}")).size() == 1);
    QVERIFY(!warnings.filter(QStringLiteral("|money")).isEmpty());
    QVERIFY(!warnings.filter(QStringLiteral("</tr>")).isEmpty());
    QVERIFY(!warnings.filter(QStringLiteral("{{page}}")).isEmpty());
}

void TestReport::saleBillPdfHoldsValuesAndVariables()
{
    // Only the delivered default is present; ReportRunner takes its working copy from report/ when
    // printing.
    installDefault(QStringLiteral("CustomerCPSaleMX.fr3"));
    ClientDataSet lines;
    saleLines(lines, 3);
    // toRowSet gives a copy, so the edited text reaches the data set only through loadRows again.
    RowSet rows = lines.toRowSet();
    // Row 1, column 3 is WZMC; the <, > and & must survive escaping and read back as literal text
    // in the PDF.
    rows.rows[1][3] = QStringLiteral("合同审查 <加急> & 公证");
    lines.loadRows(rows);

    ReportRunner report(QStringLiteral("CustomerCPSaleMX.fr3"));
    report.setDataSet(&lines);
    // The eight variables this template names; defaultTemplatesKnowEveryName lists the same set.
    report.setVariable(QStringLiteral("XSBH"), QStringLiteral("CPXS00000007"));
    report.setVariable(QStringLiteral("XSRQ"), QStringLiteral("2024-03-31"));
    report.setVariable(QStringLiteral("KHJC"), QStringLiteral("远大科技"));
    report.setVariable(QStringLiteral("YSJE"), QStringLiteral("27.50"));
    report.setVariable(QStringLiteral("YSJEDX"), QStringLiteral("贰拾柒元伍角"));
    report.setVariable(QStringLiteral("YHJE"), QStringLiteral("0.00"));
    report.setVariable(QStringLiteral("SSJE"), QStringLiteral("27.50"));
    report.setVariable(QStringLiteral("QFJE"), QStringLiteral("0.00"));
    const QString pdf = m_home->filePath(QStringLiteral("bill.pdf"));
    QVERIFY(report.exportPdf(pdf));
    QVERIFY(Dialogs::shown().isEmpty());
    // No warnings means every placeholder of the delivered template was matched.
    QVERIFY(report.warnings().isEmpty());
    // More than 1000 bytes rules out an empty or truncated file.
    QVERIFY(QFileInfo(pdf).size() > 1000);
    // Setting QXD_SCREENSHOT_DIR keeps a copy of the PDF for inspection.
    if (const QString dir = qEnvironmentVariable("QXD_SCREENSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdf, dir + QStringLiteral("/CustomerCPSaleMX.pdf"));

    const QString text = pdfText(pdf);
    if (text.isEmpty())
        QSKIP("pdftotext is not installed: the PDF was written but its text cannot be read back");
    for (const QString& expected : { QStringLiteral("服务销售单"), QStringLiteral("CPXS00000007"),
             QStringLiteral("2024-03-31"), QStringLiteral("远大科技"), QStringLiteral("测试律师事务所"),
             QStringLiteral("法律咨询服务1"), QStringLiteral("合同审查 <加急> & 公证"),
             QStringLiteral("FW0003"), QStringLiteral("7.50"), QStringLiteral("张三") })
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // Each "." stands for one character around the page numbers.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("第 1 .,共 1 ."))), qPrintable(text));
    // 2*2.5 + 3*5 + 1*7.5 = 27.5
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("合计.*6\\s+27\\.50"))), qPrintable(text));
}

void TestReport::thousandsOfRowsPaginate()
{
    // The header row in thead is expected on every page; the footer carries page and page count.
    writeFile(QStringLiteral("print/list.fr3"),
        QStringLiteral("<table border=1><thead><tr><th>服务名称</th><th>金额</th></tr></thead>"
                       "<tr data-band=\"detail\"><td>{{WZMC}}</td><td>{{N_PRO_JE}}</td></tr></table>"
                       "<p>合计 {{sum:N_PRO_JE}}</p><p data-page=\"footer\">第{{page}}/{{pages}}</p>"));
    ClientDataSet lines;
    // 3000 lines give a total of 2.5 × Σ(i%3+1)·i, far too long for one page.
    saleLines(lines, 3000);
    ReportRunner report(QStringLiteral("list.fr3"));
    report.setDataSet(&lines);
    const QString pdf = m_home->filePath(QStringLiteral("list.pdf"));
    QVERIFY(report.exportPdf(pdf));
    QVERIFY(report.warnings().isEmpty());

    const QString all = pdfText(pdf);
    if (all.isEmpty())
        QSKIP("pdftotext is not installed");
    // The first footer gives the page count after the slash.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("第1/(\\d+)")).match(all);
    QVERIFY2(pages.hasMatch(), qPrintable(all.left(2000)));
    const int pageCount = pages.captured(1).toInt();
    QVERIFY(pageCount > 20);
    QCOMPARE(all.count(QStringLiteral("服务名称")), pageCount); // the column heads repeat on every page
    // Reading only the last page checks that the final line, the full footer and the sum land
    // there.
    const QString last = pdfText(pdf, pageCount);
    QVERIFY(last.contains(QStringLiteral("法律咨询服务3000")));
    QVERIFY(last.contains(QStringLiteral("第%1/%1").arg(pageCount)));
    double total = 0;
    // The total is recomputed from N_PRO_JE, the last column, and formatted with numberText as the
    // report's sum is.
    for (const Row& row : lines.toRowSet().rows)
        total += row.last().toDouble();
    QVERIFY(last.contains(QStringLiteral("合计 %1").arg(numberText(total))));
}

void TestReport::failuresAreToldAndWriteNothing_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("pdfName");
    QTest::addColumn<QString>("message");
    // Every case must fail with exactly one message captioned 提示 and leave no PDF behind.
    QTest::newRow("no template anywhere") << "KeHuYuYue.fr3"
                                          << "out.pdf"
                                          << "找不到打印格式文件 print/KeHuYuYue.fr3";
    // A name with a path part is rejected before any file is looked up or copied.
    QTest::newRow("a path instead of a name") << "../secret.fr3"
                                              << "out.pdf"
                                              << "打印格式文件名无效";
    // old.fr3 starts with an XML TfrxReport header, which is refused as the old format.
    QTest::newRow("old designer file") << "old.fr3"
                                       << "out.pdf"
                                       << "旧版格式";
    // The export does not create a missing output folder.
    QTest::newRow("PDF folder missing") << "ok.fr3"
                                        << "missing/out.pdf"
                                        << "无法写入文件";
}

void TestReport::failuresAreToldAndWriteNothing()
{
    QFETCH(QString, templateName);
    QFETCH(QString, pdfName);
    QFETCH(QString, message);
    // secret.fr3 lies in the home root, where "../secret.fr3" from print/ would lead.
    writeFile(QStringLiteral("secret.fr3"), QStringLiteral("secret"));
    writeFile(
        QStringLiteral("print/old.fr3"), QStringLiteral("<?xml version=\"1.0\"?><TfrxReport Version=\"4\">"));
    writeFile(QStringLiteral("print/ok.fr3"), QStringLiteral("<p>ok</p>"));

    ReportRunner report(templateName);
    const QString pdf = m_home->filePath(pdfName);
    QVERIFY(!report.exportPdf(pdf));
    // A failed export must not leave a partial file.
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY2(Dialogs::lastShown().text.contains(message), qPrintable(Dialogs::lastShown().text));
    QCOMPARE(Dialogs::lastShown().caption, QStringLiteral("提示"));
    // The rejected name must not have caused a working copy in print/.
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("print/secret.fr3"))));
}

void TestReport::workingCopyComesFromDefaultOnce()
{
    // A has only a default; B has a default and a redesigned working copy.
    writeFile(QStringLiteral("report/A.fr3"), QStringLiteral("<p>default A</p>"));
    writeFile(QStringLiteral("report/B.fr3"), QStringLiteral("<p>default B</p>"));
    writeFile(QStringLiteral("print/B.fr3"), QStringLiteral("<p>redesigned B</p>"));
    // The default is made read-only to show that the working copy does not inherit its
    // permissions.
    QFile::setPermissions(m_home->filePath(QStringLiteral("report/A.fr3")), QFile::ReadOwner);

    ReportRunner a(QStringLiteral("A.fr3"));
    QCOMPARE(a.renderHtml(), QStringLiteral("<p>default A</p>"));
    // The first use copies the default into print/; later uses read the copy.
    QCOMPARE(readFile(QStringLiteral("print/A.fr3")), QStringLiteral("<p>default A</p>"));
    QVERIFY(QFileInfo(m_home->filePath(QStringLiteral("print/A.fr3"))).isWritable());

    ReportRunner b(QStringLiteral("B.fr3"));
    // An existing working copy wins over the default and is left unchanged.
    QCOMPARE(b.renderHtml(), QStringLiteral("<p>redesigned B</p>"));
    QCOMPARE(readFile(QStringLiteral("print/B.fr3")), QStringLiteral("<p>redesigned B</p>"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// Column names of one table of the delivered schema.
static QStringList schemaColumns(const QString& table)
{
    // Reads the schema from the source tree; a missing file or table gives an empty list, which
    // fails the size check in the caller.
    QFile file(QStringLiteral(QXD_SOURCE_DIR "/schema/account.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString sql = QString::fromUtf8(file.readAll());
    const qsizetype start = sql.indexOf(QStringLiteral("CREATE TABLE %1 (").arg(table));
    if (start < 0)
        return {};
    QStringList columns;
    // The body runs from "CREATE TABLE" to the first ");" after it; its first line is the header
    // and is skipped.
    const QString body = sql.mid(start, sql.indexOf(QStringLiteral(");"), start) - start);
    for (const QString& line : body.split(u'\n').mid(1)) {
        // The first word of each line is the column name, e.g. "  N_ID TEXT," gives "N_ID"; the
        // PRIMARY KEY line is left out.
        const QString name = line.trimmed().section(u' ', 0, 0);
        if (!name.isEmpty() && name != QLatin1String("PRIMARY"))
            columns << name;
    }
    return columns;
}

void TestReport::defaultTemplatesKnowEveryName_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("table");
    // Names the template uses beyond the table's own columns, such as the sale lines' service
    // fields.
    QTest::addColumn<QStringList>("extraColumns");
    QTest::addColumn<QStringList>("variables");
    const QStringList customer { QStringLiteral("KHBH"), QStringLiteral("KHJC") };
    QTest::newRow("customer card") << "CustomerXinXi.fr3"
                                   << "T_KH_INFO" << QStringList() << customer;
    QTest::newRow("contacts") << "CustomerXinXiPerson.fr3"
                              << "T_KH_OTHER" << QStringList() << customer;
    QTest::newRow("contact records") << "CustomerXinXiLaiWang.fr3"
                                     << "T_KH_TOCH" << QStringList() << customer;
    QTest::newRow("feedback") << "CustomerXinXiFanKui.fr3"
                              << "T_KH_STATE" << QStringList() << customer;
    QTest::newRow("sales") << "CustomerCPSale.fr3"
                           << "T_KH_XS" << QStringList() << customer;
    // The appointment template uses no variable but the handler name IsDangQ, which setVariable
    // also satisfies.
    QTest::newRow("appointment") << "KeHuYuYue.fr3"
                                 << "T_KH_YUYUE" << QStringList() << QStringList { "IsDangQ" };
    QTest::newRow("sale bill") << "CustomerCPSaleMX.fr3"
                               << "T_KH_CP_XSJL" << QStringList { "WZMC", "WZGG", "WZXH", "WZCZ", "WZDW" }
                               << QStringList { "XSBH", "XSRQ", "KHJC", "YSJE", "YSJEDX", "YHJE", "SSJE",
                                      "QFJE" };
    QTest::newRow("return") << "TuiHuoQK.fr3"
                            << "T_KH_RETURN" << QStringList() << QStringList();
    QTest::newRow("price quote") << "customer_price.fr3"
                                 << "T_KH_PRO_PRICE" << QStringList() << QStringList();
}

void TestReport::defaultTemplatesKnowEveryName()
{
    QFETCH(QString, templateName);
    QFETCH(QString, table);
    QFETCH(QStringList, extraColumns);
    QFETCH(QStringList, variables);
    RowSet rows;
    // Every column is Text and the single row holds 值 everywhere, so any field the template prints
    // shows it.
    const QStringList columns = schemaColumns(table) + extraColumns;
    // Guards against a table missing from the schema, where only extra columns would remain.
    QVERIFY(columns.size() > extraColumns.size());
    for (const QString& column : columns)
        rows.columns.append({ column, FieldType::Text });
    rows.rows.append(Row(columns.size(), QStringLiteral("值")));
    ClientDataSet dataSet;
    dataSet.loadRows(rows);

    installDefault(templateName);
    ReportRunner report(templateName);
    report.setDataSet(&dataSet);
    for (const QString& name : variables)
        report.setVariable(name, QStringLiteral("变量"));
    const QString html = report.renderHtml();
    // No warning means each placeholder matched a column, a variable or a built-in name.
    QVERIFY2(report.warnings().isEmpty(), qPrintable(report.warnings().join(u'\n')));
    QVERIFY(html.contains(QStringLiteral("值")));
    // 变量 must appear exactly when the row lists variables, so unused variables are caught too.
    QCOMPARE(html.contains(QStringLiteral("变量")), !variables.isEmpty());

    // Every delivered template is one of the rows above.
    const QStringList delivered
        = QDir(QStringLiteral(QXD_SOURCE_DIR "/resources/report")).entryList({ QStringLiteral("*.fr3") });
    // A new delivered template must get its own data row, or this count fails.
    QCOMPARE(delivered.size(), 9);
}

void TestReport::previewInTestModeShowsNothing()
{
    writeFile(QStringLiteral("print/KeHuYuYue.fr3"), QStringLiteral("<p>{{IsDangQ}}</p>"));
    bool ticked = false;
    ReportRunner report(QStringLiteral("KeHuYuYue.fr3"));
    report.setVariableHandler({ QStringLiteral("IsDangQ") },
        [&ticked](const QString&) { return ticked ? QStringLiteral("是") : QStringLiteral("否"); });
    ticked = true; // answered when the report is filled, not when the handler is set
    // In test mode preview shows no dialog; the filled report is kept in ReportRunner::lastPreview
    // instead.
    QVERIFY(report.preview(nullptr));
    QCOMPARE(ReportRunner::lastPreview().templateName, QStringLiteral("KeHuYuYue.fr3"));
    QCOMPARE(ReportRunner::lastPreview().report.body, QStringLiteral("<p>是</p>"));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
