#pragma once
#include <QString>

namespace qxd {

// The scrambled form of a password, as table YH stores it: every character is
// raised by the same small amount, so the result has the same length. Used at
// login, when a user is added and when a password is changed.
QString encodePassword(const QString& plain);

} // namespace qxd
