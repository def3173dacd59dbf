#pragma once
#include <QString>

namespace qxd {

class ClientDataSet;

// Where the operation-log viewer runs its statements. The client reaches the
// log through its server connection; the server's own viewer opens the log
// database itself.
class LogFileData {
public:
    virtual ~LogFileData() = default;
    // Holds the rows of the last query; the viewer's grid shows it.
    virtual ClientDataSet* dataSet() = 0;
    // Runs a query into dataSet(). Throws DataError.
    virtual void open(const QString& sql) = 0;
    // Deletes every entry of the days from..to (yyyy-mm-dd). Throws DataError.
    virtual void deleteDays(const QString& from, const QString& to) = 0;
};

// The log through a data set bound to a server provider: the client's
// ClientDataSetLogFile on "DataSetProviderLogFile".
class ProviderLogFileData : public LogFileData {
public:
    explicit ProviderLogFileData(ClientDataSet* logFile)
        : m_logFile(logFile)
    {
    }
    ClientDataSet* dataSet() override { return m_logFile; }
    void open(const QString& sql) override;
    // The server deletes log rows only through its method DeleteLog.
    void deleteDays(const QString& from, const QString& to) override;

private:
    ClientDataSet* m_logFile;
};

} // namespace qxd
