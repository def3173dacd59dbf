#pragma once
// "产品对应的物料": the components that the bill of materials gives a product.
#include <QDialog>

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmTech_Product_Material : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTech_Product_Material(QWidget* parent = nullptr);

    // Reads the components of `productCode`; false after telling the user why not.
    bool load(const QString& productCode);

    ClientDataSet* ADOQuery1;
    DataGrid* DBGridEh1;
};

} // namespace qxd::mfgset
