#pragma once
#include <QString>

namespace qxd {

class ServerState;

// Creating and removing the database file of an account set (not the base, 0).
// A file that a server object holds open is neither replaced nor removed.

// Writes a consistent copy of the base database as account set `number`,
// replacing an existing file.
bool createAccountSetFile(ServerState& state, const QString& number, QString* error);
// Removes the account set's file; a missing file is no error.
bool deleteAccountSetFile(ServerState& state, const QString& number, QString* error);

// The normalised number of an account set other than the base, or an empty
// text with *error set.
QString accountSetNumberForChange(const QString& number, QString* error);

} // namespace qxd
