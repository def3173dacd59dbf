#pragma once
// The product import: a worksheet "产品" read into a plan that says, before
// anything is written, which rows will be added and which refused and why;
// then every row stored in one transaction, all or nothing.
#include "common/core/RowSet.h"
#include "common/grid/SheetReader.h"

#include <functional>

namespace qxd::mfgset {

struct ProductImportRow {
    int sheetRow = 0; // as the spreadsheet numbers it
    QString code, name, drawing, size, model, unit, price, rate, category, high, low, safe, remark;
    QString categoryCode;
    QString problem; // empty: the row will be added
};

struct ProductImportPlan {
    QList<ProductImportRow> rows;
    int accepted() const;
    int refused() const;
    const ProductImportRow* firstRefused() const;
    // The rows as a table for the preview: the sheet's row number, the reason
    // ("将导入" for a good row), then the values.
    RowSet preview() const;
};

// The columns of the sheet, in the template's order.
QStringList productSheetColumns();

// Checks every row against the sheet and the database (ADOQryComm): required
// values, known category, code unique in the sheet and in JCGL_WZWH, numbers
// that are numbers. False with *error when a required column is missing.
// Throws DataError when the database cannot be read.
bool planProductImport(const Sheet& sheet, ProductImportPlan* plan, QString* error);

// Stores the plan in one transaction. `progress(done, total)` returns false to
// cancel: the transaction is rolled back and nothing is stored. Refuses a plan
// with a refused row ("第 N 行：reason"). Throws DataError; false when cancelled.
bool storeProductImport(const ProductImportPlan& plan, const std::function<bool(int, int)>& progress);

// The empty import sheet: the header row of productSheetColumns(), the code
// column as text. False with *error when the file cannot be written.
bool writeProductTemplate(const QString& path, QString* error);

} // namespace qxd::mfgset
