#pragma once
// The server's login as the first installation's user, for tests that talk to
// a test server through a connection of their own.
#include "common/data/ServerLogin.h"

namespace qxd::test {

// Logs `connection` in as admin (password 530726) to account set `set`.
inline bool logInAsAdmin(DataConnection& connection, const QString& set = QStringLiteral("1"))
{
    return logIn(connection, set, QStringLiteral("admin"), QStringLiteral("530726")).status
        == LoginAnswer::Status::LoggedIn;
}

} // namespace qxd::test
