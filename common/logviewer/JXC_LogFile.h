#pragma once
#include "common/pattern/pattern_Qry1.h"

#include <memory>

class QComboBox;
class QLabel;

namespace qxd {

class LogFileData;

// The operation-log viewer "系统操作日志": lists the log filtered by date range,
// user, workstation, event and subsystem, exports it, and deletes the entries
// of a date range. The client's copy works through the server connection; the
// server's copy reads the log database on a connection of its own.
class TfrmJXC_LogFile : public Tfrmpattern_Qry1 {
    Q_OBJECT
public:
    // The client's copy, on the data module's ClientDataSetLogFile.
    explicit TfrmJXC_LogFile(QWidget* parent = nullptr);
    // The server's copy, on its own log connection, which the form keeps until it is destroyed.
    explicit TfrmJXC_LogFile(std::unique_ptr<LogFileData> ownConnection, QWidget* parent = nullptr);
    ~TfrmJXC_LogFile() override;

    // Fills the four lists with the values found in the log and runs the query.
    // False after telling the user when the log cannot be read.
    bool openLog();

    QLabel* Label1;
    QComboBox* ComboBox1; // 操作用户
    QLabel* Label2;
    QComboBox* ComboBox2; // 操作客户机
    QLabel* Label3;
    QComboBox* ComboBox3; // 操作事件
    QLabel* Label4;
    QComboBox* ComboBox4; // 子系统

    // The statement "查询" runs for the conditions shown.
    QString queryText() const;

protected:
    void onQuery() override;
    void onBill() override; // "删除" of a date range
    void onExcel() override;

private:
    enum class Copy { Client, Server };
    TfrmJXC_LogFile(std::unique_ptr<LogFileData> data, Copy copy, QWidget* parent);
    void buildConditions();
    void buildGrid();
    void fillDistinctValues();
    void deleteDateRange();

    std::unique_ptr<LogFileData> m_data;
    const Copy m_copy;
};

} // namespace qxd
