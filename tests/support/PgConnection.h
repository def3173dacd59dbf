#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <libpq-fe.h>

#include <memory>

struct PgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// One libpq connection with the few calls tests and benchmarks make. Statements
// that carry values take them as parameters (text form; a null QByteArray is
// SQL null) or as literals made by literal().
class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Over TCP, as our clients reach our server.
    bool connect(const QString& host, quint16 port, const QString& user,
        const QString& database = QStringLiteral("postgres"));

    // The whole result of a statement, or null with errorString() set.
    PgResult exec(const QByteArray& sql);
    PgResult execParams(const QByteArray& sql, const QList<QByteArray>& params);
    // A statement whose result is not needed.
    bool command(const QByteArray& sql) { return exec(sql) != nullptr; }

    // `text` as an SQL literal, quoted by libpq (PQescapeLiteral).
    QByteArray literal(const QString& text);

    QString errorString() const { return m_error; }
    int backendPid() const { return m_conn ? PQbackendPID(m_conn) : 0; }

private:
    PgResult checked(PGresult* result);

    PGconn* m_conn = nullptr;
    QString m_error;
};
