#pragma once
// Reads one worksheet of a spreadsheet file as the imports want it: the first
// row holds the column names, every later row the values by those names.
// .xlsx through libzip and QXmlStreamReader, .xls through FreeXL.
#include <QList>
#include <QString>
#include <QStringList>

namespace qxd {

struct Sheet {
    QStringList columns; // the first row, trimmed
    QList<QStringList> rows; // the later rows; blank rows are left out
    QList<int> rowNumbers; // each row's number in the sheet (the first data row is 2)

    // The column named `name`, -1 when the sheet has none.
    int columnOf(const QString& name) const;
    // The cell of `row` in column `column` (-1: empty), trimmed.
    QString cell(int row, int column) const;
};

// The sheet named `sheetName` (the first sheet when the file has no sheet of
// that name and only one sheet) of the .xlsx or .xls file at `path`. At most
// `maxRows` data rows are read: a longer sheet is refused, not cut short.
// False with *error set when the file cannot be read.
bool readSheet(
    const QString& path, const QString& sheetName, Sheet* sheet, QString* error, int maxRows = 100000);

} // namespace qxd
