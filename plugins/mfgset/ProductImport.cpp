/*
 * Checks a product sheet into a ProductImportPlan, summarizes it for the preview, stores it in
 * JCGL_WZWH and writes the empty product template. planProductImport reads each sheet row into a
 * ProductImportRow and records its first problem against the sheet and against the categories and
 * codes already stored. accepted, refused, firstRefused and preview summarize that plan.
 * storeProductImport takes only a plan without refused rows and inserts every row inside one
 * RunInTransaction call, with a progress callback that can cancel. The template's header row uses
 * the same titles planProductImport looks up.
 */
#include "plugins/mfgset/ProductImport.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "plugins/mfgset/CommFunc.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>

#include <xlsxwriter.h>

namespace qxd::mfgset {

QStringList productSheetColumns()
{
    // Sheet and template titles in template order; planProductImport requires the first, second
    // and ninth of them.
    return { QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("图纸号"),
        QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("计量单位"), QStringLiteral("单价"),
        QStringLiteral("成品率"), QStringLiteral("物资类别"), QStringLiteral("最高库存"),
        QStringLiteral("最低库存"), QStringLiteral("安全库存"), QStringLiteral("备注") };
}

int ProductImportPlan::accepted() const
{
    // A row counts as accepted when it has no problem text.
    int n = 0;
    for (const ProductImportRow& row : rows)
        n += row.problem.isEmpty() ? 1 : 0;
    return n;
}

int ProductImportPlan::refused() const
{
    // Derived from accepted, so accepted and refused always add up to the row count.
    return int(rows.size()) - accepted();
}

const ProductImportRow* ProductImportPlan::firstRefused() const
{
    // The result points into rows, so it stays valid only while the plan's rows are left
    // unchanged.
    for (const ProductImportRow& row : rows)
        if (!row.problem.isEmpty())
            return &row;
    return nullptr;
}

RowSet ProductImportPlan::preview() const
{
    RowSet set;
    set.columns.append({ QStringLiteral("ROWNO"), FieldType::Integer });
    set.columns.append({ QStringLiteral("RESULT"), FieldType::Text });
    // All 13 data columns are text, numbers included, so cells are shown exactly as typed; the
    // category column shows the sheet's name, not its code.
    for (const char* column : { "WZCODE", "WZMC", "TZH", "WZGG", "WZXH", "WZDW", "WZDJ", "CPL", "WZLBMC",
             "ZGKC", "ZDKC", "AQKC", "WZBZH" })
        set.columns.append({ QLatin1String(column), FieldType::Text });
    // The refused rows first, in sheet order: in a long sheet they are what the
    // user has to find; the rows that will be imported follow.
    for (const bool refusedRows : { true, false })
        for (const ProductImportRow& r : rows)
            if (r.problem.isEmpty() != refusedRows)
                set.rows.append(Row { qint64(r.sheetRow),
                    r.problem.isEmpty() ? QStringLiteral("将导入") : r.problem, r.code, r.name, r.drawing,
                    r.size, r.model, r.unit, r.price, r.rate, r.category, r.high, r.low, r.safe, r.remark });
    return set;
}

namespace {

bool isNumber(const QString& text, bool whole)
{
    bool ok = false;
    if (whole)
        text.toLongLong(&ok);
    else
        text.toDouble(&ok);
    return ok;
}

} // namespace

bool planProductImport(const Sheet& sheet, ProductImportPlan* plan, QString* error)
{
    // The required columns first: without one no row can be read.
    const QList<QPair<QString, QString>> required = {
        { QStringLiteral("产品编号"), QStringLiteral(" 缺少产品编号，请查看Excel格式!") },
        { QStringLiteral("产品名称"), QStringLiteral(" 缺少产品名称，请查看Excel格式!") },
        { QStringLiteral("物资类别"), QStringLiteral(" 缺少物资类别，请查看Excel格式!") },
    };
    // The first missing required column ends planning with its message, before the database is
    // read.
    for (const auto& [column, message] : required) {
        if (sheet.columnOf(column) < 0) {
            *error = message;
            return false;
        }
    }
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    QHash<QString, QString> categories; // name (lower case) -> code
    // Only categories whose code starts with CPLB count; names are lower-cased so the sheet's 物资类别
    // matches regardless of letter case.
    OpenSQLText(
        query, QStringLiteral("select WZLBCODE, WZLBMC from JCGL_WZLBWH where WZLBCODE like 'CPLB%'"));
    for (; !query.Eof(); query.Next())
        categories.insert(query.Fields(1).AsString().toLower(), query.Fields(0).AsString());
    QSet<QString> stored;
    // Holds the codes of every stored item, not only products, lower-cased, so an import can't
    // reuse an existing code in any letter case.
    OpenSQLText(query, QStringLiteral("select WZCODE from JCGL_WZWH"));
    for (; !query.Eof(); query.Next())
        stored.insert(query.Fields(0).AsString().toLower());

    const auto cell = [&](int row, const char* column) {
        // Looks the column up by its title on every call.
        return sheet.cell(row, sheet.columnOf(QString::fromUtf8(column)));
    };
    // Replanning replaces earlier rows instead of adding to them.
    plan->rows.clear();
    QSet<QString> inSheet;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        ProductImportRow r;
        // Without a recorded row number, data row i is taken as sheet row i + 2, with the header
        // on row 1; the first data row is then row 2.
        r.sheetRow = sheet.rowNumbers.value(i, i + 2);
        r.code = cell(i, "产品编号");
        r.name = cell(i, "产品名称");
        r.drawing = cell(i, "图纸号");
        r.size = cell(i, "规格");
        r.model = cell(i, "型号");
        r.unit = cell(i, "计量单位");
        r.price = cell(i, "单价");
        r.rate = cell(i, "成品率");
        r.category = cell(i, "物资类别");
        r.high = cell(i, "最高库存");
        r.low = cell(i, "最低库存");
        r.safe = cell(i, "安全库存");
        r.remark = cell(i, "备注");
        r.categoryCode = categories.value(r.category.toLower());
        const QString key = r.code.toLower();
        // Only the first failing check is recorded, in this order; empty optional numbers pass.
        if (r.code.isEmpty())
            r.problem = QStringLiteral("产品编号不能为空!");
        else if (r.name.isEmpty())
            r.problem = QStringLiteral("产品名称不能为空!");
        else if (r.category.isEmpty())
            r.problem = QStringLiteral("物资类别不能为空!");
        else if (r.categoryCode.isEmpty())
            r.problem = QStringLiteral("物资类别“%1”不存在").arg(r.category);
        else if (inSheet.contains(key))
            r.problem = QStringLiteral("产品编号“%1”在表中重复").arg(r.code);
        else if (stored.contains(key))
            r.problem = QStringLiteral("产品编号“%1”已经存在").arg(r.code);
        else if (!r.price.isEmpty() && !isNumber(r.price, false))
            r.problem = QStringLiteral("单价“%1”不是数字").arg(r.price);
        else if (!r.rate.isEmpty() && !isNumber(r.rate, false))
            r.problem = QStringLiteral("成品率“%1”不是数字").arg(r.rate);
        else if (!r.high.isEmpty() && !isNumber(r.high, true))
            r.problem = QStringLiteral("最高库存“%1”不是整数").arg(r.high);
        else if (!r.low.isEmpty() && !isNumber(r.low, true))
            r.problem = QStringLiteral("最低库存“%1”不是整数").arg(r.low);
        else if (!r.safe.isEmpty() && !isNumber(r.safe, true))
            r.problem = QStringLiteral("安全库存“%1”不是整数").arg(r.safe);
        // Codes of refused rows are remembered too, so a later repeat of them is still reported.
        if (!r.code.isEmpty())
            inSheet.insert(key);
        plan->rows.append(r);
    }
    return true;
}

