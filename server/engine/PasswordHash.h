#pragma once
#include <QString>

namespace qxd {

// Passwords of table YH as salted slow hashes (argon2id through libsodium).
// Books from older installations hold the scrambled form instead; it is
// still accepted, and the caller rewrites it as a hash after a good login.
namespace password {

// The argon2id string ("$argon2id$v=19$m=...") of `plain`; empty when the
// hash could not be computed (out of memory).
QString hash(const QString& plain);

// True when `stored` is a hash made by hash(), not the scrambled form.
bool isHash(const QString& stored);

enum class Match { No, Yes, YesButRehash };

// Compares a typed password with a stored one: a hash is verified, the
// scrambled form compared. YesButRehash: it matched but should be stored
// again through hash() (scrambled, or hashed with weaker settings).
Match verify(const QString& stored, const QString& plain);

} // namespace password
} // namespace qxd
