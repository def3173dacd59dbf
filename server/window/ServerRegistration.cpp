/*
 * Handles the REGSERVER and UNREGSERVER switches by writing or deleting two systemd units. One is
 * a socket unit on the server's client port; the other is a service unit that starts this
 * executable with QXD_HOME set to the program folder. actionOf picks the action from the first
 * argument. runRegistration builds a ServerRegistration from the unit folder, the executable path
 * and the port read from the ini file, runs the action and prints its report. Root writes system
 * units, any other user writes user units, and the printed systemctl commands follow the same
 * choice.
 */
#include "server/window/ServerRegistration.h"

#include "common/core/ProgramFolder.h"
#include "server/core/ServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace qxd {

namespace {
bool isSystemInstance()
{
    // An effective user id of 0 means root; this picks both the system unit folder and plain
    // systemctl instead of systemctl --user.
    return ::geteuid() == 0;
}

// A value in a unit file: quoted, with systemd's specifiers and escapes kept literal.
QString unitQuoted(QString text)
{
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    // Percent signs are doubled so systemd does not read them as specifiers. Example: a"b%c
    // becomes "a\"b%%c".
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'%', QStringLiteral("%%"));
    return u'"' + text + u'"';
}

bool writeFile(const QString& path, const QString& text, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    return false;
}
} // namespace

ServerRegistration::Action ServerRegistration::actionOf(const QStringList& arguments)
{
    // One character cannot hold both a prefix and a word, and front() below needs a non-empty
    // string.
    if (arguments.isEmpty() || arguments.first().size() < 2)
        return Action::None;
    const QString first = arguments.first();
    if (first.front() != u'/' && first.front() != u'-')
        return Action::None;
    // Only one prefix character is dropped. For example, -regserver and /RegServer both give
    // Register, but --regserver leaves -regserver and gives None.
    const QString word = first.mid(1);
    if (word.compare(QLatin1String("REGSERVER"), Qt::CaseInsensitive) == 0)
        return Action::Register;
    if (word.compare(QLatin1String("UNREGSERVER"), Qt::CaseInsensitive) == 0)
        return Action::Unregister;
    return Action::None;
}

ServerRegistration::ServerRegistration(
    const QString& unitFolder, const QString& executable, const QString& programFolder, quint16 port)
    : m_unitFolder(unitFolder)
    , m_executable(executable)
    , m_programFolder(programFolder)
    , m_port(port)
{
}

QString ServerRegistration::defaultUnitFolder()
{
    if (isSystemInstance())
        return QStringLiteral("/etc/systemd/system");
    // For a non-root user the units go under the user's generic config folder, where systemd looks
    // for user units.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/systemd/user");
}

QString ServerRegistration::unitPath(const char* fileName) const
{
    return QDir(m_unitFolder).filePath(QString::fromLatin1(fileName));
}

QString ServerRegistration::serviceText() const
{
    // The service requires the socket unit and starts after it; the socket file name fills both %1
    // places. The executable and the environment assignment pass through unitQuoted, so spaces and
    // percent signs in paths survive. The offscreen platform lets the Qt program start without a
    // display.
    return QStringLiteral("[Unit]\n"
                          "Description=Varnok客户管理服务器 (QXD_ZIDE_Ser)\n"
                          "Requires=%1\n"
                          "After=network.target %1\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=%2\n"
                          "Environment=%3\n"
                          "Environment=QT_QPA_PLATFORM=offscreen\n"
                          "# SIGTERM tells the workstations and waits 60 s for them before the end.\n"
                          "TimeoutStopSec=90\n")
        .arg(QString::fromLatin1(kSocketFile), unitQuoted(m_executable),
            unitQuoted(QStringLiteral("QXD_HOME=") + m_programFolder));
}

QString ServerRegistration::socketText() const
{
    // Only the socket unit has an [Install] section, so enabling the socket is what makes a
    // connection start the server. A bare port number in ListenStream listens on all addresses.
    return QStringLiteral("[Unit]\n"
                          "Description=Varnok客户管理服务器的客户端口\n"
                          "\n"
                          "[Socket]\n"
                          "ListenStream=%1\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=sockets.target\n")
        .arg(m_port);
}

bool ServerRegistration::registerUnits(QString* report)
{
    // mkpath also succeeds when the folder already exists, so registering again overwrites both
    // files.
    if (!QDir().mkpath(m_unitFolder)) {
        *report = QStringLiteral("无法创建文件夹 %1").arg(m_unitFolder);
        return false;
    }
    const QString service = unitPath(kServiceFile), socket = unitPath(kSocketFile);
    if (!writeFile(service, serviceText(), report))
        return false;
    // Removing the service file keeps the both-or-neither rule; report already holds the socket's
    // write error.
    if (!writeFile(socket, socketText(), report)) {
        QFile::remove(service);
        return false;
    }
    // The leading space lets %4 become either nothing or " --user" right after systemctl in both
    // printed commands.
    const QString user = isSystemInstance() ? QString() : QStringLiteral(" --user");
    *report = QStringLiteral(
        "已写入 %1 和 %2（端口 %3）。启用：\n  systemctl%4 daemon-reload\n  systemctl%4 enable --now %5")
                  .arg(service, socket)
                  .arg(m_port)
                  .arg(user, QString::fromLatin1(kSocketFile));
    return true;
}

bool ServerRegistration::unregisterUnits(QString* report)
{
    QStringList removed;
    // The socket is removed before the service. The first failure returns at once, so earlier
    // removals stay done and the report names only the failing file.
    for (const char* name : { kSocketFile, kServiceFile }) {
        QFile file(unitPath(name));
        if (!file.exists())
            continue;
        if (!file.remove()) {
            *report = QStringLiteral("无法删除 %1：%2").arg(file.fileName(), file.errorString());
            return false;
        }
        removed.append(file.fileName());
    }
    *report = removed.isEmpty() ? QStringLiteral("%1 中没有服务器的 systemd 单元").arg(m_unitFolder)
                                : QStringLiteral("已删除 %1").arg(removed.join(QStringLiteral("、")));
    return true;
}

int runRegistration(ServerRegistration::Action action, const QStringList& arguments)
{
    const QString folder = programFolder();
    // The second argument, when given, is the unit folder; with only the switch, value() falls
    // back to the default folder.
    ServerRegistration registration(arguments.value(1, ServerRegistration::defaultUnitFolder()),
        QCoreApplication::applicationFilePath(), folder, serverPortFromIni(folder));
    QString report;
    const bool done = action == ServerRegistration::Action::Register ? registration.registerUnits(&report)
                                                                     : registration.unregisterUnits(&report);
    // Success prints to standard output and failure to standard error; the exit code follows with
    // 0 or 1.
    QTextStream(done ? stdout : stderr) << report << Qt::endl;
    return done ? 0 : 1;
}

} // namespace qxd
