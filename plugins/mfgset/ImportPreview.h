#pragma once
// The import preview of every manufacturing import: each row of the sheet with
// what will happen to it, how many rows will be added and refused; "导入"
// stores them all in one transaction (with progress and cancel for long
// sheets) or nothing.
#include "plugins/mfgset/ImportPlan.h"

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmImportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmImportPreview(QWidget* parent, const ImportPlan& plan);

    DataGrid* DBGridImport;
    QLabel* LabelSummary;
    QPushButton* BtnImport;
    QPushButton* BtnCancel;

    // Stores the plan; accepts the dialog when every row was stored.
    void importRows();

    // Sheets longer than this show progress with a cancel button.
    static constexpr int kProgressFrom = 300;

private:
    ImportPlan m_plan;
    ClientDataSet* m_rows;
};

// Shows the preview of `plan`; true when its rows were stored.
bool previewAndImport(QWidget* parent, const ImportPlan& plan);

// A whole import as the forms offer it: `notice`, the file dialog, sheet
// `sheetName` read and checked by `plan`, the preview. True when rows were
// stored; every refusal on the way has been shown.
bool importSheet(QWidget* parent, const QString& notice, const QString& sheetName,
    const std::function<bool(const Sheet&, ImportPlan*, QString*)>& plan);

// The drop-down "Excel导入" button `objectName`: its menu holds the import
// action (`importName`, `importCaption`) and "生成execl格式" (NFormat).
QToolButton* excelImportButton(const QString& objectName, const QString& importName,
    const QString& importCaption, QAction** importAction, QAction** formatAction);

// "生成execl格式": asks where to save the empty sheet `sheetName` with
// `columns`, writes it and opens it with the spreadsheet program.
void saveImportTemplate(
    QWidget* parent, const QString& caption, const QString& sheetName, const QStringList& columns);

} // namespace qxd::mfgset
