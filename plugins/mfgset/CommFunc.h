#pragma once
// The manufacturing plug-in's own common routines: the login values its host
// hands over and the operation log T_LOG_M. The rest (SetSQLText, NextBillNo,
// ServerDateText, the trees) are the shared ones of common/commfunc, running on
// the host's data module.
#include <QString>

namespace qxd::mfgset {

// Library-wide values of the last export call; emptied when the library unloads.
extern QString MfgUserName; // shown as "录入人员" of a new entry
extern QString MfgEmployeeCode; // written to LRYGCODE
extern QString MfgListItem0; // kept, never read
extern QString MfgListItem1; // N_LOG_ID_FK of every log row
// "BOM" while the product register serves as the bill-of-materials register's
// product picker, "n" otherwise.
extern QString ProductPickMode;

void releaseMfgLogin();

// One row of T_LOG_M inside the caller's transaction: its number, the host's
// list item 1, the database's time, "生产系统", the message and "新增"/"修改"/"删除".
// Throws DataError: a log row that cannot be written fails the change.
void WriteLogM(const QString& message, const QString& type);

} // namespace qxd::mfgset
