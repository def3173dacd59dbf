/*
 * Wraps one libpq connection. connect() opens it from keyword/value arrays, and exec() and
 * execParams() send statements. checked() turns each raw result into either an owned PgResult or
 * null, with m_error taken from the result or from the connection. literal() quotes text through
 * the same connection, and the destructor closes it with PQfinish.
 */
#include "tests/support/PgConnection.h"

#include <vector>

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool PgConnection::connect(const QString& host, quint16 port, const QString& user, const QString& database)
{
    const QByteArray hostText = host.toUtf8(), portText = QByteArray::number(port), userText = user.toUtf8(),
                     databaseText = database.toUtf8();
    // Both arrays end in nullptr, which tells PQconnectdbParams where the list stops. The final 0
    // keeps the dbname value from being read as a whole connection string. The values point into
    // the byte arrays above, so those arrays must outlive the call.
    const char* const keywords[] = { "host", "port", "user", "dbname", "client_encoding", nullptr };
    const char* const values[] = { hostText.constData(), portText.constData(), userText.constData(),
        databaseText.constData(), "UTF8", nullptr };
    m_conn = PQconnectdbParams(keywords, values, 0);
    // The status, not the pointer, tells whether the connection succeeded. A failed connection
    // object stays in m_conn, where the destructor finishes it.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return false;
    }
    return true;
}

PgResult PgConnection::exec(const QByteArray& sql)
{
    return checked(PQexec(m_conn, sql.constData()));
}

PgResult PgConnection::execParams(const QByteArray& sql, const QList<QByteArray>& params)
{
    std::vector<const char*> values;
    values.reserve(size_t(params.size()));
    // A null QByteArray becomes a null pointer, which libpq sends as SQL null. An empty but
    // non-null array is sent as the empty string. Passing null types and formats makes every
    // parameter text and leaves the server to infer its type.
    for (const QByteArray& param : params)
        values.push_back(param.isNull() ? nullptr : param.constData());
    return checked(PQexecParams(
        m_conn, sql.constData(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

QByteArray PgConnection::literal(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    char* quoted = PQescapeLiteral(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted) {
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return {};
    }
    QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

PgResult PgConnection::checked(PGresult* raw)
{
    PgResult result(raw);
    // A null result counts as a fatal error, and its message then comes from the connection. Any
    // other status besides COMMAND_OK and TUPLES_OK also takes the error path, and the PgResult
    // frees the result when it goes out of scope.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    m_error
        = QString::fromUtf8(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_conn)).trimmed();
    return nullptr;
}
