#pragma once
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>

// The print template format (see docs/report-templates.md): HTML with
// {{name}} placeholders, one repeating data band and optional page header and
// footer elements. This unit fills a template; painting it is ReportPages'.
namespace qxd {

class ClientDataSet;

// What a template is filled with.
struct ReportValues {
    ClientDataSet* dataSet = nullptr; // the main data set; may be null
    QHash<QString, QString> variables; // keyed by upper-case name
    QStringList handledNames; // variables the handler answers
    std::function<QString(const QString& name)> handler;
};

// A filled template. The page header and footer still hold {{page}} and
// {{pages}}, filled per page by fillPageNumbers().
struct FilledReport {
    QString body;
    QString pageHeader;
    QString pageFooter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QStringList warnings; // unknown names, unclosed bands: the report still prints
};

// Fills a template. bandRowLimit >= 0 repeats the band for at most that many
// rows (a quick preview); totals always cover every row.
FilledReport fillReportTemplate(
    const QString& templateText, const ReportValues& values, int bandRowLimit = -1);

QString fillPageNumbers(QString html, int page, int pages);

// A plain template listing every column of the data set, for a report that
// has no template yet.
QString starterTemplate(const QString& title, const QStringList& columns);

// The names the template understands besides fields and variables, each with
// a short Chinese description (for the editor's list).
QList<QPair<QString, QString>> builtInPlaceholders();

} // namespace qxd
