#pragma once
#include <QProcess>
#include <QTemporaryDir>

// A QXD_ZIDE_Ser process on a fresh installation in a temporary folder, on a
// free loopback port, so that the figures of this process are the client's own.
class ServerProcess {
public:
    // Creates the installation (the server is not started yet): in a temporary
    // folder removed at the end, or in `keptFolder` (new or empty), left there
    // so that a server and a client can be started on it afterwards.
    // With `postgres` (libpq's settings of a server), the installation's
    // databases are on that PostgreSQL server, named after `prefix`.
    explicit ServerProcess(const QString& keptFolder = {}, const QString& postgres = {},
        const QString& prefix = QStringLiteral("qxd"));
    ~ServerProcess();

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString folder() const { return (m_kept.isEmpty() ? m_dir.path() : m_kept) + u'/'; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }

    // Starts the server and waits until it accepts connections.
    bool start();

private:
    QTemporaryDir m_dir;
    QString m_kept;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
