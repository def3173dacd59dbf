/*
 * Drives one template through loading, filling and output. preview, print and exportPdf each go
 * through loadAndFill: it makes sure a working copy exists, reads it, fills it with the data set
 * and variables, and keeps the fill warnings. Variables are stored under their upper-cased name,
 * while the first spelling is kept for listing. Failures are shown in a warning box through
 * tellFailure and reach the caller as false or an empty result. In the Dialogs test mode, preview
 * keeps its filled report in a record shared by the whole process instead of opening a window.
 */
#include "common/report/ReportRunner.h"

#include "common/report/ReportDesigner.h"
#include "common/report/ReportFiles.h"
#include "common/report/ReportPages.h"

#include "common/ui/Dialogs.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace qxd {

namespace {

// One record shared by every runner in the process; each test-mode preview overwrites it.
ReportRunner::PreviewRecord& lastPreviewRecord()
{
    static ReportRunner::PreviewRecord record;
    return record;
}

void tellFailure(QWidget* parent, const QString& text)
{
    Dialogs::message(parent, text, QStringLiteral("提示"), QMessageBox::Ok, Dialogs::Icon::Warning);
}

} // namespace

ReportRunner::ReportRunner(const QString& templateName)
    : m_templateName(templateName)
{
}

void ReportRunner::setVariable(const QString& name, const QString& value)
{
    // Upper-casing the key makes "Total" and "TOTAL" the same variable. The order list keeps only
    // the first spelling, so a later call in another case changes the value but not the listed
    // name.
    const QString key = name.toUpper();
    if (!m_variables.contains(key))
        m_variableOrder << name;
    m_variables.insert(key, value);
}

void ReportRunner::setVariableHandler(
    const QStringList& names, std::function<QString(const QString&)> handler)
{
    m_handledNames = names;
    m_handler = std::move(handler);
}

QStringList ReportRunner::variableNames() const
{
    // Handled names follow the set variables and are added only when no listed name matches them
    // in any case, so each name appears once.
    QStringList names = m_variableOrder;
    for (const QString& name : m_handledNames)
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

ReportValues ReportRunner::values() const
{
    // The data set comes from a QPointer, so it is null once the data set is destroyed. The fill
    // treats a null data set as having no rows and no columns.
    return { m_dataSet.data(), m_variables, m_handledNames, m_handler };
}

bool ReportRunner::load(QWidget* parent)
{
    QString error;
    QString text;
    // If either step fails, m_templateText keeps its previous value, so a later fill() still uses
    // the text loaded before.
    if (!ensureWorkingCopy(m_templateName, error)
        || !readTemplateFile(workingTemplatePath(m_templateName), text, error)) {
        tellFailure(parent, error);
        return false;
    }
    m_templateText = text;
    return true;
}

FilledReport ReportRunner::fill(int bandRowLimit) const
{
    return fillReportTemplate(m_templateText, values(), bandRowLimit);
}

FilledReport ReportRunner::loadAndFill(QWidget* parent, bool& ok)
{
    ok = load(parent);
    if (!ok)
        return {};
    // Warnings are kept only for fills done here; calling fill() directly, for example with a row
    // limit, leaves warnings() unchanged.
    FilledReport report = fill();
    m_warnings = report.warnings;
    return report;
}

QString ReportRunner::renderHtml(QWidget* parent)
{
    bool ok = false;
    // On failure the default-constructed report has an empty body.
    return loadAndFill(parent, ok).body;
}

bool ReportRunner::preview(QWidget* parent)
{
    bool ok = false;
    const FilledReport report = loadAndFill(parent, ok);
    if (!ok)
        return false;
    if (Dialogs::testMode()) {
        lastPreviewRecord() = { m_templateName, report };
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout(report));
    printer.setDocName(QFileInfo(m_templateName).completeBaseName());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.resize(900, 1000);
    // The lambda holds the local report by reference, which stays valid because exec() returns
    // before the report goes out of scope. Each paintRequested repaints the same report.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&report](QPrinter* target) { paintReport(report, *target); });
    dialog.exec();
    return true;
}

bool ReportRunner::print(QPrinter& printer, QWidget* parent)
{
    bool ok = false;
    const FilledReport report = loadAndFill(parent, ok);
    if (!ok)
        return false;
    // The caller's page layout on the printer is replaced by the template's A4 layout.
    printer.setPageLayout(reportPageLayout(report));
    if (paintReport(report, printer) == 0) {
        tellFailure(parent, QStringLiteral("打印失败：无法使用打印机 %1。").arg(printer.printerName()));
        return false;
    }
    return true;
}

bool ReportRunner::exportPdf(const QString& path, QWidget* parent)
{
    bool ok = false;
    const FilledReport report = loadAndFill(parent, ok);
    if (!ok)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        tellFailure(parent, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
        return false;
    }
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(reportPageLayout(report));
        writer.setTitle(QFileInfo(m_templateName).completeBaseName());
        writer.setCreator(QStringLiteral("QXD_ZIDE"));
        pages = paintReport(report, writer);
    }
    if (pages == 0) {
        // Cancelling leaves any existing file at `path` as it was.
        file.cancelWriting();
        tellFailure(parent, QStringLiteral("无法生成 PDF 文件 %1。").arg(path));
        return false;
    }
    if (!file.commit()) {
        tellFailure(parent, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void ReportRunner::design(QWidget* parent)
{
    QString error;
    // The name is checked here because the result of ensureWorkingCopy is ignored below, and only
    // a plain name may reach the path functions.
    if (!isTemplateFileName(m_templateName)) {
        tellFailure(parent, QStringLiteral("打印格式文件名无效：%1").arg(m_templateName));
        return;
    }
    // The working copy; else the default (when it could not be copied, saving
    // will say why); else a starter listing the data set's columns.
    ensureWorkingCopy(m_templateName, error);
    QString path = workingTemplatePath(m_templateName);
    if (!QFileInfo(path).isFile())
        path = defaultTemplatePath(m_templateName);
    QString text;
    // isNew is true only when neither the working copy nor the default exists.
    const bool isNew = !QFileInfo(path).isFile();
    if (isNew) {
        QStringList columns;
        // Without a data set the starter has no columns, so its heading row and band row are
        // empty.
        if (m_dataSet)
            for (const Column& column : m_dataSet->columns())
                columns << column.name;
        text = starterTemplate(QFileInfo(m_templateName).completeBaseName(), columns);
    } else if (!readTemplateFile(path, text, error)) {
        tellFailure(parent, error);
        return;
    }
    ReportDesigner designer(*this, text, isNew, parent);
    designer.exec();
}

ReportRunner::PreviewRecord ReportRunner::lastPreview()
{
    return lastPreviewRecord();
}

} // namespace qxd
