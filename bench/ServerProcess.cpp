/*
 * Prepares an installation for a child server process and runs it. The constructor picks the
 * folder (temporary or kept), may point the databases at PostgreSQL, and creates the installation
 * with an admin user. It then reserves two free loopback ports and writes them into ServerIP.ini.
 * Errors are kept in m_error rather than thrown; each failing step returns early, so isValid() is
 * false and start() should not be called. start() launches the server on that folder and polls
 * until it accepts connections, and the destructor stops it.
 */
#include "bench/ServerProcess.h"

#include "common/net/RemoteConnection.h"
#include "common/net/ServerIni.h"
#include "server/engine/DataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

ServerProcess::ServerProcess(const QString& keptFolder, const QString& postgres, const QString& prefix)
{
    if (!keptFolder.isEmpty()) {
        const QDir kept(keptFolder);
        // mkpath creates the folder if needed; a folder that already holds files is refused, so a
        // new installation is never mixed into an old one.
        if (!QDir().mkpath(keptFolder) || !kept.isEmpty()) {
            m_error = QStringLiteral("%1 is not a new or empty folder").arg(keptFolder);
            return;
        }
        m_kept = kept.absolutePath();
        // With a kept folder the temporary directory is not used, so it is removed at once.
        m_dir.remove();
    }
    qxd::InstallationOptions options;
    options.accountSetName = QStringLiteral("基准测试");
    options.userName = QStringLiteral("admin");
    options.password = QStringLiteral("530726");
    if (m_kept.isEmpty() && !m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    // The PostgreSQL backend settings are written before the installation is created.
    if (!postgres.isEmpty() && !qxd::writePostgresBackend(folder(), postgres, prefix, &m_error))
        return;
    if (!qxd::createInstallation(folder(), options, &m_error))
        return;
    // Ports that are free now (the server's, and its notifications' so that
    // two servers can run side by side); the server takes them a moment later.
    QTcpServer probe, notifyProbe;
    // Port 0 lets the system choose a free port; a second listener gets a different one.
    if (!probe.listen(QHostAddress::LocalHost, 0) || !notifyProbe.listen(QHostAddress::LocalHost, 0)) {
        m_error = probe.errorString() + notifyProbe.errorString();
        return;
    }
    m_port = probe.serverPort();
    const quint16 notifyPort = notifyProbe.serverPort();
    // Both probes close so the server can bind those ports when it starts.
    probe.close();
    notifyProbe.close();
    qxd::ServerIni ini(folder() + QStringLiteral("ServerIP.ini"));
    ini.setValue(QStringLiteral("server"), QStringLiteral("port"), QString::number(m_port));
    ini.setValue(QStringLiteral("server"), QStringLiteral("notifyport"), QString::number(notifyPort));
    if (!ini.sync())
        m_error = QStringLiteral("cannot write %1ServerIP.ini").arg(folder());
}

ServerProcess::~ServerProcess()
{
    // Asks the server to end and waits up to 10 s, then kills it and waits up to 5 s more.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ServerProcess::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QXD_HOME points the server at this installation's folder.
    env.insert(QStringLiteral("QXD_HOME"), folder());
    m_process.setProcessEnvironment(env);
    // The server's standard error goes to server.log; start() quotes that file when the server
    // does not come up.
    m_process.setStandardErrorFile(folder() + QStringLiteral("server.log"));
    // A benchmark that ends through exit() or a signal runs no destructor: the
    // server then ends with it instead of holding its port and memory.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(QXD_SERVER_EXE), {});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // On a busy machine a server may take well over ten seconds to listen.
    QElapsedTimer waited;
    waited.start();
    // Polls for up to 60 s, each attempt with a 1 s connect timeout and 100 ms between tries. It
    // stops early once the process has exited, since waiting longer cannot help.
    while (waited.elapsed() < 60000) {
        qxd::RemoteConnection probe;
        if (probe.connectToServer(QStringLiteral("127.0.0.1"), m_port, 1000))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    QFile log(folder() + QStringLiteral("server.log"));
    const QString said
        = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
    m_error = QStringLiteral("the server did not start on port %1 (%2)").arg(m_port).arg(said);
    return false;
}
