/*
 * Counts and presents an import plan and drives its steps. readImportRows fills the rows from a
 * sheet, the calling form checks each row and sets problem, note and keys, and storeImport writes
 * the rows through the plan's storeRow. Any refused row blocks storing, which is why the preview
 * lists refused rows first. writeImportTemplate uses libxlsxwriter to produce the blank sheet the
 * user fills in.
 */
#include "plugins/mfgset/ImportPlan.h"

#include "common/commfunc/CommFunc.h"
#include "common/data/DataErrors.h"

#include <QFile>

#include <xlsxwriter.h>

namespace qxd::mfgset {

int ImportPlan::accepted() const
{
    int n = 0;
    for (const ImportRow& row : rows)
        n += row.problem.isEmpty() ? 1 : 0;
    return n;
}

int ImportPlan::refused() const
{
    return int(rows.size()) - accepted();
}

// The returned pointer points into rows and is only valid while rows is unchanged.
const ImportRow* ImportPlan::firstRefused() const
{
    for (const ImportRow& row : rows)
        if (!row.problem.isEmpty())
            return &row;
    return nullptr;
}

QString ImportPlan::cell(const ImportRow& row, const QString& column) const
{
    // A column missing from the plan gives index -1, and value then returns an empty string.
    return row.cells.value(columns.indexOf(column));
}

RowSet ImportPlan::preview() const
{
    RowSet set;
    set.columns.append({ QStringLiteral("ROWNO"), FieldType::Integer });
    set.columns.append({ QStringLiteral("RESULT"), FieldType::Text });
    for (int c = 0; c < columns.size(); ++c)
        set.columns.append({ QStringLiteral("C%1").arg(c), FieldType::Text });
    // The refused rows first, in sheet order: in a long sheet they are what the
    // user has to find; the rows that will be imported follow.
    for (const bool refusedRows : { true, false }) {
        for (const ImportRow& r : rows) {
            if (r.problem.isEmpty() == refusedRows)
                continue;
            const QString result = !r.problem.isEmpty() ? r.problem
                : r.note.isEmpty()                      ? QStringLiteral("将导入")
                                                        : r.note;
            Row row { qint64(r.sheetRow), result };
            for (int c = 0; c < columns.size(); ++c)
                row.append(r.cells.value(c));
            set.rows.append(row);
        }
    }
    return set;
}

bool readImportRows(const Sheet& sheet, ImportPlan* plan, const QStringList& required,
    const QStringList& missingMessages, QString* error)
{
    // Without a required column no row can be read.
    for (int i = 0; i < required.size(); ++i) {
        if (sheet.columnOf(required[i]) < 0) {
            *error = missingMessages.value(i);
            return false;
        }
    }
    // Plan columns that the sheet lacks still get a slot here, so every row's cells line up with
    // the plan's columns.
    QList<int> sheetColumns;
    for (const QString& column : plan->columns)
        sheetColumns << sheet.columnOf(column);
    plan->rows.clear();
    for (int i = 0; i < sheet.rows.size(); ++i) {
        ImportRow row;
        // Without stored row numbers, data row i is taken as sheet row i + 2 because the header is
        // row 1, so the first data row is row 2.
        row.sheetRow = sheet.rowNumbers.value(i, i + 2);
        for (const int column : sheetColumns)
            row.cells << sheet.cell(i, column);
        plan->rows.append(row);
    }
    return true;
}

bool storeImport(const ImportPlan& plan, const std::function<bool(int, int)>& progress)
{
    // This check runs before the transaction opens, so a plan with any refused row writes nothing
    // and reports the first refused row by its sheet row.
    if (const ImportRow* bad = plan.firstRefused())
        throw DataError(QStringLiteral("第 %1 行：%2").arg(bad->sheetRow).arg(bad->problem));
    bool cancelled = false;
    const int total = int(plan.rows.size());
    try {
        RunInTransaction(
            [&] {
                for (int i = 0; i < total; ++i) {
                    // Progress is asked before each row. A false answer throws to roll the
                    // transaction back, and the cancelled flag tells the catch below to return
                    // false instead of rethrowing.
                    if (progress && !progress(i, total)) {
                        cancelled = true;
                        throw DataError(QStringLiteral("导入已取消"));
                    }
                    const ImportRow& r = plan.rows[i];
                    try {
                        plan.storeRow(r);
                    } catch (const DataError& error) {
                        // A row's DataError is rethrown with its sheet row number in front of the
                        // row's own message.
                        throw DataError(QStringLiteral("第 %1 行：%2").arg(r.sheetRow).arg(error.message()));
                    }
                }
                if (progress)
                    progress(total, total);
            },
            QStringLiteral("Sting"), TransactionWrites::AtOnce);
    } catch (const DataError&) {
        if (cancelled)
            return false;
        throw;
    }
    return true;
}

bool writeImportTemplate(
    const QString& path, const QString& sheetName, const QStringList& columns, QString* error)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    format_set_text_wrap(text);
    // Only the first column gets the "@" text format, at width 15, so what is typed there stays
    // text instead of becoming a number.
    worksheet_set_column(sheet, 0, 0, 15, text);
    for (int c = 0; c < columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].toUtf8().constData(), nullptr);
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

bool isNumberText(const QString& text, bool whole)
{
    bool ok = false;
    // When whole is set, "1.5" fails and "15" passes; without it, both pass.
    if (whole)
        text.toLongLong(&ok);
    else
        text.toDouble(&ok);
    return ok;
}

} // namespace qxd::mfgset
