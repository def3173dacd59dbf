/*
 * Passes each SqlSession request to one RemoteConnection; selecting an account set is the server
 * method SetZT with the number as its only argument. Only logIn writes m_error, so errorString()
 * reports the connection's error until a login is refused, and that login message from then on.
 */
#include "tools/sql/RemoteSession.h"

#include "common/data/ServerLogin.h"

bool RemoteSession::connectTo(const QString& host, quint16 port)
{
    return m_connection.connectToServer(host, port);
}

bool RemoteSession::selectAccountSet(const QString& number)
{
    return m_connection.call(QStringLiteral("SetZT"), { number });
}

bool RemoteSession::logIn(const QString& number, const QString& user, const QString& password)
{
    const qxd::LoginAnswer answer = qxd::logIn(m_connection, number, user, password);
    switch (answer.status) {
    case qxd::LoginAnswer::Status::LoggedIn:
        return true;
    case qxd::LoginAnswer::Status::WrongPassword:
        m_error = QStringLiteral("用户名或密码有误");
        return false;
    case qxd::LoginAnswer::Status::NoAccountSet:
    case qxd::LoginAnswer::Status::Unreadable:
    case qxd::LoginAnswer::Status::Failed:
        // When the server sent no message, the account set number is named instead.
        m_error = answer.message.isEmpty() ? QStringLiteral("无法登录帐套 %1").arg(number) : answer.message;
        return false;
    }
    // Reached only for a status value outside the listed enumerators.
    return false;
}

bool RemoteSession::open(const QString& provider, const QString& sql, qxd::RowSet& rows)
{
    return m_connection.open(provider, sql, rows);
}

bool RemoteSession::exec(const QString& provider, const QString& sql, qint64& affected)
{
    return m_connection.exec(provider, sql, &affected);
}

bool RemoteSession::call(const QString& method, const QStringList& args, QCborValue& result)
{
    // Every argument is sent as a CBOR string, so numbers given on the command line reach the
    // server as text.
    QCborArray cborArgs;
    for (const QString& a : args)
        cborArgs.append(a);
    return m_connection.call(method, cborArgs, &result);
}
