#pragma once
#include <QString>

namespace qxd {

// Where a program keeps its files when QXD_HOME does not name a folder and the
// program runs installed (from <prefix>/bin beside <prefix>/share/qxd), not
// from a build tree. In a build tree every program uses its executable's folder.
enum class InstalledFolders {
    Beside, // the executable's folder: tools that are given their folders
    ServerState, // /var/lib/qxd, or $STATE_DIRECTORY when systemd sets it
    UserData, // the client: $XDG_DATA_HOME/qxd, ServerIP.ini in $XDG_CONFIG_HOME/qxd
    MfgData, // the manufacturing host: $XDG_DATA_HOME/qxd-mfg
};
// Chosen by a program's main() once its application object exists; Beside
// until then. Plug-in libraries loaded by the program follow the choice.
void setInstalledFolders(InstalledFolders kind);

// The program folder: the folder named by the environment variable QXD_HOME when
// set, otherwise the installed folder of the kind chosen above, otherwise the
// executable's folder. It holds ServerIP.ini and, on the server, data/ and
// QXDFile/; on the client print/ and report/. Always ends in '/'.
QString programFolder();
// The folder of ServerIP.ini: the program folder, except for an installed
// client, whose settings live in the XDG config folder. Ends in '/'.
QString settingsFolder();
// The same choices for a program whose executable is in `executableFolder`.
QString programFolderFor(InstalledFolders kind, const QString& executableFolder);
QString settingsFolderFor(InstalledFolders kind, const QString& executableFolder);

// The delivered read-only files of an installed program (<prefix>/share/qxd/:
// report/, help/, schema/), ending in '/'; empty when run from a build tree.
QString deliveredFolder();
QString deliveredFolderFor(const QString& executableFolder);
// The plug-in libraries of an installed program (<libdir>/qxd/), ending in
// '/'; empty when run from a build tree.
QString pluginFolder();

// File names of the databases inside programFolder() + "data/".
QString accountSetFileName(const QString& number); // "qxd_jxc" + N + ".db"
QString logFileName(); // "LogFile.db"

// Checks an account-set number text: decimal digits, 0 to 9999, no sign.
// Returns the number written without leading zeros, or an empty text when invalid.
QString normalizedAccountSetNumber(const QString& number);

} // namespace qxd
