/*
 * Lists the account sets and checks, adds and changes the users of one account set. Each call
 * opens that set's database through AccountSetFile and keeps it open only for that call.
 * AccountSetFile registers the path with ServerState before opening it and releases it when the
 * object goes out of scope, so every early return still hands the file back. Passwords reach YH
 * only through password::hash and are checked only through password::verify. Users are found by
 * name with findUser, and the YHCODE from that row keys every later update.
 */
#include "server/core/UserAccounts.h"

#include "server/core/ServerState.h"

#include "common/core/ProgramFolder.h"
#include "common/core/SqlQuote.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/engine/PasswordHash.h"

#include <QCborMap>

namespace qxd::accounts {

namespace {

// An account set's file, held in the server's bookkeeping while it is open
// so that no one deletes or replaces it meanwhile.
class AccountSetFile {
public:
    AccountSetFile(ServerState& state, const QString& number)
        : m_state(state)
    {
        const QString n = normalizedAccountSetNumber(number);
        if (n.isEmpty()) {
            m_error = QStringLiteral("帐套号“%1”无效").arg(number);
            return;
        }
        m_path = accountSetPath(state.programFolder(), n);
        // The path is retained and flagged before the open is tried, so the destructor releases it
        // even when the open fails.
        m_state.retainDatabase(m_path);
        m_retained = true;
        if (!m_database.open(m_path))
            m_error = m_database.errorString();
    }
    ~AccountSetFile()
    {
        // The file is closed before it is released, so the bookkeeping never lets it go while this
        // connection still holds it.
        m_database.close();
        if (m_retained)
            m_state.releaseDatabase(m_path);
    }
    AccountSetFile(const AccountSetFile&) = delete;
    AccountSetFile& operator=(const AccountSetFile&) = delete;

