#pragma once
// "BOM结构": a product's bill as a tree down to its raw materials, quantities
// multiplied along each path for the number of units asked for, and
// "展开到原材料": the total of each raw material for those units, which
// "导到Excel" exports.
#include <QDialog>

class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmBOM_Tree : public QDialog {
    Q_OBJECT
public:
    TfrmBOM_Tree(QWidget* parent, const QString& productCode, const QString& productName);

    QLineEdit* EditQty; // "生产数量："
    QToolButton* ToolBtnExplode; // "展开到原材料"
    QToolButton* ToolBtnExcel_Out;
    QToolButton* ToolBtnExit;
    QTreeWidget* TreeViewBOM;
    ClientDataSet* ADOQryRaw; // the raw materials' totals, held in the dialog
    DataGrid* DBGridRaw;

    // Fills the tree and the totals for the quantity in EditQty; false after
    // telling the user why not (not a quantity, a cycle in the bills).
    bool explode();
    // "导到Excel" of the totals.
    void exportTotals();
    QString exportTitle() const;

private:
    QString m_product;
    QString m_name;
};

} // namespace qxd::mfgset
