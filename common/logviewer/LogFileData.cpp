#include "common/logviewer/LogFileData.h"

#include "common/data/ClientDataSet.h"

namespace qxd {

void ProviderLogFileData::open(const QString& sql)
{
    OpenSQLText(*m_logFile, sql);
}

void ProviderLogFileData::execute(const QString& sql)
{
    ExecSQLText(*m_logFile, sql);
}

} // namespace qxd