    bool isOpen() const { return m_database.isOpen(); }
    // The message set here wins, for an invalid number or a failed open. Otherwise the database's
    // latest error is given, such as that of a failed query.
    QString errorString() const { return m_error.isEmpty() ? m_database.errorString() : m_error; }
    JetDatabase& database() { return m_database; }

private:
    ServerState& m_state;
    QString m_path;
    QString m_error;
    JetDatabase m_database;
    bool m_retained = false;
};

// The user row named `name`: code, name, stored password. False when there is none or the read failed.
bool findUser(JetDatabase& database, const QString& name, RowSet* rows)
{
    return database.query(
        QStringLiteral("select YHCODE, YHMC, YHMM from YH where YHMC = %1").arg(sqlQuote(name)), *rows);
}

bool storeHash(JetDatabase& database, const QString& code, const QString& plain, QString* error)
{
    // Hashing comes first, so an empty hash leaves the row untouched.
    const QString hashed = password::hash(plain);
    if (hashed.isEmpty()) {
        *error = QStringLiteral("服务器内存不足，无法计算密码的散列");
        return false;
    }
    if (database.execute(
            QStringLiteral("update YH set YHMM = %1 where YHCODE = %2").arg(sqlQuote(hashed), code)))
        return true;
    *error = database.errorString();
    return false;
}

} // namespace

bool listAccountSets(ServerState& state, QCborArray* sets, QString* error)
{
    // Account set 0 is the base database, which holds table ZT.
    AccountSetFile base(state, QStringLiteral("0"));
    RowSet rows;
    if (!base.isOpen()
        || !base.database().query(QStringLiteral("select ZTBH, ZTMC from ZT order by ZTBH"), rows)) {
        *error = base.errorString();
        return false;
    }
    for (const Row& row : rows.rows) {
        QCborMap set;
        set.insert(QStringLiteral("ztbh"), valueText(row.value(0)));
        set.insert(QStringLiteral("ztmc"), valueText(row.value(1)));
        sets->append(set);
    }
    return true;
}

LoginOutcome logIn(ServerState& state, const QString& number, const QString& user, const QString& password)
{
    // The outcome starts as WrongPassword, so an unknown user and a wrong password both return it,
    // with no message.
    LoginOutcome outcome;
    AccountSetFile set(state, number);
    if (!set.isOpen()) {
        outcome.status = LoginOutcome::Status::NoAccountSet;
        outcome.message = set.errorString();
        return outcome;
    }
    RowSet rows;
    if (!findUser(set.database(), user, &rows)) {
        outcome.status = LoginOutcome::Status::Unreadable;
        outcome.message = set.database().errorString();
        return outcome;
    }
    if (rows.rows.isEmpty())
        return outcome;
    const Row& row = rows.rows.first();
    // YesButRehash counts as a match too; only No refuses the login.
    const password::Match match = password::verify(valueText(row.value(2)), password);
    if (match == password::Match::No)
        return outcome;
    outcome.status = LoginOutcome::Status::LoggedIn;
    outcome.userCode = valueText(row.value(0));
    outcome.userName = valueText(row.value(1));
    if (match == password::Match::YesButRehash) {
        // Not fatal: the login stands, and the next one tries again.
        QString ignored;
        storeHash(set.database(), outcome.userCode, password, &ignored);
    }
    return outcome;
}

bool addUser(ServerState& state, const QString& number, const QString& name, const QString& password,
    qint64* code, QString* error)
{
    // These are checked before any file is opened. A name of only spaces counts as empty, while
    // the password is taken exactly as given.
    if (name.trimmed().isEmpty() || password.isEmpty()) {
        *error = QStringLiteral("用户名和密码不能为空");
        return false;
    }
    const QString hashed = password::hash(password);
    if (hashed.isEmpty()) {
        *error = QStringLiteral("服务器内存不足，无法计算密码的散列");
        return false;
    }
    AccountSetFile set(state, number);
    JetDatabase& database = set.database();
    RowSet rows;
    // The lookup, the choice of code and the insert run inside one transaction, which is rolled
    // back at any failing step.
    if (!set.isOpen() || !database.beginTrans() || !findUser(database, name, &rows)) {
        *error = set.errorString();
        database.rollbackTrans();
        return false;
    }
    if (!rows.rows.isEmpty()) {
        database.rollbackTrans();
        *error = QStringLiteral("用户名已被占用，请重新填入！");
        return false;
    }
    RowSet last;
    // The new code is one above the highest: a highest code of 7 gives 8, and no row gives 1. If
    // any step fails, stored stays false and the transaction is rolled back below.
    const bool stored = database.query(QStringLiteral("select max(YHCODE) from YH"), last)
        && (*code = (last.rows.isEmpty() ? 0 : last.rows.first().value(0).toLongLong()) + 1)
        && database.execute(QStringLiteral("insert into YH(YHCODE, YHMC, YHMM) values(%1, %2, %3)")
                                .arg(QString::number(*code), sqlQuote(name), sqlQuote(hashed)))
        && database.commitTrans();
    if (!stored) {
        *error = database.errorString();
        database.rollbackTrans();
    }
    return stored;
}

PasswordChange changePassword(ServerState& state, const QString& number, const QString& name,
    const QString& oldPassword, const QString& newPassword, QString* error)
{
    if (newPassword.isEmpty()) {
        *error = QStringLiteral("新密码不能为空");
        return PasswordChange::Failed;
    }
    AccountSetFile set(state, number);
    RowSet rows;
    if (!set.isOpen() || !findUser(set.database(), name, &rows)) {
        *error = set.errorString();
        return PasswordChange::Failed;
    }
    if (rows.rows.isEmpty())
        return PasswordChange::NoSuchUser;
    const Row& row = rows.rows.first();
    // The old password must match in either form that verify accepts. The update is then keyed by
    // the user's code from the row, not by the name.
    if (password::verify(valueText(row.value(2)), oldPassword) == password::Match::No)
        return PasswordChange::WrongPassword;
    return storeHash(set.database(), valueText(row.value(0)), newPassword, error) ? PasswordChange::Changed
                                                                                  : PasswordChange::Failed;
}

} // namespace qxd::accounts
