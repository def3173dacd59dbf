#pragma once
// The import preview: every row of the sheet with what will happen to it, how
// many rows will be added and refused; "导入" stores them all in one
// transaction (with progress and cancel for long sheets) or nothing.
#include "plugins/mfgset/ProductImport.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmProductImportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmProductImportPreview(QWidget* parent, const ProductImportPlan& plan);

    DataGrid* DBGridImport;
    QLabel* LabelSummary;
    QPushButton* BtnImport;
    QPushButton* BtnCancel;

    // Stores the plan; accepts the dialog when every row was stored.
    void importRows();

    // Sheets longer than this show progress with a cancel button.
    static constexpr int kProgressFrom = 300;

private:
    ProductImportPlan m_plan;
    ClientDataSet* m_rows;
};

} // namespace qxd::mfgset
