/*
 * Reads and writes ServerIP.ini through QSettings in INI format while treating section and key
 * names without regard to case. spellingsOf finds every stored key whose "section/key" path
 * matches the wanted one ignoring case, and value, contains, remove and setValue all go through
 * it. portSetting turns text into a checked port number with a fallback, and serverHostFor picks
 * the host to connect to from the configured address, the computer name or this machine.
 */
#include "common/net/ServerIni.h"

#include "common/core/ProgramFolder.h"

#include <QHostAddress>
#include <QHostInfo>

namespace qxd {

ServerIni::ServerIni(const QString& path)
    : m_settings(path, QSettings::IniFormat)
{
}

QString ServerIni::defaultPath()
{
    return settingsFolder() + QStringLiteral("ServerIP.ini");
}

// Scans every key on each call and returns all matching spellings, so ("server", "port") finds
// both "Server/Port" and "server/PORT" when the file holds both.
QStringList ServerIni::spellingsOf(const QString& section, const QString& key) const
{
    const QString wanted = section + u'/' + key;
    QStringList found;
    const QStringList keys = m_settings.allKeys();
    for (const QString& k : keys)
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            found.append(k);
    return found;
}

QString ServerIni::value(const QString& section, const QString& key, const QString& fallback) const
{
    const QStringList keys = spellingsOf(section, key);
    if (keys.isEmpty())
        return fallback;
    // An unquoted value with commas reads back as a list; the file meant one text.
    const QVariant v = m_settings.value(keys.first());
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
}

bool ServerIni::contains(const QString& section, const QString& key) const
{
    return !spellingsOf(section, key).isEmpty();
}

void ServerIni::remove(const QString& section, const QString& key)
{
    const QStringList keys = spellingsOf(section, key);
    for (const QString& k : keys)
        m_settings.remove(k);
}

void ServerIni::setValue(const QString& section, const QString& key, const QString& value)
{
    // Removing every spelling first leaves exactly one key afterwards, spelled as the caller gave
    // it.
    remove(section, key);
    m_settings.setValue(section + u'/' + key, value);
}

bool ServerIni::sync()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

quint16 portSetting(const ServerIni& ini, const QString& key, quint16 fallback, QString* warning)
{
    const QString section = QStringLiteral("server");
    bool ok = false;
    // A missing or empty value fails toUInt, and the range check rejects "0" or "70000", so each
    // of these ends in the fallback.
    const uint port = ini.value(section, key).trimmed().toUInt(&ok);
    if (ok && port > 0 && port <= 65535)
        return quint16(port);
    // The warning is set only when the key exists, so an absent key falls back silently.
    if (warning && ini.contains(section, key))
        *warning = QStringLiteral("ServerIP.ini 中 [server] %1=%2 不是有效的端口，改用 %3")
                       .arg(key, ini.value(section, key))
                       .arg(fallback);
    return fallback;
}

QString serverHostFor(const QString& computer, const QString& ip, const QString& localComputer)
{
    if (!ip.trimmed().isEmpty())
        return ip.trimmed();
    if (!computer.trimmed().isEmpty())
        return computer.trimmed();
    // QHostInfo::fromName blocks while the name resolves; IPv6 addresses are skipped.
    const QList<QHostAddress> addresses = QHostInfo::fromName(localComputer).addresses();
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QHostAddress(QHostAddress::LocalHost).toString();
}

} // namespace qxd
