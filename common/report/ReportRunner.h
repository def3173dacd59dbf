#pragma once
#include "common/report/ReportTemplate.h"

#include "common/data/ClientDataSet.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace qxd {

// Prints one named template (print/<name>, e.g. "KeHuYuYue.fr3") with a form's
// data set and report variables: preview, print, PDF and the template editor.
// Every failure is told through Dialogs; nothing is written then.
class ReportRunner {
public:
    explicit ReportRunner(const QString& templateName);

    QString templateName() const { return m_templateName; }

    void setDataSet(ClientDataSet* dataSet) { m_dataSet = dataSet; }
    ClientDataSet* dataSet() const { return m_dataSet; }

    // Variable names are case-insensitive.
    void setVariable(const QString& name, const QString& value);
    // Variables the form answers itself when the report is filled.
    void setVariableHandler(const QStringList& names, std::function<QString(const QString& name)> handler);
    QStringList variableNames() const;
    ReportValues values() const;

    // Reads the template (copying the delivered default to print/ first when
    // the working copy is missing). False after telling the user why.
    bool load(QWidget* parent = nullptr);
    QString templateText() const { return m_templateText; }

    FilledReport fill(int bandRowLimit = -1) const;
    // The filled body of the template; empty when it cannot be loaded.
    QString renderHtml(QWidget* parent = nullptr);
    QStringList warnings() const { return m_warnings; }

    // The pages are A4 with 15 mm margins, in the template's orientation.
    bool preview(QWidget* parent);
    bool print(QPrinter& printer, QWidget* parent = nullptr);
    bool exportPdf(const QString& path, QWidget* parent = nullptr);
    // "修改打印格式": the template editor on print/<name>; a missing template
    // starts from a plain list of the data set's columns.
    void design(QWidget* parent);

    // In the Dialogs test mode preview() shows nothing and keeps what it would
    // have shown here.
    struct PreviewRecord {
        QString templateName;
        FilledReport report;
    };
    static PreviewRecord lastPreview();

private:
    FilledReport loadAndFill(QWidget* parent, bool& ok);

    QString m_templateName;
    QPointer<ClientDataSet> m_dataSet;
    QHash<QString, QString> m_variables; // upper-case name -> value
    QStringList m_variableOrder; // names as the form wrote them
    QStringList m_handledNames;
    std::function<QString(const QString&)> m_handler;
    QString m_templateText;
    QStringList m_warnings;
};

} // namespace qxd
