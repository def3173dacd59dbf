#pragma once
#include <QCborArray>
#include <QString>

namespace qxd {

class ServerState;

// The users of the account sets as the server alone sees them: login
// against the stored hash, adding users and changing passwords. Each call
// opens the account set's file on a connection of its own, so no
// workstation's statement or transaction is involved.
namespace accounts {

struct LoginOutcome {
    enum class Status { LoggedIn, WrongPassword, NoAccountSet, Unreadable };
    Status status = Status::WrongPassword;
    QString userCode;
    QString userName;
    QString message; // why, for NoAccountSet and Unreadable
};

// The account sets of table ZT in the base database: [{ztbh, ztmc}, ...].
bool listAccountSets(ServerState& state, QCborArray* sets, QString* error);

// Checks `user` and `password` in account set `number`. A password still in
// the scrambled form is rewritten as a hash once it has matched.
LoginOutcome logIn(ServerState& state, const QString& number, const QString& user, const QString& password);

// Adds user `name` with the next free code; false with the reason when the
// name is taken or the database refuses.
bool addUser(ServerState& state, const QString& number, const QString& name, const QString& password,
    qint64* code, QString* error);

enum class PasswordChange { Changed, NoSuchUser, WrongPassword, Failed };
PasswordChange changePassword(ServerState& state, const QString& number, const QString& name,
    const QString& oldPassword, const QString& newPassword, QString* error);

} // namespace accounts
} // namespace qxd
