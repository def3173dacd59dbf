#pragma once
#include <QSettings>
#include <QString>

namespace qxd {

// The settings file ServerIP.ini in the program folder (an installed client's
// XDG config folder). Section and key names are case-insensitive, as in a
// Windows INI file: a lookup finds any spelling, and a write first removes
// every spelling of the key, then writes it again.
class ServerIni {
public:
    explicit ServerIni(const QString& path = defaultPath());
    static QString defaultPath(); // settingsFolder() + "ServerIP.ini"

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void remove(const QString& section, const QString& key);
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the changes to the file; false when it cannot be written.
    bool sync();

    static constexpr quint16 kDefaultServerPort = 211;
    static constexpr quint16 kDefaultNotifyPort = 7476;

private:
    QStringList spellingsOf(const QString& section, const QString& key) const;

    mutable QSettings m_settings;
};

// A TCP port from [server] key, or the fallback when the key is missing or not a
// port; then *warning (when given) says which value was passed over.
quint16 portSetting(const ServerIni& ini, const QString& key, quint16 fallback, QString* warning = nullptr);
// The server's port: [server] port, 211 by default.
inline quint16 serverPort(const ServerIni& ini, QString* warning = nullptr)
{
    return portSetting(ini, QStringLiteral("port"), ServerIni::kDefaultServerPort, warning);
}
// The notification port: [server] notifyport, 7476 by default.
inline quint16 notifyPort(const ServerIni& ini, QString* warning = nullptr)
{
    return portSetting(ini, QStringLiteral("notifyport"), ServerIni::kDefaultNotifyPort, warning);
}

// Where the server runs: the address when one is set, else the computer name,
// else this computer itself (the first IPv4 address its own name resolves to).
QString serverHostFor(const QString& computer, const QString& ip, const QString& localComputer);

} // namespace qxd
