#pragma once
#include "common/logviewer/LogFileData.h"

#include "common/data/ClientDataSet.h"
#include "server/engine/JetDatabase.h"

class QWidget;

namespace qxd {

// The server's operation-log viewer reads data/LogFile.db on a connection of
// its own (ADOConnection1), open from the viewer's start until it is destroyed;
// each query's rows are loaded into ADOQuery1, which the viewer's grid shows.
class ServerLogFileData : public LogFileData {
public:
    ServerLogFileData();
    // Opens the log database of the program folder; false with *error when it cannot.
    bool openDatabase(const QString& programFolder, QString* error);

    ClientDataSet* dataSet() override { return &ADOQuery1; }
    void open(const QString& sql) override;
    void deleteDays(const QString& from, const QString& to) override;

    JetDatabase ADOConnection1;
    ClientDataSet ADOQuery1;
};

// "查看系统操作日志" of the server window: shows the viewer modally on the log
// database below programFolder, or says why it cannot be opened.
void showServerLogViewer(const QString& programFolder, QWidget* parent);

} // namespace qxd
