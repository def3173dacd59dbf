#pragma once
// "请选择物资类别": picks a product, material or process category (pick<>).
#include "common/setname/CodeTree.h"

class QToolButton;

namespace qxd::mfgset {

class TfrmSelect_Product_Type : public CodeTreeDialog {
    Q_OBJECT
public:
    struct Choice {
        QString code;
        QString name;
    };
    // `root` "CPLB" for product categories, "WLLB" for material categories,
    // "GYLB" for process categories.
    TfrmSelect_Product_Type(QWidget* parent, const QString& root);
    Choice choice() const;

    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;

private:
    void choose();
};

} // namespace qxd::mfgset
