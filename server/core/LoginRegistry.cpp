/*
 * Keeps login tickets and failed-login times behind one mutex. A ticket is issued to an owner
 * after its login, redeemed by another connection, and removed when its owner is forgotten.
 * noteFailure records failure times per address, and mayTry prunes the times older than the window
 * before it decides.
 */
#include "server/core/LoginRegistry.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace qxd {

QString LoginRegistry::issueTicket(const void* owner, const LoginSession& session)
{
    // 32 random bytes from the system generator, filled as 8 quint32 words, give a 64-character
    // hex ticket.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString ticket = QString::fromLatin1(bytes.toHex());
    QMutexLocker lock(&m_mutex);
    // An owner holds at most one ticket, because any earlier one is erased before the new one goes
    // in.
    for (auto it = m_tickets.begin(); it != m_tickets.end();)
        it = it->owner == owner ? m_tickets.erase(it) : std::next(it);
    m_tickets.insert(ticket, { owner, session });
    return ticket;
}

std::optional<LoginSession> LoginRegistry::redeem(const QString& ticket) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_tickets.constFind(ticket);
    if (it == m_tickets.constEnd())
        return std::nullopt;
    // Redeeming does not use the ticket up: it stays valid until its owner gets a new one or is
    // forgotten.
    return it->session;
}

void LoginRegistry::forgetOwner(const void* owner)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_tickets.begin(); it != m_tickets.end();)
        it = it->owner == owner ? m_tickets.erase(it) : std::next(it);
}

bool LoginRegistry::mayTry(const QString& address, int* waitSeconds)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker lock(&m_mutex);
    auto it = m_failures.find(address);
    if (it == m_failures.end())
        return true;
    QList<qint64>& times = *it;
    while (!times.isEmpty() && now - times.first() > kFailureWindowSeconds * 1000LL)
        times.removeFirst();
    if (times.isEmpty()) {
        m_failures.erase(it);
        return true;
    }
    if (times.size() < kMaxFailures)
        return true;
    *waitSeconds = int((times.first() + kFailureWindowSeconds * 1000LL - now) / 1000) + 1;
    return false;
}

void LoginRegistry::noteFailure(const QString& address)
{
    QMutexLocker lock(&m_mutex);
    QList<qint64>& times = m_failures[address];
    times.append(QDateTime::currentMSecsSinceEpoch());
    // Keeping only the last kMaxFailures times is enough, since mayTry looks only at whether that
    // count is reached and at the oldest kept time.
    while (times.size() > kMaxFailures)
        times.removeFirst();
}

} // namespace qxd
