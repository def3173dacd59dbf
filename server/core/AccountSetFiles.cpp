/*
 * Creates and deletes the database of an account set other than the base set 0. Each change runs
 * as a callback inside ServerState::changeUnusedDatabase() for the target path.
 * accountSetNumberForChange() first normalises the number and rejects empty numbers and the base
 * number. Creating copies the base database to the target, and it refuses a target that already
 * exists.
 */
#include "server/core/AccountSetFiles.h"

#include "server/core/ServerState.h"

#include "common/core/ProgramFolder.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"
#include "server/migrate/InstallationMigration.h"

namespace qxd {

QString accountSetNumberForChange(const QString& number, QString* error)
{
    // The base check below compares this normalised form, not the text the caller gave.
    const QString n = normalizedAccountSetNumber(number);
    if (n.isEmpty()) {
        *error = QStringLiteral("帐套号“%1”无效").arg(number);
        return {};
    }
    if (n == QLatin1String("0")) {
        *error = QStringLiteral("基础数据库（帐套号 0）不能创建或删除");
        return {};
    }
    return n;
}

bool createAccountSetFile(ServerState& state, const QString& number, QString* error)
{
    const QString n = accountSetNumberForChange(number, error);
    if (n.isEmpty())
        return false;
    const QString folder = state.programFolder();
    const QString target = accountSetPath(folder, n);
    // The callback reports a refusal by returning false with *message set; the outer *error
    // receives whatever changeUnusedDatabase() passes on.
    return state.changeUnusedDatabase(
        target,
        [&](QString* message) {
            // An existing set holds somebody's books: it is never replaced by an empty copy.
            if (JetDatabase::exists(target)) {
                *message = QStringLiteral("帐套 %1 的数据库文件已经存在，不能用空帐套覆盖").arg(n);
                return false;
            }
            // A PostgreSQL database in use (the base, by any workstation in the
            // administration) cannot be a template: its rows are copied instead.
            const QString base = accountSetPath(folder, QStringLiteral("0"));
            // The source is always the base set's path in the same program folder. PostgreSQL
            // targets have their rows copied by copyAccountDatabase(); any other target is copied
            // by JetDatabase::copyDatabase().
            return isPostgresLocation(target) ? copyAccountDatabase(base, target, message)
                                              : JetDatabase::copyDatabase(base, target, message);
        },
        error);
}

bool deleteAccountSetFile(ServerState& state, const QString& number, QString* error)
{
    const QString n = accountSetNumberForChange(number, error);
    if (n.isEmpty())
        return false;
    const QString target = accountSetPath(state.programFolder(), n);
    // Deletion goes through the same guard as creation, so a database held open is not dropped.
    return state.changeUnusedDatabase(
        target, [&](QString* message) { return JetDatabase::dropDatabase(target, message); }, error);
}

} // namespace qxd
