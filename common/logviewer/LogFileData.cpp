/*
 * Runs the client's log statements through its ClientDataSet: queries load the data set, and
 * deleting calls the server method DeleteLog with the two dates on the data set's remote
 * connection, turning a failed call into a thrown error.
 */
#include "common/logviewer/LogFileData.h"

#include "common/core/DataConnection.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"

namespace qxd {

void ProviderLogFileData::open(const QString& sql)
{
    OpenSQLText(*m_logFile, sql);
}

void ProviderLogFileData::deleteDays(const QString& from, const QString& to)
{
    DataConnection* connection = m_logFile->remoteServer();
    if (!connection)
        throw DataError(QStringLiteral("没有连接到服务器"));
    if (!connection->call(QStringLiteral("DeleteLog"), { from, to })) {
        if (connection->connectionLost())
            throw ConnectionLostError(connection->errorString());
        throw DataError(connection->errorString());
    }
}

} // namespace qxd
