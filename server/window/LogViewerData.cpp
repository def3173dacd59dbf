/*
 * Serves the log viewer's data from the program folder's log database over ADOConnection1, which
 * openDatabase must open before open or deleteDays run. open runs the query first, and only when
 * it succeeds gives its rows and text to ADOQuery1. Failures of both open and deleteDays are
 * thrown as DataError.
 */
#include "server/window/LogViewerData.h"

#include "common/data/DataErrors.h"
#include "common/logviewer/JXC_LogFile.h"
#include "common/ui/Dialogs.h"
#include "server/engine/DataFolder.h"

namespace qxd {

ServerLogFileData::ServerLogFileData()
    : ADOQuery1(QStringLiteral("ADOQuery1"))
{
    ADOQuery1.setCommandText(QStringLiteral("select * from LogFile"));
}

bool ServerLogFileData::openDatabase(const QString& programFolder, QString* error)
{
    if (ADOConnection1.open(logDatabasePath(programFolder)))
        return true;
    *error = ADOConnection1.errorString();
    return false;
}

void ServerLogFileData::open(const QString& sql)
{
    RowSet rows;
    if (!ADOConnection1.query(sql, rows))
        throw DataError(ADOConnection1.errorString());
    ADOQuery1.setCommandText(sql);
    ADOQuery1.loadRows(rows);
}

void ServerLogFileData::deleteDays(const QString& from, const QString& to)
{
    QString error;
    if (!deleteLogRows(ADOConnection1, from, to, nullptr, &error))
        throw DataError(error);
}

void showServerLogViewer(const QString& programFolder, QWidget* parent)
{
    auto data = std::make_unique<ServerLogFileData>();
    QString error;
    if (!data->openDatabase(programFolder, &error)) {
        Dialogs::message(parent, error, QStringLiteral("错误"), QMessageBox::Ok, Dialogs::Icon::Critical);
        return;
    }
    // The viewer takes ownership of the data, and the dialog runs only when openLog succeeds.
    TfrmJXC_LogFile viewer(std::move(data), parent);
    if (viewer.openLog())
        viewer.exec();
}

} // namespace qxd
