/*
 * Builds the product and material registers from one MfgRegister form, the two kinds differing
 * only in the configurations itemConfig and mfgConfig fill. TfrmTech_Item hands both to the base
 * and chooses the sheet import and the usage view by its kind. TfrmTech_Product also fills in a
 * default yield for a new entry and, while ProductPickMode is "BOM", turns a double click into
 * picking a product for a new bill, which the BOM register reads through DialogConfirmed. Each
 * concrete form sets a global pointer to itself that its destruction clears.
 */
#include "plugins/mfgset/tech_product.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/GridFormat.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/BomUsage.h"
#include "plugins/mfgset/CommFunc.h"

#include <QLineEdit>

namespace qxd::mfgset {

// Each points to the live form of its kind and is null otherwise.
TfrmTech_Product* frmTech_Product = nullptr;
TfrmTech_Material* frmTech_Material = nullptr;

namespace {

// The two configurations differ in their nouns, the rate's meaning (a
// product's yield, a material's loss), the material's quality field and the
// category root.
ItemRegisterConfig itemConfig(ItemKind kind)
{
    using K = ItemField::Kind;
    const bool product = kind == ItemKind::Product;
    const QString noun = product ? QStringLiteral("产品") : QStringLiteral("物料");
    ItemRegisterConfig c;
    c.caption = noun + QStringLiteral("登记");
    c.categoryGroup = noun + QStringLiteral("类别");
    c.registerGroup = noun + QStringLiteral("登记");
    // Codes begin with "CP" or "WL", and the same prefix names the number counter.
    c.codePrefix = product ? QStringLiteral("CP") : QStringLiteral("WL");
    c.counterKey = c.codePrefix;
    c.categories.prefix = product ? QStringLiteral("CPLB") : QStringLiteral("WLLB");
    c.kind = product ? QStringLiteral("cp") : QStringLiteral("wl");
    c.closeQuestion = QStringLiteral("当前%1信息未保存，确定要关闭吗?").arg(noun);
    // Only the material register sets its own duplicate message; the product keeps the
    // configuration's default.
    if (!product)
        c.duplicateNewMessage = QStringLiteral("您输入的编号有重复，请重新输入！!");
    c.fields = {
        { QStringLiteral("EditNum"), noun + QStringLiteral("编号："), QStringLiteral("WZCODE") },
        { QStringLiteral("EditName"), noun + QStringLiteral("名称："), QStringLiteral("WZMC") },
        { QStringLiteral("EditPicNum"), QStringLiteral("图纸号："), QStringLiteral("TZH") },
    };
    // The quality field sits right after the drawing number, so the material form has one field
    // more than the product form.
    if (!product)
        c.fields.append(
            { QStringLiteral("EditMaterial"), QStringLiteral("材 质："), QStringLiteral("WZCZ") });
    // The rate is stored in CPL for both kinds and only its label changes: a yield for products, a
    // loss rate for materials.
    c.fields += {
        { QStringLiteral("EditStandard"), QStringLiteral("规 格："), QStringLiteral("WZGG") },
        { QStringLiteral("EditType"), QStringLiteral("型 号："), QStringLiteral("WZXH") },
        { QStringLiteral("EditPrice"), QStringLiteral("单 价："), QStringLiteral("WZDJ"), K::Price,
            QStringLiteral("元") },
        { QStringLiteral("EditUnit"), QStringLiteral("单 位："), QStringLiteral("WZDW") },
        { QStringLiteral("EditRate"), product ? QStringLiteral("成品率：") : QStringLiteral("损耗率："),
            QStringLiteral("CPL"), K::Price, QStringLiteral("%") },
        { QStringLiteral("EditHigh"), QStringLiteral("最高库存："), QStringLiteral("ZGKC"), K::Whole },
        { QStringLiteral("EditLow"), QStringLiteral("最低库存："), QStringLiteral("ZDKC"), K::Whole },
        { QStringLiteral("EditSafe"), QStringLiteral("安全库存："), QStringLiteral("AQKC"), K::Whole },
        { QStringLiteral("Memo"), QStringLiteral("备 注："), QStringLiteral("WZBZH"), K::Memo },
    };
    // Group separators with no decimals, used by the three stock columns.
    const QString whole = QStringLiteral("#,###,###,###,###,###,##0");
    // The trailing flag is true only for materials on the quality, stock and entry-date columns.
    c.columns = {
        { QStringLiteral("WZCODE"), noun + QStringLiteral("编号"), 100 },
        { QStringLiteral("WZMC"), noun + QStringLiteral("名称"), 140 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("WZCZ"), QStringLiteral("材质"), 60, {}, !product },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
        { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 80, kAmountFormat },
        { QStringLiteral("CPL"), product ? QStringLiteral("成品率") : QStringLiteral("损耗率(%)"), 70,
            kAmountFormat },
        { QStringLiteral("ZGKC"), QStringLiteral("最高库存"), 70, whole, !product },
        { QStringLiteral("ZDKC"), QStringLiteral("最低库存"), 70, whole, !product },
        { QStringLiteral("AQKC"), QStringLiteral("安全库存"), 70, whole, !product },
        { QStringLiteral("WZLBMC"), QStringLiteral("物资类别"), 100 },
        { QStringLiteral("LRRQ"), QStringLiteral("录入日期"), 80, {}, !product },
        { QStringLiteral("WZBZH"), QStringLiteral("备注"), 140 },
    };
    // Code and name must be filled, each with its own message.
    c.requiredFields = { QStringLiteral("EditNum"), QStringLiteral("EditName") };
    c.requiredMessages = { noun + QStringLiteral("编号不能为空!"), noun + QStringLiteral("名称不能为空!") };
    c.noCategoryMessage = QStringLiteral("请先选择%1类别!").arg(noun);
    c.deleteQuestion = QStringLiteral("确实要删除该%1吗?").arg(noun);
    c.subCategoryMessage = QStringLiteral("该类别底下还有子类别，不允许删除!");
    c.categoryInUseMessage = QStringLiteral("该类别底下还有物资，不允许删除!");
    c.logNoun = noun;
    c.exportTitle = noun;
    c.logWriter = WriteLogM; // the manufacturing log T_LOG_M
    return c;
}

MfgRegisterConfig mfgConfig(ItemKind kind)
{
    const bool product = kind == ItemKind::Product;
    // The noun from itemSheetName also names the import sheet.
    const QString noun = itemSheetName(kind);
    MfgRegisterConfig m;
    m.conditions = {
        { QStringLiteral("Edit_Num"), noun + QStringLiteral("编号："), QStringLiteral("WZCODE"), true },
        { QStringLiteral("Edit_Name"), noun + QStringLiteral("名称："), QStringLiteral("WZMC") },
    };
    if (product)
        m.conditions
            += { { QStringLiteral("Edit_Standard"), QStringLiteral("规 格："), QStringLiteral("WZGG") },
                   { QStringLiteral("Edit_Type"), QStringLiteral("型 号："), QStringLiteral("WZXH") } };
    else
        m.conditions
            += { { QStringLiteral("Edit_PicNum"), QStringLiteral("图纸号："), QStringLiteral("TZH") },
                   { QStringLiteral("Edit_Material"), QStringLiteral("材 质："), QStringLiteral("WZCZ") },
                   { QStringLiteral("Edit_Standard"), QStringLiteral("规 格："), QStringLiteral("WZGG") } };
    m.importObjectName = product ? QStringLiteral("NProduct") : QStringLiteral("NMaterial");
    m.importCaption = QStringLiteral("导入") + noun;
    m.importNotice = QStringLiteral("导入%1时，请务必确认%1编号不重复!").arg(noun);
    m.sheetName = noun;
    m.templateColumns = itemSheetColumns(kind);
    // Component lines hold the item's ID (older ones its code); a product is
    // also used by its own bill.
    m.inUseQueries = { [](const QString& code, const QString& id) {
        return QStringLiteral("select WLCODE from JCGL_BOMMX1 where WLCODE = %1 or WLCODE = %2")
            .arg(id, code);
    } };
    // A product is also in use while its own bill exists, so it cannot be deleted then.
    if (product)
        m.inUseQueries << [](const QString& code, const QString&) {
            return QStringLiteral("select CPCODE from JCGL_BOMZB where CPCODE = ") + code;
        };
    m.inUseMessage = QStringLiteral("该%1存在相应的BOM，不允许删除!").arg(noun);
    // The usage button is named after the other side: a product shows its materials, a material
    // its products.
    m.usageObjectName = product ? QStringLiteral("ToolBtnMaterial") : QStringLiteral("ToolBtnProduct");
    m.usageCaption = product ? QStringLiteral("对应物料") : QStringLiteral("对应产品");
    return m;
}

} // namespace

TfrmTech_Item::TfrmTech_Item(QWidget* parent, ItemKind kind)
    : MfgRegister(parent, itemConfig(kind), mfgConfig(kind))
    , m_kind(kind)
{
}

bool TfrmTech_Item::planImport(const Sheet& sheet, ImportPlan* plan, QString* error)
{
    // The import checks are chosen by the form's kind.
    return planItemImport(m_kind, sheet, plan, error);
}

void TfrmTech_Item::showUsage()
{
    // The usage is shown for the code in the current result row, and only when it loads.
    TfrmBomUsage form(this,
        m_kind == ItemKind::Product ? TfrmBomUsage::Side::ProductMaterials
                                    : TfrmBomUsage::Side::MaterialProducts);
    if (form.load(ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString()))
        form.exec();
}

TfrmTech_Product::TfrmTech_Product(QWidget* parent)
    : TfrmTech_Item(parent, ItemKind::Product)
{
    setObjectName(QStringLiteral("frmTech_Product"));
    frmTech_Product = this;
    connect(this, &QObject::destroyed, [] { frmTech_Product = nullptr; });
}

bool TfrmTech_Product::checkEntry()
{
    // The base checks, such as the required fields, run first; when they fail nothing is filled
    // in.
    if (!TfrmTech_Item::checkEntry())
        return false;
    // A new product yields all it makes unless told otherwise; a change keeps an empty rate.
    QLineEdit* rate = edit(QStringLiteral("EditRate"));
    // Applies only to a new record; "100" goes in only when the rate is blank after trimming.
    if (m_card->state() == RecordState::New && rate->text().trimmed().isEmpty())
        rate->setText(QStringLiteral("100"));
    return true;
}

void TfrmTech_Product::gridDoubleClicked()
{
    // Outside BOM pick mode the double click keeps the register's usual behaviour.
    if (ProductPickMode != QLatin1String("BOM")) {
        TfrmTech_Item::gridDoubleClicked();
        return;
    }
    const QString code = ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString();
    // A product that already has a bill is refused with a message and the picker stays open.
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("select CPCODE from JCGL_BOMZB where CPCODE = ") + sqlQuote(code));
        if (!frmDataModule->ADOQryComm->IsEmpty()) {
            Dialogs::information(this, QStringLiteral("该产品已在BOM中!"));
            return;
        }
        // The flag is set before accept so the BOM register reads the pick from this form's
        // current row.
        DialogConfirmed = true;
        accept();
    });
}

TfrmTech_Material::TfrmTech_Material(QWidget* parent)
    : TfrmTech_Item(parent, ItemKind::Material)
{
    setObjectName(QStringLiteral("frmTech_Material"));
    frmTech_Material = this;
    connect(this, &QObject::destroyed, [] { frmTech_Material = nullptr; });
}

} // namespace qxd::mfgset
