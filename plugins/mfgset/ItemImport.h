#pragma once
// The item imports of the product and the material register: sheet "产品" or
// "物料", checked row by row against the sheet and the item master before
// anything is written (ImportPlan.h).
#include "plugins/mfgset/ImportPlan.h"

namespace qxd::mfgset {

enum class ItemKind { Product, Material };

// The sheet's name and its columns, in the template's order.
QString itemSheetName(ItemKind kind);
QStringList itemSheetColumns(ItemKind kind);

// Checks every row (ADOQryComm): required values, known category, code unique
// in the sheet and in JCGL_WZWH, numbers that are numbers. False with *error
// when a required column is missing. Throws DataError when the database cannot
// be read.
bool planItemImport(ItemKind kind, const Sheet& sheet, ImportPlan* plan, QString* error);

// The empty import sheet of `kind`.
bool writeItemTemplate(ItemKind kind, const QString& path, QString* error);

} // namespace qxd::mfgset
