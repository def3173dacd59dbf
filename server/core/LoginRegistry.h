#pragma once
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace qxd {

// Who a connection logged in as.
struct LoginSession {
    QString accountSet;
    QString userCode;
    QString userName;
};

// The server's memory of logins, shared by all connections: tickets that let
// a workstation's second connection (the reminder thread) join its login
// without the password, and failed attempts per address, so that guessing
// passwords is slow. Thread-safe.
class LoginRegistry {
public:
    // A new ticket for `owner`'s session; the owner's earlier ticket ends.
    QString issueTicket(const void* owner, const LoginSession& session);
    std::optional<LoginSession> redeem(const QString& ticket) const;
    // The owner's connection ended: its ticket ends with it.
    void forgetOwner(const void* owner);

    // False, with the seconds to wait, after kMaxFailures failed logins from
    // `address` within kFailureWindowSeconds.
    bool mayTry(const QString& address, int* waitSeconds);
    // A good login does not clear the count: the window alone does.
    void noteFailure(const QString& address);

    static constexpr int kMaxFailures = 10;
    static constexpr int kFailureWindowSeconds = 300;

private:
    struct Ticket {
        const void* owner;
        LoginSession session;
    };
    mutable QMutex m_mutex;
    QHash<QString, Ticket> m_tickets;
    QHash<QString, QList<qint64>> m_failures; // address -> times (ms) of recent failures
};

} // namespace qxd
