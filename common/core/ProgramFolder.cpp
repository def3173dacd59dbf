#include "common/core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Paths from the installed bin folder to the delivered files and the plug-ins,
// set by the build from GNUInstallDirs; relative, so an unpacked tree works too.
#if !defined(QXD_BIN_TO_DATA) || !defined(QXD_BIN_TO_PLUGINS)
#error "the build defines QXD_BIN_TO_DATA and QXD_BIN_TO_PLUGINS"
#endif

namespace qxd {

namespace {
// Kept on the application object, so that a plug-in library, which carries its
// own copy of this code, sees the host program's choice.
constexpr const char* kInstalledFoldersProperty = "qxdInstalledFolders";

InstalledFolders installedKind()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? InstalledFolders(app->property(kInstalledFoldersProperty).toInt())
               : InstalledFolders::Beside;
}

QString withSlash(const QString& folder)
{
    QString path = QDir(folder).absolutePath();
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString userFolder(QStandardPaths::StandardLocation location, const char* name)
{
    return withSlash(QStandardPaths::writableLocation(location) + u'/' + QLatin1String(name));
}

// The standard folder of `kind` for an installed program, empty for Beside.
QString installedFolder(InstalledFolders kind, bool settings)
{
    switch (kind) {
    case InstalledFolders::Beside:
        return {};
    case InstalledFolders::ServerState: {
        // systemd's StateDirectory= names the folder it made for the service.
        const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
        return withSlash(state.isEmpty() ? QStringLiteral("/var/lib/qxd") : state);
    }
    case InstalledFolders::UserData:
        return settings ? userFolder(QStandardPaths::GenericConfigLocation, "qxd")
                        : userFolder(QStandardPaths::GenericDataLocation, "qxd");
    case InstalledFolders::MfgData:
        return userFolder(QStandardPaths::GenericDataLocation, "qxd-mfg");
    }
    return {};
}

QString folderFor(InstalledFolders kind, const QString& executableFolder, bool settings)
{
    const QString home = qEnvironmentVariable("QXD_HOME");
    if (!home.isEmpty())
        return withSlash(home);
    if (kind != InstalledFolders::Beside && !deliveredFolderFor(executableFolder).isEmpty())
        return installedFolder(kind, settings);
    return withSlash(executableFolder);
}
} // namespace

void setInstalledFolders(InstalledFolders kind)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kInstalledFoldersProperty, int(kind));
}

QString programFolderFor(InstalledFolders kind, const QString& executableFolder)
{
    return folderFor(kind, executableFolder, false);
}

QString settingsFolderFor(InstalledFolders kind, const QString& executableFolder)
{
    return folderFor(kind, executableFolder, true);
}

QString programFolder()
{
    return programFolderFor(installedKind(), QCoreApplication::applicationDirPath());
}

QString settingsFolder()
{
    return settingsFolderFor(installedKind(), QCoreApplication::applicationDirPath());
}

QString deliveredFolderFor(const QString& executableFolder)
{
    const QString folder = QDir(executableFolder).filePath(QStringLiteral(QXD_BIN_TO_DATA));
    // A build tree has no share/qxd beside its programs.
    if (executableFolder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return withSlash(QDir::cleanPath(folder));
}

QString deliveredFolder()
{
    return deliveredFolderFor(QCoreApplication::applicationDirPath());
}

QString pluginFolder()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (deliveredFolderFor(executableFolder).isEmpty())
        return {};
    return withSlash(QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(QXD_BIN_TO_PLUGINS))));
}

QString accountSetFileName(const QString& number)
{
    return QStringLiteral("qxd_jxc") + number + QStringLiteral(".db");
}

QString logFileName()
{
    return QStringLiteral("LogFile.db");
}

QString normalizedAccountSetNumber(const QString& number)
{
    const QString t = number.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return {};
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return {};
    return QString::number(t.toInt());
}

} // namespace qxd
