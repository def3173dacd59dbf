#include "common/grid/GridToExcel.h"

#include "common/grid/DataGrid.h"
#include "common/grid/DataGridModel.h"
#include "common/grid/GridFormat.h"

#include "common/data/ClientDataSet.h"
#include "common/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qxd {

namespace {

constexpr int kColumnWidth = 15;
constexpr int kSheetNameMax = 31;
constexpr qsizetype kCellTextMax = 32767; // the most characters a cell holds

// The hourglass while the workbook is written, restored on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString errorText(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

// A file name made of the title: characters a file name cannot hold become '_'.
QString exportFileName(const QString& title, const QString& suffix)
{
    QString stem;
    for (const QChar c : title.left(60))
        stem += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u' ') ? c : u'_';
    if (stem.trimmed().isEmpty())
        stem = QStringLiteral("表格");
    return stem + suffix;
}

// This user's own settings of the programs (not the shared ServerIP.ini).
QSettings userSettings()
{
    return QSettings(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Varnok"), QStringLiteral("QXD"));
}

const QString kLastFolderKey = QStringLiteral("export/lastFolder");

// The folder of the last export, kept for this user between runs; the
// documents folder the first time.
QString lastExportFolder()
{
    const QString folder = userSettings().value(kLastFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// True unless the desktop positively has no program for .xlsx files. Opening
// through xdg-open "succeeds" even then, so ask xdg-mime first where it exists.
bool spreadsheetProgramKnown()
{
    if (Dialogs::testMode())
        return true; // the test script answers the "open" itself
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") });
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// One cell waiting for the writer thread.
struct PendingCell {
    lxw_row_t row;
    lxw_col_t col;
    bool isNumber;
    double number;
    QByteArray text; // UTF-8
    lxw_format* format;
};

// Hands cells to libxlsxwriter on a thread of its own, in the order pushed
// (the sheet streams to disk row by row), then closes the workbook there. At
// most a few batches wait, so memory stays bounded whatever the row count.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* sheet)
        : m_workbook(workbook)
        , m_sheet(sheet)
        , m_thread([this] { run(); })
    {
    }
    ~SheetWriter()
    {
        close();
        m_thread.join();
    }
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void push(std::vector<PendingCell> batch)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < kMaxQueued; });
        m_queue.push_back(std::move(batch));
        m_work.notify_one();
    }
    // No more cells: the thread closes the workbook after the last of them.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_work.notify_one();
    }
    bool waitClosed(int ms)
    {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_closed; });
    }
    bool failed() const { return m_failure.load() != LXW_NO_ERROR; }
    lxw_error failure() const { return m_failure.load(); }
    lxw_error closeResult() const { return m_closeResult; } // after waitClosed()

private:
    static constexpr size_t kMaxQueued = 4;

    void run()
    {
        while (true) {
            std::vector<PendingCell> batch;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return !m_queue.empty() || m_closing; });
                if (m_queue.empty())
                    break;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
                m_room.notify_one();
            }
            for (const PendingCell& cell : batch) {
                if (failed())
                    break;
                const lxw_error result = cell.isNumber
                    ? worksheet_write_number(m_sheet, cell.row, cell.col, cell.number, cell.format)
                    : worksheet_write_string(m_sheet, cell.row, cell.col, cell.text.constData(), cell.format);
                if (result != LXW_NO_ERROR)
                    m_failure = result;
            }
        }
        m_closeResult = workbook_close(m_workbook);
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_done.notify_all();
    }

    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet;
    std::mutex m_mutex;
    std::condition_variable m_work, m_room, m_done;
    std::deque<std::vector<PendingCell>> m_queue;
    bool m_closing = false;
    bool m_closed = false;
    std::atomic<lxw_error> m_failure { LXW_NO_ERROR };
    lxw_error m_closeResult = LXW_NO_ERROR;
    std::thread m_thread; // last: starts once the rest is there
};

} // namespace

QString excelSheetName(const QString& title)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QList<uint> codePoints;
    for (const uint c : title.toUcs4())
        codePoints.append(c < 0x20 || forbidden.contains(QChar(c)) ? uint('_') : c);
    // Excel refuses a name that begins or ends with an apostrophe.
    while (!codePoints.isEmpty() && codePoints.first() == '\'')
        codePoints.removeFirst();
    codePoints = codePoints.mid(0, kSheetNameMax);
    while (!codePoints.isEmpty() && codePoints.last() == '\'')
        codePoints.removeLast();
    QString name
        = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
    if (name.trimmed().isEmpty())
        return QStringLiteral("Sheet1");
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) // reserved by Excel
        name += u'_';
    return name;
}

