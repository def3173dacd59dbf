/*
 * Defines the login values, each string empty and DialogConfirmed false until login or a dialog
 * sets them.
 */
#include "common/data/LoginState.h"

namespace qxd {

QString LocalComputerName;
QString ServerComputer;
QString ServerIP;
QString LoginUserName;
QString LoginUserCode;
QString LoginAccountSet;
QString LoginAccountSetNo;
QString LoginTicket;
QString ProviderName;
QString LogRemark;
QString NameInputResult;
bool DialogConfirmed = false;

} // namespace qxd