bool storeProductImport(const ProductImportPlan& plan, const std::function<bool(int, int)>& progress)
{
    // Any refused row makes the store fail before the transaction starts, naming the first such
    // row.
    if (const ProductImportRow* bad = plan.firstRefused())
        throw DataError(QStringLiteral("第 %1 行：%2").arg(bad->sheetRow).arg(bad->problem));
    bool cancelled = false;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const int total = int(plan.rows.size());
    // An empty numeric cell becomes NULL rather than an empty string.
    const auto number = [](SqlRow& row, const QString& column, const QString& text) {
        if (text.isEmpty())
            row.setNull(column);
        else
            row.set(column, text);
    };
    try {
        RunInTransaction([&] {
            for (int i = 0; i < total; ++i) {
                // progress(i, total) is asked before row i. A false answer marks the cancel and
                // throws, so RunInTransaction is left through the exception and the outer catch
                // returns false.
                if (progress && !progress(i, total)) {
                    cancelled = true;
                    throw DataError(QStringLiteral("导入已取消"));
                }
                const ProductImportRow& r = plan.rows[i];
                SqlRow row;
                row.set(QStringLiteral("WZCODE"), r.code).set(QStringLiteral("WZMC"), r.name);
                row.set(QStringLiteral("TZH"), r.drawing).set(QStringLiteral("WZGG"), r.size);
                row.set(QStringLiteral("WZXH"), r.model).set(QStringLiteral("WZDW"), r.unit);
                number(row, QStringLiteral("WZDJ"), r.price);
                // An empty 成品率 is stored as 100, so CPL is never NULL for an imported product.
                number(row, QStringLiteral("CPL"), r.rate.isEmpty() ? QStringLiteral("100") : r.rate);
                number(row, QStringLiteral("ZGKC"), r.high);
                number(row, QStringLiteral("ZDKC"), r.low);
                number(row, QStringLiteral("AQKC"), r.safe);
                row.set(QStringLiteral("LRYGCODE"), MfgEmployeeCode).set(QStringLiteral("LRRQ"), today);
                row.set(QStringLiteral("WZBZH"), r.remark).set(QStringLiteral("WZLBCODE"), r.categoryCode);
                row.set(QStringLiteral("WZZL"), QStringLiteral("CP"));
                // Each ID is CP plus the next number NextBillNo gives for CP.
                row.set(QStringLiteral("ID"), QStringLiteral("CP") + NextBillNo(QStringLiteral("CP"), 1));
                try {
                    ExecSQLText(*frmDataModule->ADOQryComm, row.insertInto(QStringLiteral("JCGL_WZWH")));
                } catch (const DataError& error) {
                    throw DataError(QStringLiteral("第 %1 行：%2").arg(r.sheetRow).arg(error.message()));
                }
            }
            // A last call with (total, total) brings the progress to its end, e.g. 0 through 499
            // and then 500 for 500 rows; its answer is ignored since every row is already written.
            if (progress)
                progress(total, total);
        });
    } catch (const DataError&) {
        // Only the cancel becomes false; every other DataError, including the per-row ones, goes
        // on to the caller.
        if (cancelled)
            return false;
        throw;
    }
    return true;
}

bool writeProductTemplate(const QString& path, QString* error)
{
    // The path is converted with QFile::encodeName for the file system; no workbook means the file
    // can't be created.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "产品");
    lxw_format* text = workbook_add_format(workbook);
    // The @ number format makes cells text, so codes like 0012 keep their leading zeros. It is
    // applied, at width 15, to the first column only, the product code.
    format_set_num_format(text, "@");
    format_set_text_wrap(text);
    worksheet_set_column(sheet, 0, 0, 15, text);
    const QStringList columns = productSheetColumns();
    for (int c = 0; c < columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].toUtf8().constData(), nullptr);
    // workbook_close writes the file, so write errors first appear here and are described with
    // lxw_strerror.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace qxd::mfgset
