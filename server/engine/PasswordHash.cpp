#include "server/engine/PasswordHash.h"

#include "common/core/Password.h"

#include <QSemaphore>

#include <sodium.h>

namespace qxd::password {

namespace {
// Interactive limits: about 0.1 s and 64 MiB per hash on an office PC.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Each hash takes 64 MiB: at most two at once, whatever number of
// connections try to log in together.
QSemaphore& hashSlots()
{
    static QSemaphore available(2);
    return available;
}

// Holds one of the slots while a hash is computed.
struct HashSlot {
    HashSlot() { hashSlots().acquire(); }
    ~HashSlot() { hashSlots().release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hash(const QString& plain)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const HashSlot slot;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

Match verify(const QString& stored, const QString& plain)
{
    if (!isHash(stored))
        return !stored.isEmpty() && stored == encodePassword(plain) ? Match::YesButRehash : Match::No;
    if (!sodiumReady())
        return Match::No;
    const QByteArray text = stored.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    {
        const HashSlot slot;
        if (crypto_pwhash_str_verify(text.constData(), utf8.constData(), quint64(utf8.size())) != 0)
            return Match::No;
    }
    return crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit) == 0 ? Match::Yes
                                                                                       : Match::YesButRehash;
}

} // namespace qxd::password
