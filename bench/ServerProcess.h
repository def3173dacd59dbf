#pragma once
#include <QProcess>
#include <QTemporaryDir>

// A QXD_ZIDE_Ser process on a fresh installation in a temporary folder, on a
// free loopback port, so that the figures of this process are the client's own.
class ServerProcess {
public:
    ServerProcess(); // creates the installation; the server is not started yet
    ~ServerProcess();

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString folder() const { return m_dir.path() + u'/'; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }

    // Starts the server and waits until it accepts connections.
    bool start();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
