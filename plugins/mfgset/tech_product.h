#pragma once
// "产品登记": the products of the manufacturing data, the item register's full
// configuration: query boxes, Excel import with its preview, the import
// template, the components a product's bill gives it, and the pick mode in
// which the bill-of-materials register chooses a product.
#include "plugins/common/ItemRegister.h"

class QAction;
class QPushButton;

namespace qxd::mfgset {

class TfrmTech_Product : public ItemRegister {
    Q_OBJECT
public:
    explicit TfrmTech_Product(QWidget* parent = nullptr);

    QString enteringCode() const override;
    QString enteringName() const override;

    QLineEdit* Edit_Num;
    QLineEdit* Edit_Name;
    QLineEdit* Edit_Standard;
    QLineEdit* Edit_Type;
    QPushButton* BtnQry;
    QPushButton* BtnClear;
    QToolButton* ToolBtnExcel_In;
    QAction* NProduct;
    QAction* NFormat;
    QToolButton* ToolBtnMaterial;

    void query(); // "查询"
    void importProducts(); // "导入产品"
    void writeTemplate(); // "生成execl格式"
    void showMaterials(); // "对应物料"

protected:
    bool mayRemove() override;
    bool checkEntry() override;
    void writeChangeLog(RecordOperation operation, const QString& remark) override;
    void setEntryEnabled(bool editing) override;

private:
    void gridDoubleClicked();
};

extern TfrmTech_Product* frmTech_Product;

} // namespace qxd::mfgset
