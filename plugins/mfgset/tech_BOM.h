#pragma once
// "BOM登记": the bills of materials. The upper list holds one bill per
// product; below it the bill's component lines (materials and semi-finished
// products with quantity and loss rate, both editable in place) or its process
// lines. Lines come from the pick dialogs or a sheet "BOM物料"; "BOM结构"
// shows a product's structure down to its raw materials.
#include "plugins/mfgset/ImportPlan.h"
#include "plugins/mfgset/select_bom.h"

#include <QDialog>

class QAction;
class QToolButton;

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmTech_BOM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTech_BOM(QWidget* parent = nullptr);
    // Reads the bills; false after telling the user why not.
    bool load();

    ClientDataSet* ADOQryProduct; // the bills
    ClientDataSet* ADOTblMaterial; // the current bill's component lines
    ClientDataSet* ADOTableGY; // its process lines
    DataGrid* DBGridProduct;
    DataGrid* DBGridMaterial;
    DataGrid* DBGridEhGY;
    QToolButton* ToolBtnProduct;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnTree;
    QToolButton* ToolBtnMaterial;
    QToolButton* ToolBtnProduct_;
    QToolButton* ToolButtonGongYi;
    QToolButton* ToolBtnExcelIn;
    QAction* NProduct;
    QAction* NFormat;
    QToolButton* ToolBtnExcel_Out;
    QToolButton* ToolBtnDelRow;
    QToolButton* ToolBtnDelAll;
    QToolButton* ToolButtonXianShi;
    QToolButton* ToolBtnExit;

    QString billCode() const; // of the current bill; empty when there is none
    QString billProduct() const;

    void addProduct(); // "添加产品": the product register as picker
    // A new bill for `productCode`; false after telling the user why not.
    bool addBillFor(const QString& productCode);
    bool deleteBill(); // "删除"
    void pickLines(TfrmSelect_BOM::Kind kind); // "添加物料", "添加半成品", "添加工艺"
    void showProcesses(bool shown); // "显示工艺" / "显示物资"
    bool processesShown() const;
    void deleteLine(); // "删行"
    void deleteAllLines(); // "全删"
    void exportLines(); // "导到Excel"
    void importLines(); // "导入物料/半成品"
    void writeTemplate(); // "生成execl格式"
    void showStructure(); // "BOM结构"

private:
    void openLines();
    void editLine(bool component, int row, const QString& field, const QString& text);
};

// The columns of sheet "BOM物料", in the template's order.
QStringList bomSheetColumns();
// Checks every row for the bill `billCode` of product `billProduct`: an item
// code that the item master knows, given once, with a quantity; a semi-finished
// product that would not make the product its own component. An item already
// in the bill is passed over. False with *error when a required column is missing.
bool planBomImport(const Sheet& sheet, const QString& billCode, const QString& billProduct, ImportPlan* plan,
    QString* error);

extern TfrmTech_BOM* frmTech_BOM;

} // namespace qxd::mfgset
