#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster for tests and benchmarks: initdb into a temporary
// folder, a server on a free loopback port with its socket in that folder and
// otherwise the default settings (fsync on). Run as root, initdb and the
// server run as the `postgres` user, who then owns the folder. The destructor
// stops the server and removes the folder; so do exit() (die()) and SIGINT,
// SIGTERM or SIGHUP while it runs.
class PgCluster {
public:
    // The folder of initdb and pg_ctl: PATH, else the newest
    // /usr/lib/postgresql/*/bin (Debian); empty when PostgreSQL is not installed.
    static QString findBinDir();

    explicit PgCluster(const QString& binDir); // creates the cluster; not started yet
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("postgres"); }
    QString folder() const { return m_dir.path(); }

    // Starts the server and waits until it accepts connections.
    // `serverOptions`: settings for the server's command line ("-c fsync=off").
    bool start(const QString& serverOptions = {});
    // Stops the server (if it runs) and removes the folder.
    void stop();

private:
    QString dataFolder() const { return m_dir.path() + QStringLiteral("/data"); }
    bool run(const QString& tool, const QStringList& arguments);

    QString m_binDir;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_started = false;
    QString m_error;
};
