#pragma once
// A manufacturing database of its own for each test, as mfghost keeps one:
// mfg.db in a temporary folder, opened through the engine in this process and
// handed to the data module, with the host's login values set.
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/CommFunc.h"
#include "server/engine/DataFolder.h"
#include "server/engine/EngineConnection.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <memory>

namespace qxd::test {

// Writes `path` with one sheet `sheetName`: the header row, then `rows` (empty cells left out).
inline QString writeXlsxSheet(
    const QString& path, const QString& sheetName, const QStringList& header, const QList<QStringList>& rows)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                worksheet_write_string(
                    sheet, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    workbook_close(book);
    return path;
}

class MfgFixture {
public:
    // False when the database could not be made; `error` says why.
    bool open(QString* error)
    {
        Dialogs::setTestMode(true);
        Dialogs::clearShown();
        m_dir = std::make_unique<QTemporaryDir>();
        if (!createMfgDatabase(m_dir->path(), error))
            return false;
        m_db = std::make_unique<EngineConnection>();
        if (!m_db->openDatabase(mfgDatabasePath(m_dir->path()))) {
            *error = QStringLiteral("cannot open mfg.db");
            return false;
        }
        m_module = std::make_unique<TfrmDataModule>();
        m_module->useConnection(m_db.get());
        mfgset::MfgUserName = QStringLiteral("管理员");
        mfgset::MfgEmployeeCode = QStringLiteral("1");
        mfgset::MfgListItem1 = QStringLiteral("L1");
        return true;
    }
    void close()
    {
        m_module.reset();
        m_db.reset();
        m_dir.reset();
    }

    QString folder() const { return m_dir->path(); }
    // Straight on the database, as a test's setup or as another program would.
    bool run(const QString& sql) { return m_db->exec(QString(), sql); }
    // The first cell of `sql` as text; empty when there is no row.
    QString value(const QString& sql)
    {
        RowSet rows;
        if (!m_db->open(QString(), sql, rows) || rows.rows.isEmpty())
            return {};
        return valueText(rows.rows.first().value(0));
    }
    // The values of `sql` joined row by row with "|" and rows with ";".
    QString rows(const QString& sql)
    {
        RowSet set;
        if (!m_db->open(QString(), sql, set))
            return QStringLiteral("<error>");
        QStringList lines;
        for (const Row& row : set.rows) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells << valueText(cell);
            lines << cells.join(u'|');
        }
        return lines.join(u';');
    }

    // An .xlsx file in the test's folder with sheet `sheetName`: the header row, then `rows`.
    QString writeSheet(const QString& name, const QString& sheetName, const QStringList& header,
        const QList<QStringList>& rows)
    {
        return writeXlsxSheet(folder() + u'/' + name, sheetName, header, rows);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EngineConnection> m_db;
    std::unique_ptr<TfrmDataModule> m_module;
};

} // namespace qxd::test
