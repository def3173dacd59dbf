/*
 * A read-only dialog that lists the bill-of-materials components of one product. The grid shows
 * ADOQuery1, and load() fills that query from the JCGL_BOM_V view for the given product code.
 * Callers construct the dialog and call load() before showing it.
 */
#include "plugins/mfgset/Tech_Product_Material.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"

#include <QVBoxLayout>

namespace qxd::mfgset {

TfrmTech_Product_Material::TfrmTech_Product_Material(QWidget* parent)
    : QDialog(parent)
    , ADOQuery1(new ClientDataSet(QStringLiteral("ADOQuery1"), this))
    , DBGridEh1(new DataGrid)
{
    setObjectName(QStringLiteral("frmTech_Product_Material"));
    setWindowTitle(QStringLiteral("产品对应的物料"));
    frmDataModule->attach(ADOQuery1, QStringLiteral("DataSetProvider1"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setColumns({
        { QStringLiteral("WZCODE"), QStringLiteral("物料编号"), 100 },
        { QStringLiteral("WZMC"), QStringLiteral("物料名称"), 140 },
        { QStringLiteral("WLTZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("WZGG"), QStringLiteral("物料规格"), 80 },
        { QStringLiteral("WZXH"), QStringLiteral("物料型号"), 80 },
        { QStringLiteral("WZCZ"), QStringLiteral("物料材质"), 80 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
        { QStringLiteral("WZDJ"), QStringLiteral("物料单价"), 80, QStringLiteral("#,##0.00") },
        { QStringLiteral("SHL"), QStringLiteral("损耗率"), 70 },
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(760, 400);
}

// The product code goes through sqlQuote rather than being pasted in raw. Every column of the view
// is fetched, though the grid shows only nine of them. The result is RunShowingFailure's, so false
// means the failure message has already been shown.
bool TfrmTech_Product_Material::load(const QString& productCode)
{
    return RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(
            *ADOQuery1, QStringLiteral("select * from JCGL_BOM_V where CPCODE = ") + sqlQuote(productCode));
    });
}

} // namespace qxd::mfgset
