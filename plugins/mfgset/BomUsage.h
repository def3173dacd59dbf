#pragma once
// "产品对应的物料" and "物料对应的产品": the rows of JCGL_BOM_V that join a
// product with the components of its bill, seen from either side.
#include <QDialog>

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmBomUsage : public QDialog {
    Q_OBJECT
public:
    enum class Side {
        ProductMaterials, // the components of a product
        MaterialProducts, // the products that use a material
    };
    TfrmBomUsage(QWidget* parent, Side side);

    // Reads the rows of item `code`; false after telling the user why not.
    bool load(const QString& code);

    ClientDataSet* ADOQuery1;
    DataGrid* DBGridEh1;

private:
    Side m_side;
};

} // namespace qxd::mfgset
