#pragma once
#include "server/core/DocumentStore.h"
#include "server/core/FileStore.h"

#include "server/engine/JetDatabase.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>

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

private:
    struct Method;
    static const QList<Method>& methods();

    bool runOnProvider(
        const QString& provider, const QString& sql, bool wantRows, RowSet* rows, qint64* affected);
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

    // Documents of the store in chunks; see DocumentStore.
    bool documentResult(bool ok);

    bool openDatabase(JetDatabase& connection, const QString& number);
    void closeDatabase(JetDatabase& connection);
    bool transactionWord(JetDatabase& connection, const QString& word);
    bool failWith(const JetDatabase& connection);

    ServerState* m_state;
    FileStore m_store;
    JetDatabase ADOConnectionComm; // DataSetProvider1: the account set chosen by SetZT
    JetDatabase ADOConnectionBase; // DataSetProviderBase: open from ConnectBaseZT to FreeBaseZT
    JetDatabase m_logReader; // this workstation's reads of the log, so they never stall others' log writes
    DocumentStore m_documents; // on ADOConnectionComm
    QString m_error;
};

} // namespace qxd
