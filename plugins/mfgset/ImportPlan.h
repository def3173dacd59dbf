#pragma once
// What every spreadsheet import of the manufacturing forms shares: the sheet
// read into a plan that says, before anything is written, which rows will be
// added and which refused and why; then every row stored in one transaction,
// all or nothing, with progress and cancel.
#include "common/core/RowSet.h"
#include "common/grid/SheetReader.h"

#include <functional>

namespace qxd::mfgset {

struct ImportRow {
    int sheetRow = 0; // as the spreadsheet numbers it
    QStringList cells; // by the plan's columns
    QStringList keys; // what checking the row found out (a category code, an item's ID)
    QString problem; // empty: the row will be added
    QString note; // shown instead of "将导入" for a good row that adds nothing
};

struct ImportPlan {
    QString noun; // "产品": what the messages call one row
    QStringList columns; // the sheet's columns, in the template's order
    QList<ImportRow> rows;
    // Writes one checked row inside the import's transaction. Throws DataError.
    std::function<void(const ImportRow&)> storeRow;

    int accepted() const;
    int refused() const;
    const ImportRow* firstRefused() const;
    // The cell of `row` in the plan's column `column`.
    QString cell(const ImportRow& row, const QString& column) const;
    // The rows as a table for the preview: the sheet's row number (ROWNO), the
    // reason (RESULT, "将导入" for a good row), then the cells (C0, C1, ...);
    // the refused rows first.
    RowSet preview() const;
};

// The rows of `sheet` in the plan's columns, each with its sheet row number.
// False with *error naming the first of `required` columns the sheet lacks
// (its message from `missingMessages`).
bool readImportRows(const Sheet& sheet, ImportPlan* plan, const QStringList& required,
    const QStringList& missingMessages, QString* error);

// Stores the plan in one transaction. `progress(done, total)` returns false to
// cancel: the transaction is rolled back and nothing is stored. Refuses a plan
// with a refused row ("第 N 行：reason"). Throws DataError; false when cancelled.
bool storeImport(const ImportPlan& plan, const std::function<bool(int, int)>& progress);

// An empty import sheet named `sheetName` with the header row `columns`, the
// first column as text. False with *error when the file cannot be written.
bool writeImportTemplate(
    const QString& path, const QString& sheetName, const QStringList& columns, QString* error);

// True when `text` reads as a number (a whole number when `whole`).
bool isNumberText(const QString& text, bool whole);

} // namespace qxd::mfgset
