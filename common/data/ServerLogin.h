#pragma once
#include <QList>
#include <QString>

namespace qxd {

class DataConnection;

// The login as the server checks it: the account sets a connection may list
// before its login, and the login itself. The password travels to the
// server, which alone reads the stored hash.
struct AccountSetEntry {
    QString number; // ZTBH
    QString name; // ZTMC
};

// False with *error when the server cannot read its list.
bool listAccountSets(DataConnection& connection, QList<AccountSetEntry>* sets, QString* error);

struct LoginAnswer {
    enum class Status { LoggedIn, WrongPassword, NoAccountSet, Unreadable, Failed };
    Status status = Status::Failed;
    QString userCode; // YH.YHCODE
    QString userName; // YH.YHMC as stored
    QString ticket; // lets another connection of this workstation join the login
    QString message; // the server's words for Failed, NoAccountSet and Unreadable
};

// Logs `connection` in to account set `number`; on success the connection
// is on that account set. A failed login leaves an earlier one standing.
LoginAnswer logIn(
    DataConnection& connection, const QString& number, const QString& user, const QString& password);

// Joins the login that issued `ticket` (the same user on the same account set).
bool logInWithTicket(DataConnection& connection, const QString& ticket, QString* error);

} // namespace qxd