bool writeGridXlsx(const DataGrid* grid, const QString& title, const QString& path, QString* error,
    const std::function<bool(int written, int total)>& progress)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    const DataGridModel* model = grid->gridModel();
    const QList<GridColumn> declared = model->columns();
    const int rowCount = model->rowCount();
    if (rowCount + 1 > LXW_ROW_MAX) {
        message = QStringLiteral("行数 %1 超过了Excel工作表的上限 %2 行").arg(rowCount).arg(LXW_ROW_MAX - 1);
        return false;
    }
    QList<int> columns; // visible grid columns in display order
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            columns.append(column);
    }

    // Rows are written in order, so the sheet can stream to disk (constant memory).
    lxw_workbook_options options = { LXW_TRUE, nullptr, LXW_TRUE };
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        message = QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray sheetName = excelSheetName(title).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!sheet) {
        workbook_close(workbook);
        QFile::remove(path);
        message = QStringLiteral("工作表名称“%1”无效").arg(QString::fromUtf8(sheetName));
        return false;
    }

    lxw_format* textFormat = workbook_add_format(workbook);
    format_set_text_wrap(textFormat);
    QList<lxw_format*> numberFormats; // per exported column; null when not numeric
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns[i];
        const DisplayFormat display(declared[column].displayFormat);
        lxw_format* format = nullptr;
        if (model->isNumeric(column) && display.kind() != DisplayFormat::Kind::Date) {
            format = workbook_add_format(workbook);
            format_set_text_wrap(format);
            const QByteArray numberFormat = display.spreadsheetNumberFormat().toUtf8();
            if (!numberFormat.isEmpty())
                format_set_num_format(format, numberFormat.constData());
        }
        numberFormats.append(format);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), kColumnWidth, format ? format : textFormat);
    }

    // The cells are made here, a batch of rows at a time, while the writer
    // thread hands the previous batches to the library and packs the file.
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    SheetWriter writer(workbook, sheet);
    std::vector<PendingCell> batch;
    const auto addText = [&](int row, int col, const QString& text) {
        if (!text.isEmpty())
            batch.push_back(
                { lxw_row_t(row), lxw_col_t(col), false, 0, text.left(kCellTextMax).toUtf8(), textFormat });
    };
    for (int i = 0; i < columns.size(); ++i)
        addText(0, i, model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString());
    const ClientDataSet* rows = model->dataSet();
    constexpr int kRowsBetweenReports = 2000;
    bool stopped = false;
    for (int r = 0; r < rowCount && !writer.failed(); ++r) {
        if (r % kRowsBetweenReports == 0) {
            writer.push(std::exchange(batch, {}));
            if (progress && !progress(r, rowCount)) {
                stopped = true;
                break;
            }
        }
        for (int i = 0; i < columns.size(); ++i) {
            double number = 0;
            const int field = model->fieldIndex(columns[i]);
            if (numberFormats[i] && rows && valueAsNumber(rows->value(r, field), &number))
                batch.push_back({ lxw_row_t(r + 1), lxw_col_t(i), true, number, {}, numberFormats[i] });
            else
                addText(r + 1, i, model->cellText(r, columns[i]));
        }
    }
    writer.push(std::move(batch));
    writer.close();
    if (progress && !stopped && !writer.failed())
        progress(rowCount, rowCount); // what is left is packing the file
    while (!writer.waitClosed(50))
        if (progress && !stopped)
            progress(rowCount, rowCount); // the progress stays painted meanwhile
    lxw_error failure = writer.failure();
    const lxw_error closed = writer.closeResult();
    if (stopped) {
        QFile::remove(path);
        message = QStringLiteral("导出已取消，没有保存文件");
        return false;
    }
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        message = QStringLiteral("写入 %1 失败：%2").arg(QDir::toNativeSeparators(path), errorText(failure));
        QFile::remove(path); // no half-written workbook is left behind
        return false;
    }
    return true;
}

QString askExportPath(QWidget* owner, const QString& caption, const QString& title, const QString& suffix,
    const QString& filter)
{
    QString path = Dialogs::saveFileName(
        owner, caption, QDir(lastExportFolder()).filePath(exportFileName(title, suffix)), filter);
    if (path.isEmpty())
        return {};
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    userSettings().setValue(kLastFolderKey, QFileInfo(path).absolutePath());
    return path;
}

void GridToExcel(DataGrid* grid, const QString& title, QWidget* owner)
{
    if (!grid)
        return;
    const QString path = askExportPath(owner, QStringLiteral("导到Excel"), title, QStringLiteral(".xlsx"),
        QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return; // the user chose not to save
    QString error;
    bool written = false;
    bool cancelled = false;
    {
        WaitCursor wait;
        // A long export shows how far it is and can be cancelled; only the
        // progress takes input meanwhile.
        QProgressDialog progress(QStringLiteral("正在导出到Excel…"), QStringLiteral("取消"), 0,
            grid->gridModel()->rowCount(), owner);
        progress.setObjectName(QStringLiteral("exportProgress"));
        progress.setWindowTitle(QStringLiteral("导到Excel"));
        progress.setMinimumWidth(420);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(500);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        written = writeGridXlsx(grid, title, path, &error, [&](int done, int total) {
            progress.setValue(done); // processes events once the progress shows
            if (done == total && progress.isVisible()) {
                progress.setLabelText(QStringLiteral("正在保存文件…"));
                QCoreApplication::processEvents(); // setValue() does not, for the same value
            }
            cancelled = progress.wasCanceled();
            return !cancelled;
        });
    }
    if (cancelled)
        return; // the user's own choice: nothing written, nothing to say
    if (!written) {
        Dialogs::warning(owner, QStringLiteral("导出到Excel失败：%1").arg(error), QStringLiteral("提示"));
        return;
    }
    if (!spreadsheetProgramKnown() || !Dialogs::openUrl(QUrl::fromLocalFile(path)))
        Dialogs::information(owner,
            QStringLiteral("请安装电子表格程序（例如 LibreOffice Calc）后再使用该功能!\n"
                           "表格已保存在：%1")
                .arg(QDir::toNativeSeparators(path)));
}

} // namespace qxd
