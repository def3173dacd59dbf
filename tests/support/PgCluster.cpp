/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor makes a temporary folder, runs
 * initdb with trust authentication, picks a free local port and appends port and socket settings
 * to postgresql.conf, stopping at the first failure with m_error set. start runs pg_ctl start and
 * records the postmaster's process id in globals, which an exit hook and a signal handler read to
 * shut the server down and delete the folder. stop uses pg_ctl's fast mode, falls back to SIGQUIT
 * and removes the folder. As root, each tool runs through runuser as user().
 */
#include "tests/support/PgCluster.h"

#include "common/core/PostgresPrograms.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The cluster that runs now, for the clean-up at exit() and on a signal. A
// signal handler may only make async-signal-safe calls, so it gets the folder
// and the server's process id as plain values.
PgCluster* g_running = nullptr;
// A fixed buffer, so the handler needs no allocation; the constructor refuses paths that do not
// fit.
char g_folder[4096] = {};
// 0 means no known server process, and the handler then skips the kill.
pid_t g_postmaster = 0;

void stopAtExit()
{
    // On a normal exit the full stop runs: pg_ctl, then folder removal.
    if (g_running)
        g_running->stop();
}

extern "C" void stopOnSignal(int signal)
{
    if (g_postmaster > 0 && ::kill(g_postmaster, SIGQUIT) == 0) { // immediate shutdown
        // Probes with signal 0 until the process is gone: at most 100 tries of 50 ms, about 5
        // seconds.
        for (int i = 0; i < 100 && ::kill(g_postmaster, 0) == 0; ++i) {
            const timespec pause { 0, 50'000'000 };
            nanosleep(&pause, nullptr);
        }
    }
    if (g_folder[0]) {
        const pid_t child = fork();
        if (child == 0) {
            // rm runs in a child; if exec fails, the child ends with 127 and the handler carries
            // on.
            execl("/bin/rm", "rm", "-rf", g_folder, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    // Restores the default action and raises the signal again, so the process still ends the way
    // that signal normally ends it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installCleanUp()
{
    // Installs once per process, however many clusters start.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(stopAtExit);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal(signal, stopOnSignal);
}

bool isRoot()
{
    return geteuid() == 0;
}

} // namespace

QString PgCluster::findBinDir()
{
    // The folder must hold both initdb and pg_ctl.
    return qxd::postgresProgramFolder({ QStringLiteral("initdb"), QStringLiteral("pg_ctl") });
}

PgCluster::PgCluster(const QString& binDir)
    : m_binDir(binDir)
    , m_dir(QDir::tempPath() + QStringLiteral("/qxd-pg-XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    // Rejecting a size of 4096 or more keeps room for the terminating zero, so start's qstrncpy
    // never cuts the path short.
    if (m_dir.path().toLocal8Bit().size() >= qsizetype(sizeof g_folder)) {
        m_error = QStringLiteral("the temporary folder's path is too long: %1").arg(m_dir.path());
        return;
    }
    if (isRoot()) {
        // PostgreSQL refuses to run as root; its own user runs it and owns the folder.
        const passwd* postgres = getpwnam("postgres");
        if (!postgres) {
            m_error = QStringLiteral("run as root, but there is no user postgres to run PostgreSQL as");
            return;
        }
        if (::chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give %1 to the user postgres: %2")
                          .arg(m_dir.path(), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
    }
    // UTF8 with the C.UTF-8 locale, no passwords, and user() as the superuser; run has already set
    // m_error on failure.
    if (!run(QStringLiteral("initdb"),
            { QStringLiteral("-D"), dataFolder(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth=trust"), QStringLiteral("-U"),
                user() }))
        return;

    // A port that is free now; the server takes it a moment later.
    QTcpServer probe;
    // Port 0 lets the system choose a free one.
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        m_error = probe.errorString();
        return;
    }
    m_port = probe.serverPort();
    probe.close();
    QFile config(dataFolder() + QStringLiteral("/postgresql.conf"));
    // Appended at the end, these settings override earlier ones in the file. The socket lives in
    // the temporary folder, and the server listens only on 127.0.0.1.
    const QString settings
        = QStringLiteral("\n# throwaway cluster\nport = %1\nlisten_addresses = '127.0.0.1'\n"
                         "unix_socket_directories = '%2'\n")
              .arg(m_port)
              .arg(m_dir.path());
    // A write of zero bytes counts as failure too.
    if (!config.open(QIODevice::Append) || config.write(settings.toUtf8()) <= 0)
        m_error = QStringLiteral("cannot write %1").arg(config.fileName());
}

PgCluster::~PgCluster()
{
    stop();
}

bool PgCluster::start(const QString& serverOptions)
{
    // The globals are set before pg_ctl runs, so a signal during start still removes the folder.
    installCleanUp();
    g_running = this;
    qstrncpy(g_folder, m_dir.path().toLocal8Bit().constData(), sizeof g_folder);
    m_started = true; // from here on, a failure stops whatever did start
    QStringList arguments { QStringLiteral("-D"), dataFolder(), QStringLiteral("-l"),
        m_dir.filePath(QStringLiteral("postgres.log")), QStringLiteral("-w"), QStringLiteral("-t"),
        QStringLiteral("60") };
    // serverOptions reach the server through pg_ctl's -o.
    if (!serverOptions.isEmpty())
        arguments << QStringLiteral("-o") << serverOptions;
    // -w waits up to 60 seconds for the server to accept connections; on failure the last 2000
    // characters of the server log join m_error.
    if (!run(QStringLiteral("pg_ctl"), arguments << QStringLiteral("start"))) {
        QFile log(m_dir.filePath(QStringLiteral("postgres.log")));
        if (log.open(QIODevice::ReadOnly))
            m_error += u'\n' + QString::fromUtf8(log.readAll().right(2000));
        return false;
    }
    QFile pidFile(dataFolder() + QStringLiteral("/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly))
        g_postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    return true;
}

void PgCluster::stop()
{
    // Clearing m_started first makes a second stop skip the shutdown. g_postmaster is cleared
    // before pg_ctl runs, so the signal handler no longer kills that process.
    if (m_started) {
        m_started = false;
        const pid_t postmaster = g_postmaster;
        g_postmaster = 0;
        if (!run(QStringLiteral("pg_ctl"),
                { QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"), QStringLiteral("fast"),
                    QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                    QStringLiteral("stop") })
            && postmaster > 0)
            ::kill(postmaster, SIGQUIT);
    }
    // The globals are released only if this cluster is the one registered.
    if (g_running == this) {
        g_running = nullptr;
        g_folder[0] = 0;
    }
    // The folder is removed even when the server never started.
    m_dir.remove();
}

bool PgCluster::run(const QString& tool, const QStringList& arguments)
{
    QString program = m_binDir + u'/' + tool;
    QStringList args = arguments;
    if (isRoot()) {
        args.prepend(program);
        // As root the call becomes "runuser -u <user()> -- <bin>/<tool> args...".
        args = QStringList { QStringLiteral("-u"), user(), QStringLiteral("--") } + args;
        program = QStringLiteral("runuser");
    }
    QProcess process;
    // Merged channels, so the error text holds both output streams.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path()); // one the postgres user may enter
    process.start(program, args);
    // Waits up to 10 seconds to start and 120 to finish; on timeout the process is killed and
    // given 5 seconds to end.
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        m_error = QStringLiteral("%1: %2").arg(tool, process.errorString());
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    // A crash or a non-zero exit code fails, reporting the code and the last 2000 characters of
    // output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed (exit code %2):\n%3")
                      .arg(tool)
                      .arg(process.exitCode())
                      .arg(QString::fromLocal8Bit(process.readAll()).trimmed().right(2000));
        return false;
    }
    return true;
}
