/*
 * Checks a product or material sheet row by row and prepares the insert that stores each accepted
 * row in JCGL_WZWH. importKind holds everything the two kinds differ in: noun, ID and category
 * prefixes, stored WZZL, default CPL and the column list. planItemImport fills the plan's rows,
 * gives each row its first problem, and installs storeRow, which later inserts one row. The sheet
 * name, the template columns, the checks and the insert all follow that one column list, so they
 * stay in the same order.
 */
#include "plugins/mfgset/ItemImport.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"
#include "plugins/mfgset/CommFunc.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace qxd::mfgset {

namespace {

// One sheet column and the item-master column it fills.
struct ItemColumn {
    // Title of the column in the sheet and the template.
    const char* sheet;
    // Column of JCGL_WZWH that the cell fills, or nullptr for 物资类别, which is stored as its code
    // WZLBCODE taken from the row's keys.
    const char* column;
    // Text is stored as given. Number must parse as a number and Whole as an integer, and an empty
    // cell of either is stored as NULL.
    enum { Text, Number, Whole } kind;
};

struct ItemImportKind {
    QString noun; // "产品"
    QString idPrefix; // "CP": also the DH key of the new IDs
    QString categoryPrefix; // "CPLB"
    QString storedKind; // WZZL of imported rows
    QString defaultRate; // CPL of a row without one; empty: none
    QList<ItemColumn> columns;
};

// Any kind other than Product gets the material set. It adds 材质, has 损耗率 instead of 成品率 in CPL,
// and has no default rate, whereas products default CPL to 100.
ItemImportKind importKind(ItemKind kind)
{
    if (kind == ItemKind::Product)
        return { QStringLiteral("产品"), QStringLiteral("CP"), QStringLiteral("CPLB"), QStringLiteral("CP"),
            QStringLiteral("100"),
            { { "产品编号", "WZCODE", ItemColumn::Text }, { "产品名称", "WZMC", ItemColumn::Text },
                { "图纸号", "TZH", ItemColumn::Text }, { "规格", "WZGG", ItemColumn::Text },
                { "型号", "WZXH", ItemColumn::Text }, { "计量单位", "WZDW", ItemColumn::Text },
                { "单价", "WZDJ", ItemColumn::Number }, { "成品率", "CPL", ItemColumn::Number },
                { "物资类别", nullptr, ItemColumn::Text }, { "最高库存", "ZGKC", ItemColumn::Whole },
                { "最低库存", "ZDKC", ItemColumn::Whole }, { "安全库存", "AQKC", ItemColumn::Whole },
                { "备注", "WZBZH", ItemColumn::Text } } };
    return { QStringLiteral("物料"), QStringLiteral("WL"), QStringLiteral("WLLB"), QStringLiteral("WL"), {},
        { { "物料编号", "WZCODE", ItemColumn::Text }, { "物料名称", "WZMC", ItemColumn::Text },
            { "图纸号", "TZH", ItemColumn::Text }, { "材质", "WZCZ", ItemColumn::Text },
            { "规格", "WZGG", ItemColumn::Text }, { "型号", "WZXH", ItemColumn::Text },
            { "计量单位", "WZDW", ItemColumn::Text }, { "单价", "WZDJ", ItemColumn::Number },
            { "损耗率", "CPL", ItemColumn::Number }, { "物资类别", nullptr, ItemColumn::Text },
            { "最高库存", "ZGKC", ItemColumn::Whole }, { "最低库存", "ZDKC", ItemColumn::Whole },
            { "安全库存", "AQKC", ItemColumn::Whole }, { "备注", "WZBZH", ItemColumn::Text } } };
}

const QString kCategory = QStringLiteral("物资类别");

} // namespace

QString itemSheetName(ItemKind kind)
{
    return importKind(kind).noun;
}

QStringList itemSheetColumns(ItemKind kind)
{
    QStringList columns;
    for (const ItemColumn& column : importKind(kind).columns)
        columns << QString::fromUtf8(column.sheet);
    return columns;
}

