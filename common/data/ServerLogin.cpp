/*
 * Wraps the server's login methods on a DataConnection: listing account sets, a login by password,
 * and joining an earlier login through its ticket. Each function goes through connection.call and,
 * when that call fails, reports the connection's errorString. logIn maps the server's status word
 * onto LoginAnswer::Status and copies the user's code, name and ticket only for "ok".
 */
#include "common/data/ServerLogin.h"

#include "common/core/DataConnection.h"

#include <QCborArray>
#include <QCborMap>

namespace qxd {

bool listAccountSets(DataConnection& connection, QList<AccountSetEntry>* sets, QString* error)
{
    QCborValue result;
    // A reply that is not an array is treated like a failed call, so *error then takes whatever
    // errorString the connection holds at that point.
    if (!connection.call(QStringLiteral("ListZT"), {}, &result) || !result.isArray()) {
        *error = connection.errorString();
        return false;
    }
    // Entries are appended, so anything already in *sets stays ahead of them; an entry without
    // "ztbh" or "ztmc" gives an empty string for that part.
    for (const QCborValue& entry : result.toArray())
        sets->append({ entry[QStringLiteral("ztbh")].toString(), entry[QStringLiteral("ztmc")].toString() });
    return true;
}

LoginAnswer logIn(
    DataConnection& connection, const QString& number, const QString& user, const QString& password)
{
    // The answer starts as Failed, which stays when the call fails or the status word is not
    // recognised.
    LoginAnswer answer;
    QCborValue result;
    if (!connection.call(QStringLiteral("Login"), { number, user, password }, &result)) {
        answer.message = connection.errorString();
        return answer;
    }
    const QString status = result[QStringLiteral("status")].toString();
    // The message is copied for every status, including "ok".
    answer.message = result[QStringLiteral("message")].toString();
    if (status == QLatin1String("ok")) {
        answer.status = LoginAnswer::Status::LoggedIn;
        answer.userCode = result[QStringLiteral("code")].toString();
        answer.userName = result[QStringLiteral("name")].toString();
        answer.ticket = result[QStringLiteral("ticket")].toString();
    } else if (status == QLatin1String("wrong")) {
        answer.status = LoginAnswer::Status::WrongPassword;
    } else if (status == QLatin1String("noset")) {
        answer.status = LoginAnswer::Status::NoAccountSet;
    } else if (status == QLatin1String("broken")) {
        answer.status = LoginAnswer::Status::Unreadable;
    } else {
        // An unrecognised status keeps Failed and replaces the server's message with a fixed text.
        answer.message = QStringLiteral("服务器的登录回答无法识别");
    }
    return answer;
}

bool logInWithTicket(DataConnection& connection, const QString& ticket, QString* error)
{
    // The reply itself is not read: a successful call is the whole answer.
    if (connection.call(QStringLiteral("LoginTicket"), { ticket }))
        return true;
    *error = connection.errorString();
    return false;
}

} // namespace qxd
