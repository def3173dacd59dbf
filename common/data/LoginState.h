#pragma once
#include <QString>

// The login state: process-wide values set at login and read by every form.
// Each program (the client and each plug-in) has its own copy; a plug-in takes
// the host's values when it is called.
namespace qxd {

extern QString LocalComputerName; // this workstation's name
extern QString ServerComputer; // [server] computer of ServerIP.ini
extern QString ServerIP; // [server] IP of ServerIP.ini
extern QString LoginUserName; // YH.YHMC of the user logged in
extern QString LoginUserCode; // YH.YHCODE
extern QString LoginAccountSet; // the chosen list entry: ZTBH + "." + ZTMC
extern QString LoginAccountSetNo; // ZTBH of the account set the connection is on
extern QString LoginTicket; // from the server at login: lets a second connection join it
extern QString ProviderName; // always "DataSetProvider1" after login
extern QString LogRemark; // remark prepared for the next log entry
extern QString NameInputResult; // last name typed in the name dialog; empty when cancelled
extern bool DialogConfirmed; // the last selection dialog was confirmed

} // namespace qxd
