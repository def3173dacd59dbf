/*
 * Holds the manufacturing plug-in's login values while the library is loaded, and writes one
 * operation-log row per call through the host's shared query.
 */
#include "plugins/mfgset/CommFunc.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"

namespace qxd::mfgset {

QString MfgUserName;
QString MfgEmployeeCode;
QString MfgListItem0;
QString MfgListItem1;
QString ProductPickMode = QStringLiteral("n");

void releaseMfgLogin()
{
    for (QString* value : { &MfgUserName, &MfgEmployeeCode, &MfgListItem0, &MfgListItem1 })
        value->clear();
    // ProductPickMode goes back to its starting value "n" instead of being emptied.
    ProductPickMode = QStringLiteral("n");
}

void WriteLogM(const QString& message, const QString& type)
{
    SqlRow row;
    // The log number comes from NextBillNo for T_LOG_M, and the time comes from the database
    // server.
    row.set(QStringLiteral("N_LOG_ID"), NextBillNo(QStringLiteral("T_LOG_M"), 1));
    row.set(QStringLiteral("N_LOG_ID_FK"), MfgListItem1);
    row.set(QStringLiteral("D_TIME"), ServerDateText(QStringLiteral("DateTime")));
    row.set(QStringLiteral("N_WINDOW"), QStringLiteral("生产系统"));
    row.set(QStringLiteral("N_LOG_M"), message);
    row.set(QStringLiteral("N_TYPE"), type);
    ExecSQLText(*frmDataModule->ADOQryComm, row.insertInto(QStringLiteral("T_LOG_M")));
}

} // namespace qxd::mfgset
