#pragma once
#include <QString>
#include <QStringList>

namespace qxd {

// "REGSERVER" / "UNREGSERVER" (with "/" or "-", any letter case): instead of
// registering an automation class, write or remove the systemd units that
// start the server when a client connects: a socket unit on the client port
// and the service unit it starts. An optional second argument names the unit
// folder; otherwise the system's (as root) or the user's systemd folder.
class ServerRegistration {
public:
    enum class Action { None, Register, Unregister };
    static Action actionOf(const QStringList& arguments); // arguments without the program

    static constexpr const char* kServiceFile = "qxd-zide-ser.service";
    static constexpr const char* kSocketFile = "qxd-zide-ser.socket";

    // The units start `executable` on `programFolder`, listening on `port`.
    ServerRegistration(
        const QString& unitFolder, const QString& executable, const QString& programFolder, quint16 port);
    static QString defaultUnitFolder();

    // Both files or neither: a failure removes what was written. `report` says
    // what was done and how to enable the socket.
    bool registerUnits(QString* report);
    // Missing files are not an error.
    bool unregisterUnits(QString* report);

    QString serviceText() const;
    QString socketText() const;

private:
    QString unitPath(const char* fileName) const;

    QString m_unitFolder;
    QString m_executable;
    QString m_programFolder;
    quint16 m_port;
};

// Runs the switch for the server program: prints the report, returns the exit code.
int runRegistration(ServerRegistration::Action action, const QStringList& arguments);

} // namespace qxd
