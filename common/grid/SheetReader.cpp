/*
 * Reads one worksheet of an .xlsx or .xls file into a Sheet. readSheet looks at the file's first
 * bytes and hands it to readXlsx or readXls. The .xlsx path opens the zip, finds the sheet's part
 * through workbook.xml and its relations, resolves shared strings and builds a grid of text rows
 * with their sheet row numbers; the .xls path asks FreeXL for each cell. Both end in finish, which
 * takes the first row as the column names and drops blank rows; a failure is a false return with
 * the message in *error.
 */
#include "common/grid/SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <memory>

namespace qxd {

// Exact, case-sensitive match against the trimmed names; with duplicate names the leftmost column
// wins.
int Sheet::columnOf(const QString& name) const
{
    return int(columns.indexOf(name));
}

// A column past the end of the row also gives an empty string, since value() returns a default;
// .xlsx rows only reach their last written cell, so rows can be shorter than columns.
QString Sheet::cell(int row, int column) const
{
    if (column < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(column).trimmed();
}

namespace {

// Text of a number as a person typed it: 12, 12.5, never 12.000000001 from binary noise.
QString numberText(double value)
{
    // 'g' with 15 significant digits drops trailing zeros and binary noise: 12.0 gives "12",
    // 0.30000000000000004 gives "0.3"; from 1e15 up the text turns exponential, "1e+15".
    return QString::number(value, 'g', 15);
}

// Puts the rows read into the sheet: the first becomes the column names.
bool finish(QList<QStringList> grid, QList<int> numbers, Sheet* sheet, QString* error, int maxRows)
{
    // No rows at all, not even a header row.
    if (grid.isEmpty()) {
        *error = QStringLiteral("工作表是空的，第一行应为列名");
        return false;
    }
    // The grid still holds the header, so 100002 rows read against maxRows 100000 makes 100001
    // data rows and is refused; blank rows count here because they are dropped only below.
    if (grid.size() - 1 > maxRows) {
        *error = QStringLiteral("工作表有 %1 行，最多只能导入 %2 行").arg(grid.size() - 1).arg(maxRows);
        return false;
    }
    sheet->columns.clear();
    // takeFirst and the removeFirst below keep grid[i] and numbers[i] paired, since both lists
    // were filled one entry per row.
    for (const QString& name : grid.takeFirst())
        sheet->columns << name.trimmed();
    numbers.removeFirst();
    sheet->rows.clear();
    sheet->rowNumbers.clear();
    for (qsizetype i = 0; i < grid.size(); ++i) {
        // A row whose cells all trim to empty, or that has no cells, is skipped together with its
        // number, so rowNumbers still names the real sheet row. Kept rows stay untrimmed; cell()
        // trims.
        bool blank = true;
        for (const QString& cell : grid[i])
            blank = blank && cell.trimmed().isEmpty();
        if (blank)
            continue;
        sheet->rows << grid[i];
        sheet->rowNumbers << numbers[i];
    }
    return true;
}

// ---- .xlsx ----

struct ZipCloser {
    // The archive is opened read-only; discarding closes it without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// False when the entry is missing, its size is unknown, it is over the bound, it cannot be opened
// or fewer bytes arrive than stated.
bool readEntry(zip_t* archive, const QString& name, QByteArray* data)
{
    zip_stat_t stat;
    if (zip_stat(archive, name.toUtf8().constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    constexpr zip_uint64_t kMaxEntry = 256u * 1024 * 1024; // a bound on what a file may make us allocate
    if (stat.size > kMaxEntry)
        return false;
    zip_file_t* file = zip_fopen(archive, name.toUtf8().constData(), 0);
    if (!file)
        return false;
    // Sized from the stated size; the comparison below turns a short or corrupt entry into false.
    data->resize(qsizetype(stat.size));
    const zip_int64_t read = zip_fread(file, data->data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size);
}

// "BC12" -> column 54 (0-based), the letters only.
int columnIndex(const QString& reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        // Bijective base 26 over the leading letters: "BC" is 2·26 + 3 = 55, minus 1 gives 54. A
        // reference without leading letters gives -1.
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

QString sheetPath(zip_t* archive, const QString& sheetName, QString* error)
{
    QByteArray workbook, relations;
    if (!readEntry(archive, QStringLiteral("xl/workbook.xml"), &workbook)
        || !readEntry(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), &relations)) {
        *error = QStringLiteral("不是有效的 Excel 文件（缺少工作簿）");
        return {};
    }
    QList<QPair<QString, QString>> sheets; // name, relation id
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd()) {
        wb.readNext();
        if (!wb.isStartElement() || wb.name() != QLatin1String("sheet"))
            continue;
        QString relationId;
        for (const QXmlStreamAttribute& a : wb.attributes())
            if (a.name() == QLatin1String("id"))
                relationId = a.value().toString(); // r:id, whatever the prefix
        sheets.append({ wb.attributes().value(QLatin1String("name")).toString(), relationId });
    }
    QString id;
    // No break: with two sheets of the same name the later one wins.
    for (const auto& s : sheets)
        if (s.first == sheetName)
            id = s.second;
    // The single-sheet fallback applies only when the name matched nothing.
    if (id.isEmpty() && sheets.size() == 1)
        id = sheets.first().second;
    if (id.isEmpty()) {
        *error = QStringLiteral("Excel 文件中没有名为“%1”的工作表").arg(sheetName);
        return {};
    }
    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == id) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // "/xl/worksheets/sheet1.xml" is package-absolute and becomes
            // "xl/worksheets/sheet1.xml"; a relative "worksheets/sheet1.xml" is resolved against
            // xl/ to the same path.
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    *error = QStringLiteral("Excel 文件中找不到工作表“%1”的数据").arg(sheetName);
    return {};
}

// A string's index is its position in the list. With no sharedStrings part the list is empty, so
// every "s" cell reads as empty text.
QStringList sharedStrings(zip_t* archive)
{
    QByteArray data;
    QStringList strings;
    if (!readEntry(archive, QStringLiteral("xl/sharedStrings.xml"), &data))
        return strings;
    QXmlStreamReader xml(data);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            // Each <t> in the item is appended, so rich-text runs join into one string.
            current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("rPh")) {
            // rPh holds its own <t> elements, which would otherwise be appended to the text.
            xml.skipCurrentElement(); // phonetic hints are not part of the text
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

bool readXlsx(const QString& path, const QString& sheetName, Sheet* sheet, QString* error, int maxRows)
{
    int zipError = 0;
    // The deleter discards the archive on every return below.
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError));
    if (!archive) {
        *error = QStringLiteral("不是有效的 .xlsx 文件");
        return false;
    }
    const QString entry = sheetPath(archive.get(), sheetName, error);
    if (entry.isEmpty())
        return false;
    QByteArray data;
    if (!readEntry(archive.get(), entry, &data)) {
        *error = QStringLiteral("无法读取工作表“%1”").arg(sheetName);
        return false;
    }
    const QStringList strings = sharedStrings(archive.get());

    QList<QStringList> grid;
    QList<int> numbers;
    QXmlStreamReader xml(data);
    // A cell without an r attribute takes the column after the previous cell of its row.
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Header plus maxRows+1 data rows are already enough for finish to refuse, so the rest
            // of the sheet is not parsed.
            if (grid.size() > maxRows + 1)
                break; // enough to refuse the sheet
            const QString r = xml.attributes().value(QLatin1String("r")).toString();
            grid.append(QStringList());
            // Without r the row's position counts from 1.
            numbers.append(r.isEmpty() ? int(grid.size()) : r.toInt());
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && !grid.isEmpty()) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            const int column = ref.isEmpty() ? nextColumn : columnIndex(ref);
            nextColumn = column + 1;
            QString value;
            // Collects the text of <v> and of inline <t> elements up to </c>; formula text in <f>
            // is skipped.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()
                    && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
                    value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            // A shared index out of range gives empty text.
            if (type == QLatin1String("s"))
                value = strings.value(value.toInt());
            else if (type == QLatin1String("b"))
                value = value == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
            else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok)
                    value = numberText(number);
            }
            // A sheet has columns 0 to 16383; a reference outside them, or one without letters, is
            // dropped after its content is read.
            if (column < 0 || column > 16383)
                continue;
            QStringList& row = grid.last();
            // Gaps before the column are padded with empty strings.
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    // Breaking early at the row limit does not set an error, so a refused large sheet reaches
    // finish.
    if (xml.hasError()) {
        *error = QStringLiteral("工作表内容损坏：%1").arg(xml.errorString());
        return false;
    }
    return finish(std::move(grid), std::move(numbers), sheet, error, maxRows);
}

