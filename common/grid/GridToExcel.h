#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace qxd {

class DataGrid;

// "导到Excel": asks where to save (starting in the folder of the last export),
// writes the grid's visible columns and every row of its data set there and
// opens it with the desktop's spreadsheet program; when there is none it says
// so and where the file is. Nothing is written when the user cancels.
void GridToExcel(DataGrid* grid, const QString& title, QWidget* owner);

// Asks where to save an export of `title` (a file name made of it plus
// `suffix`, e.g. ".xlsx"), starting in the folder of the last export, and
// remembers the folder chosen. The path ends in `suffix`; empty when the user
// cancels.
QString askExportPath(QWidget* owner, const QString& caption, const QString& title, const QString& suffix,
    const QString& filter);

// Writes the workbook to path without opening it: one sheet named after the
// title, the visible columns' titles in the first row, then one row per data-set
// row as the grid shows it (numbers as numbers in the column's format). False
// with a message in *error when the file could not be written. `progress`, when
// given, hears the rows written so far now and then; when it returns false the
// export stops, the file is removed and *error says so.
bool writeGridXlsx(const DataGrid* grid, const QString& title, const QString& path, QString* error,
    const std::function<bool(int written, int total)>& progress = {});

// A title made a valid worksheet name: at most 31 characters, none of []:*?/\.
QString excelSheetName(const QString& title);

} // namespace qxd
