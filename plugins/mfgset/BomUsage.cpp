/*
 * A dialog that lists the rows of JCGL_BOM_V for one item: either the components of a product, or
 * the products that use a material. The Side given to the constructor fixes the object name, title
 * and grid columns. load then filters on the matching code column, so a dialog keeps one side for
 * its whole life and can be reloaded for other codes.
 */
#include "plugins/mfgset/BomUsage.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"

#include <QVBoxLayout>

namespace qxd::mfgset {

TfrmBomUsage::TfrmBomUsage(QWidget* parent, Side side)
    : QDialog(parent)
    , ADOQuery1(new ClientDataSet(QStringLiteral("ADOQuery1"), this))
    , DBGridEh1(new DataGrid)
    , m_side(side)
{
    // The data set is attached through the host's data module here, so takeHostDataModule must
    // have set frmDataModule before this dialog is built.
    frmDataModule->attach(ADOQuery1, QStringLiteral("DataSetProvider1"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ADOQuery1);
    // Money format for the material's unit price on one side and the yield rate on the other.
    const QString money = QStringLiteral("#,##0.00");
    if (side == Side::ProductMaterials) {
        setObjectName(QStringLiteral("frmTech_Product_Material"));
        setWindowTitle(QStringLiteral("产品对应的物料"));
        DBGridEh1->setColumns({
            { QStringLiteral("WZCODE"), QStringLiteral("物料编号"), 100 },
            { QStringLiteral("WZMC"), QStringLiteral("物料名称"), 140 },
            { QStringLiteral("WLTZH"), QStringLiteral("图纸号"), 80 },
            { QStringLiteral("WZGG"), QStringLiteral("物料规格"), 80 },
            { QStringLiteral("WZXH"), QStringLiteral("物料型号"), 80 },
            { QStringLiteral("WZCZ"), QStringLiteral("物料材质"), 80 },
            { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
            { QStringLiteral("WZDJ"), QStringLiteral("物料单价"), 80, money },
            { QStringLiteral("SHL"), QStringLiteral("损耗率"), 70 },
        });
    } else {
        setObjectName(QStringLiteral("frmTech_Material_Product"));
        setWindowTitle(QStringLiteral("物料对应的产品"));
        DBGridEh1->setColumns({
            { QStringLiteral("CPCODE"), QStringLiteral("产品编号"), 100 },
            { QStringLiteral("CPMC"), QStringLiteral("产品名称"), 140 },
            { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
            { QStringLiteral("CPGG"), QStringLiteral("产品规格"), 80 },
            { QStringLiteral("CPXH"), QStringLiteral("产品型号"), 80 },
            { QStringLiteral("CPL"), QStringLiteral("成品率"), 70, money },
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(760, 400);
}

bool TfrmBomUsage::load(const QString& code)
{
    // ProductMaterials filters on the product code and MaterialProducts on the material code. Both
    // sort by product, then by line number.
    const QString column
        = m_side == Side::ProductMaterials ? QStringLiteral("CPCODE") : QStringLiteral("WZCODE");
    return RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        // The code is placed into the statement through sqlQuote rather than as raw text.
        OpenSQLText(*ADOQuery1,
            QStringLiteral("select * from JCGL_BOM_V where %1 = ").arg(column) + sqlQuote(code)
                + QStringLiteral(" order by CPCODE, NUM2"));
    });
}

} // namespace qxd::mfgset
