#pragma once
#include "common/core/DataConnection.h"

#include "server/engine/JetDatabase.h"

namespace qxd {

// A DataConnection on one database file opened in this process: every provider
// runs on it, and the few server methods a form needs are answered here
// ("Sting" transactions, "GetTime", "NextBillNo"). Used by a host program that
// keeps its own database instead of talking to the application server.
class EngineConnection final : public DataConnection {
    Q_OBJECT
public:
    explicit EngineConnection(QObject* parent = nullptr);

    bool openDatabase(const QString& path);
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }

    bool open(const QString& provider, const QString& sql, RowSet& rows) override;
    bool exec(const QString& provider, const QString& sql, qint64* affected = nullptr) override;
    bool call(const QString& method, const QCborArray& args = {}, QCborValue* result = nullptr) override;
    QString errorString() const override { return m_error; }

private:
    bool failWithDatabase();

    JetDatabase m_db;
    QString m_error;
};

} // namespace qxd
