#pragma once
// "产品登记" and its twin "物料登记": the products and the materials of the
// manufacturing data, two configurations of the manufacturing register. The
// product register also serves the bill-of-materials register as its product
// picker (pick mode).
#include "plugins/mfgset/ItemImport.h"
#include "plugins/mfgset/MfgRegister.h"

namespace qxd::mfgset {

class TfrmTech_Item : public MfgRegister {
    Q_OBJECT
public:
    TfrmTech_Item(QWidget* parent, ItemKind kind);
    ItemKind kind() const { return m_kind; }

protected:
    bool planImport(const Sheet& sheet, ImportPlan* plan, QString* error) override;
    void showUsage() override;

private:
    ItemKind m_kind;
};

class TfrmTech_Product : public TfrmTech_Item {
    Q_OBJECT
public:
    explicit TfrmTech_Product(QWidget* parent = nullptr);

protected:
    bool checkEntry() override;
    void gridDoubleClicked() override;
};

class TfrmTech_Material : public TfrmTech_Item {
    Q_OBJECT
public:
    explicit TfrmTech_Material(QWidget* parent = nullptr);
};

extern TfrmTech_Product* frmTech_Product;
extern TfrmTech_Material* frmTech_Material;

} // namespace qxd::mfgset
