#pragma once
#include <QString>

namespace qxd {

// The program folder: the folder named by the environment variable QXD_HOME when
// set, otherwise the executable's folder. It holds ServerIP.ini and, on the server,
// data/ and QXDFile/; on the client print/ and report/. Always ends in '/'.
QString programFolder();

// File names of the databases inside programFolder() + "data/".
QString accountSetFileName(const QString& number); // "qxd_jxc" + N + ".db"
QString logFileName(); // "LogFile.db"

// Checks an account-set number text: decimal digits, 0 to 9999, no sign.
// Returns the number written without leading zeros, or an empty text when invalid.
QString normalizedAccountSetNumber(const QString& number);

} // namespace qxd