// ---- .xls ----

bool readXls(const QString& path, const QString& sheetName, Sheet* sheet, QString* error, int maxRows)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // The handle can be set even when opening fails, so it is closed here.
        if (handle)
            freexl_close(handle);
        *error = QStringLiteral("不是有效的 .xls 文件");
        return false;
    }
    // From here the handle is closed on every return.
    const std::unique_ptr<const void, int (*)(const void*)> closer(handle, freexl_close);
    unsigned int sheetCount = 0;
    // The result is not checked; if the call fails and leaves the count at 0, no sheet is chosen
    // and the missing-sheet error follows.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    int chosen = -1;
    // No break: with duplicate names the later sheet wins.
    for (unsigned int i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == sheetName)
            chosen = int(i);
    }
    if (chosen < 0 && sheetCount == 1)
        chosen = 0;
    if (chosen < 0) {
        *error = QStringLiteral("Excel 文件中没有名为“%1”的工作表").arg(sheetName);
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, (unsigned short)chosen) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK) {
        *error = QStringLiteral("无法读取工作表“%1”").arg(sheetName);
        return false;
    }
    // rowCount includes the header row and is checked before any cell is read.
    if (rowCount > unsigned(maxRows) + 1) {
        *error = QStringLiteral("工作表有 %1 行，最多只能导入 %2 行").arg(rowCount - 1).arg(maxRows);
        return false;
    }
    QList<QStringList> grid;
    QList<int> numbers;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value;
            QString text;
            // A failed read or an unlisted cell type leaves the text empty, but the cell still
            // takes its place, so columns stay aligned.
            if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK) {
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = numberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                default:
                    break;
                }
            }
            row << text;
        }
        grid << row;
        // 1-based sheet rows: the header is 1, the first data row 2.
        numbers << int(r + 1);
    }
    return finish(std::move(grid), std::move(numbers), sheet, error, maxRows);
}

} // namespace

bool readSheet(const QString& path, const QString& sheetName, Sheet* sheet, QString* error, int maxRows)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件 %1 不存在").arg(path);
        return false;
    }
    QFile file(path);
    QByteArray magic;
    // An unreadable file leaves magic empty and ends in the not-Excel message.
    if (file.open(QIODevice::ReadOnly))
        magic = file.read(4);
    // The content decides, not the file name: a zip is .xlsx, a compound document .xls.
    if (magic.startsWith("PK"))
        return readXlsx(path, sheetName, sheet, error, maxRows);
    if (magic == QByteArray::fromHex("d0cf11e0"))
        return readXls(path, sheetName, sheet, error, maxRows);
    *error = QStringLiteral("不是 Excel 文件（.xlsx 或 .xls）");
    return false;
}

} // namespace qxd