bool planItemImport(ItemKind kind, const Sheet& sheet, ImportPlan* plan, QString* error)
{
    const ItemImportKind k = importKind(kind);
    plan->noun = k.noun;
    plan->columns = itemSheetColumns(kind);
    // Required titles are built from the noun, e.g. 产品编号 and 产品名称 for products, 物料编号 and 物料名称 for
    // materials.
    const QString code = k.noun + QStringLiteral("编号");
    const QString name = k.noun + QStringLiteral("名称");
    const auto missing
        = [](const QString& column) { return QStringLiteral(" 缺少%1，请查看Excel格式!").arg(column); };
    // The code, name and 物资类别 columns are required, each with its own missing-column message. A
    // false result ends planning before the database is read, with *error as readImportRows set
    // it.
    if (!readImportRows(sheet, plan, { code, name, kCategory },
            { missing(code), missing(name), missing(kCategory) }, error))
        return false;

    ClientDataSet& query = *frmDataModule->ADOQryComm;
    QHash<QString, QString> categories; // name (lower case) -> code
    // Only categories whose code starts with the kind's prefix (CPLB or WLLB) count. They are
    // keyed by lower-case name; when two names differ only in letter case, the one read later
    // wins.
    OpenSQLText(query,
        QStringLiteral("select WZLBCODE, WZLBMC from JCGL_WZLBWH where WZLBCODE like ")
            + sqlQuote(k.categoryPrefix + u'%'));
    for (; !query.Eof(); query.Next())
        categories.insert(query.Fields(1).AsString().toLower(), query.Fields(0).AsString());
    QSet<QString> stored;
    // Holds the codes of every stored item of both kinds, lower-cased. A material code therefore
    // blocks a product with the same code, and a stored ab1 blocks AB1.
    OpenSQLText(query, QStringLiteral("select WZCODE from JCGL_WZWH"));
    for (; !query.Eof(); query.Next())
        stored.insert(query.Fields(0).AsString().toLower());

    QSet<QString> inSheet;
    for (ImportRow& r : plan->rows) {
        const QString rowCode = plan->cell(r, code);
        const QString category = plan->cell(r, kCategory);
        const QString categoryCode = categories.value(category.toLower());
        const QString key = rowCode.toLower();
        // Only the first problem is kept, in this order; the type checks below run only when none
        // was found.
        if (rowCode.isEmpty())
            r.problem = code + QStringLiteral("不能为空!");
        else if (plan->cell(r, name).isEmpty())
            r.problem = name + QStringLiteral("不能为空!");
        else if (category.isEmpty())
            r.problem = kCategory + QStringLiteral("不能为空!");
        else if (categoryCode.isEmpty())
            r.problem = QStringLiteral("物资类别“%1”不存在").arg(category);
        else if (inSheet.contains(key))
            r.problem = QStringLiteral("%1“%2”在表中重复").arg(code, rowCode);
        else if (stored.contains(key))
            r.problem = QStringLiteral("%1“%2”已经存在").arg(code, rowCode);
        // k.columns and plan->columns both come from the same list, so the cell at c is checked by
        // its column's kind. For example, 最高库存 12.5 is refused as 不是整数, while 单价 12.5 passes.
        for (int c = 0; c < k.columns.size() && r.problem.isEmpty(); ++c) {
            const QString text = r.cells.value(c);
            const QString title = plan->columns[c];
            if (k.columns[c].kind == ItemColumn::Number && !text.isEmpty() && !isNumberText(text, false))
                r.problem = QStringLiteral("%1“%2”不是数字").arg(title, text);
            else if (k.columns[c].kind == ItemColumn::Whole && !text.isEmpty() && !isNumberText(text, true))
                r.problem = QStringLiteral("%1“%2”不是整数").arg(title, text);
        }
        // A code is remembered even when its row was refused, so a later row with the same code is
        // still reported as repeated.
        if (!rowCode.isEmpty())
            inSheet.insert(key);
        // The category code travels in keys to storeRow; a refused row may carry an empty one.
        r.keys = QStringList { categoryCode };
    }

    // The entry date is fixed when the plan is made, not when it is stored.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // k and today are captured by value, so storeRow stays usable after this function has
    // returned.
    plan->storeRow = [k, today](const ImportRow& r) {
        SqlRow row;
        for (int c = 0; c < k.columns.size(); ++c) {
            const ItemColumn& column = k.columns[c];
            if (!column.column)
                continue;
            QString text = r.cells.value(c);
            // Only products have a default rate; for materials an empty rate stays empty and is
            // stored as NULL below.
            if (QLatin1String(column.column) == QLatin1String("CPL") && text.isEmpty())
                text = k.defaultRate;
            // An empty number is stored as no value, never as a text.
            if (column.kind != ItemColumn::Text && text.isEmpty())
                row.setNull(QLatin1String(column.column));
            else
                row.set(QLatin1String(column.column), text);
        }
        row.set(QStringLiteral("LRYGCODE"), MfgEmployeeCode).set(QStringLiteral("LRRQ"), today);
        row.set(QStringLiteral("WZLBCODE"), r.keys.value(0)).set(QStringLiteral("WZZL"), k.storedKind);
        // Each insert asks NextBillNo for the next number under the kind's prefix, giving IDs of
        // the form CP… or WL….
        row.set(QStringLiteral("ID"), k.idPrefix + NextBillNo(k.idPrefix, 1));
        ExecSQLText(*frmDataModule->ADOQryComm, row.insertInto(QStringLiteral("JCGL_WZWH")));
    };
    return true;
}

bool writeItemTemplate(ItemKind kind, const QString& path, QString* error)
{
    return writeImportTemplate(path, itemSheetName(kind), itemSheetColumns(kind), error);
}

} // namespace qxd::mfgset
