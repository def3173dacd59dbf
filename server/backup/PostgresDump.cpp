/*
 * Runs the PostgreSQL client programs as child processes: pg_dump writes a custom-format dump, and
 * pg_restore loads one into a database or, with no database, reads a dump to its end as a check.
 * All three paths go through runProgram. It finds the program folder, sets up the connection from
 * the location, polls the process every 100 ms so keepGoing can cancel, and keeps only the tail of
 * stderr for the error message.
 */
#include "server/backup/PostgresDump.h"

#include "server/backup/BackupProgress.h"
#include "server/engine/PgEngine.h"

#include "common/core/PostgresPrograms.h"

#include <QProcess>

namespace qxd {

namespace {

// The folder lookup asks for both programs.
const QStringList kPrograms = { QStringLiteral("pg_dump"), QStringLiteral("pg_restore") };
// Only the last 4000 bytes of stderr are kept for the error message.
constexpr qsizetype kMessageLimit = 4000;

// Runs one of the programs to its end. With a location, the program reaches
// its database through the environment and the --dbname argument.
bool runProgram(const QString& program, QStringList arguments, const QString& location,
    const std::function<bool()>& keepGoing, QString* error)
{
    const QString folder = postgresProgramFolder(kPrograms);
    if (folder.isEmpty()) {
        *error = postgresProgramsMissing();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!location.isEmpty()) {
        QString connection;
        // clientSettings fills the environment and the connection string; --no-password makes the
        // program fail rather than wait for a password.
        if (!PgEngine::clientSettings(location, &environment, &connection, error))
            return false;
        arguments << QStringLiteral("--dbname=") + connection << QStringLiteral("--no-password");
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    // stdout is discarded, since the output goes to --file; only stderr is read.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(folder + u'/' + program, arguments);
    if (!process.waitForStarted(30000)) {
        *error = QStringLiteral("无法启动 %1：%2").arg(program, process.errorString());
        return false;
    }
    QByteArray messages;
    bool cancelled = false;
    while (!process.waitForFinished(100)) {
        // waitForFinished also returns false when the process is not running at all, so this check
        // ends the loop in that case.
        if (process.state() == QProcess::NotRunning)
            break;
        // Keeps the tail: 3000 stored bytes plus 2000 new leave the last 4000.
        messages = (messages + process.readAllStandardError()).right(kMessageLimit);
        if (keepGoing && !keepGoing()) {
            cancelled = true;
            // Kills the process and waits without a limit, so no child outlives the call.
            process.kill();
            process.waitForFinished(-1);
            break;
        }
    }
    // Reads what was written between the last poll and the exit.
    messages = (messages + process.readAllStandardError()).right(kMessageLimit);
    if (cancelled) {
        *error = backupCancelledText();
        return false;
    }
    // A crash or a non-zero exit fails; when stderr said nothing, Qt's process error text is used
    // instead.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromUtf8(messages).trimmed();
        *error = QStringLiteral("%1 失败（退出码 %2）：%3")
                     .arg(program)
                     .arg(process.exitCode())
                     .arg(said.isEmpty() ? process.errorString() : said);
        return false;
    }
    return true;
}

} // namespace

// An empty string means both programs were found.
QString postgresProgramsMissing()
{
    if (!postgresProgramFolder(kPrograms).isEmpty())
        return {};
    return QStringLiteral("没有找到 PostgreSQL 的 pg_dump 和 pg_restore（Debian 软件包 postgresql-client），"
                          "无法备份、检查或恢复 PostgreSQL 上的数据库；请先安装它们");
}

bool dumpDatabase(
    const QString& location, const QString& file, const std::function<bool()>& keepGoing, QString* error)
{
    // The custom format is the one pg_restore reads below.
    return runProgram(QStringLiteral("pg_dump"),
        { QStringLiteral("--format=custom"), QStringLiteral("--file=") + file }, location, keepGoing, error);
}

bool restoreDump(
    const QString& file, const QString& location, const std::function<bool()>& keepGoing, QString* error)
{
    // Owners and grants belong to the server the dump came from: the restored
    // objects belong to the user the installation connects as.
    return runProgram(QStringLiteral("pg_restore"),
        { QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
            file },
        location, keepGoing, error);
}

QStringList dumpProblems(const QString& file, const std::function<bool()>& keepGoing)
{
    // Without a database pg_restore writes the dump as a script: reading it to
    // the end reads every block of it.
    QString error;
    // A failure, a cancel included, comes back as a single problem.
    if (!runProgram(QStringLiteral("pg_restore"), { QStringLiteral("--file=/dev/null"), file }, {}, keepGoing,
            &error))
        return { error };
    return {};
}

} // namespace qxd
