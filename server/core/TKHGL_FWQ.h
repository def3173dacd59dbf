#pragma once
#include "server/core/DocumentStore.h"
#include "server/core/FileStore.h"
#include "server/core/LoginRegistry.h"

#include "server/engine/JetDatabase.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

#include <functional>
#include <optional>

namespace qxd {

class ServerState;

// The server object of one client connection: its two database connections, the
// three providers that run the client's SQL, and the methods of IKHGL_FWQ. It
// answers one request message at a time; the connection that owns it carries
// the frames. Every failure becomes an error response with the message.
class TKHGL_FWQ {
public:
    explicit TKHGL_FWQ(ServerState* state);
    ~TKHGL_FWQ();
    TKHGL_FWQ(const TKHGL_FWQ&) = delete;
    TKHGL_FWQ& operator=(const TKHGL_FWQ&) = delete;

    // {id, op:"open"|"exec"|"call", ...} -> {id, ok, ...}; see Protocol.h.
    QCborMap handle(const QCborMap& request);
    // Drops unfinished document transfers, rolls back open transactions and
    // releases both databases.
    void closeConnections();
    // The address of the workstation, for counting its failed logins.
    void setPeerAddress(const QString& address) { m_peerAddress = address; }
    // The connection's socket: a statement still running when the workstation
    // has gone away is ended at once, so that it frees the write lock.
    void setSocketDescriptor(qintptr descriptor) { m_descriptor = descriptor; }
    // Sends a part of a large result ahead of its answer ({id, ok, more, part,
    // partRows}) and says whether the workstation asked meanwhile for no more
    // rows. Without it, every result goes whole in its answer.
    enum class PartDelivery { Sent, StopAsked, Failed };
    void setPartSender(std::function<PartDelivery(const QCborMap&)> sender)
    {
        m_partSender = std::move(sender);
    }
    // BeginTrans has been called on a provider and not yet ended.
    bool hasOpenTransaction() const;
    bool isLoggedIn() const { return m_session.has_value(); }

private:
    struct Method;
    static const QList<Method>& methods();

    // Statements and calls in order, up to the first failure that is not optional.
    QCborMap handleBatch(qint64 id, const QCborValue& steps);
    bool runOnProvider(const QString& provider, const QString& sql, bool wantRows, QByteArray* rows,
        qint64* affected, JetDatabase::ResultParts* parts); // rows: the wire form
    bool call(const QString& name, const QCborArray& args, QCborValue* result);

    // IKHGL_FWQ
    bool SetZT(const QString& ID);
    bool Sting(const QString& str);
    bool StingBaseZT(const QString& str);
    bool ConnectBaseZT();
    bool FreeBaseZT();
    bool CreateZT(const QString& ID);
    bool DelZT(const QString& ZTName);
    bool GetClient(const QString& Name, const QString& InOut);
    bool SendFile(const QString& PathName, QCborValue* result);
    bool SaveFileHw(const QByteArray& HwStream, const QString& EName);
    bool GetDir(QCborValue* result);
    bool NextBillNo(const QString& key, qint64 mode, const QString& yyyymmdd, QCborValue* result);

    // Login and the users, checked on the server; see UserAccounts.
    bool ListZT(QCborValue* result);
    bool Login(const QString& number, const QString& user, const QString& password, QCborValue* result);
    bool LoginTicket(const QString& ticket, QCborValue* result);
    bool AddUser(const QString& name, const QString& password, QCborValue* result);
    bool ChangePassword(
        const QString& name, const QString& oldPassword, const QString& newPassword, QCborValue* result);
    bool DeleteLog(const QString& from, const QString& to, QCborValue* result);
    // Takes `session` as this connection's login, on its account set.
    bool startSession(const LoginSession& session, QCborValue* result);

    // Documents of the store in chunks; see DocumentStore.
    bool documentResult(bool ok);

    bool openDatabase(JetDatabase& connection, const QString& number);
    void closeDatabase(JetDatabase& connection);
    bool transactionWord(JetDatabase& connection, const QString& word);
    bool failWith(const JetDatabase& connection);
    // Why a running statement must end now; empty while it may go on.
    QString interruptReason() const;

    ServerState* m_state;
    FileStore m_store;
    JetDatabase ADOConnectionComm; // DataSetProvider1: the account set chosen by SetZT
    JetDatabase ADOConnectionBase; // DataSetProviderBase: open from ConnectBaseZT to FreeBaseZT
    std::function<PartDelivery(const QCborMap&)> m_partSender;
    JetDatabase m_logConnection; // this workstation's reads and writes of the log
    // Flushes the log rows written meanwhile, unless a transaction of an account
    // set is still open (its end flushes them). False with m_error set.
    bool flushLogOutsideTransactions();
    DocumentStore m_documents; // on ADOConnectionComm
    QString m_error;
    std::optional<LoginSession> m_session;
    QString m_peerAddress;
    qintptr m_descriptor = -1;
};

} // namespace qxd
