// qxd-backup DIR OUT: a consistent backup of the installation in DIR, also
// while its server runs. qxd-backup --verify FILE: checks a backup.
#include "tools/backup/ConsoleProgress.h"

#include "common/core/CommandLine.h"
#include "server/backup/BackupCheck.h"
#include "server/backup/BackupRetention.h"
#include "server/backup/InstallationBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char* kUsage = "usage: qxd-backup DIR OUT\n"
                     "       qxd-backup --verify FILE\n"
                     "Writes a backup of the program folder DIR (its databases, the document store\n"
                     "QXDFile/ and ServerIP.ini) to the zip file OUT, also while the server runs;\n"
                     "OUT may be a folder, then the file is named qxd-backup-DATE-TIME.zip.\n"
                     "Databases on PostgreSQL ([database] backend=postgresql in ServerIP.ini) are\n"
                     "written with pg_dump (package postgresql-client).\n"
                     "--verify checks the manifest, every file's SHA-256 sum and every database's\n"
                     "integrity (pg_restore reads each dump); the exit code is 0 only when all pass.\n"
                     "  --verify FILE  check the backup FILE\n"
                     "  --help         show this text\n"
                     "  --version      show the version\n"
                     "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";

// Runs the backup check with console progress, so Ctrl+C stops it. Every problem found goes to
// stderr, and the exit code is 1 unless the check passed; on a pass, a count of files and
// databases goes to stdout.
int verify(const QString& file)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const qxd::BackupCheck check = qxd::checkBackup(file, qxd::consoleProgress("qxd-backup"));
    for (const QString& problem : check.problems)
        err << "qxd-backup: " << file << ": " << problem << "\n";
    if (!check.passed())
        return 1;
    out << file << ": 备份完整（" << check.files << " 个文件，" << check.databases
        << " 个数据库通过完整性检查）\n";
    return 0;
}

// When OUT is a folder, the backup file gets a name from the current date and time inside it. An
// existing file is refused with exit code 1 before writeBackup is called.
int backup(const QString& folder, QString out)
{
    QTextStream err(stderr);
    if (QFileInfo(out).isDir())
        out = QDir(out).filePath(qxd::datedBackupFileName(QDateTime::currentDateTime()));
    if (QFileInfo::exists(out)) {
        err << "qxd-backup: " << out << " 已经存在，没有改动；请换一个文件名\n";
        return 1;
    }
    QString error;
    qxd::BackupSummary summary;
    // writeBackup fills summary with the counts of databases and documents, printed on success. On
    // failure its error text goes to stderr with exit code 1.
    if (!qxd::writeBackup(folder, out, qxd::consoleProgress("qxd-backup"), &error, &summary)) {
        err << "qxd-backup: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "备份已写入 " << out << "（" << summary.databases << " 个数据库，"
                        << summary.documents << " 个文档）\n";
    return 0;
}

} // namespace

// Help and version are answered first. Then exactly two arguments must be either --verify and a
// file, or two non-option paths; anything else, such as a lone DIR or --verify without FILE, is a
// usage error.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const auto answered = qxd::answerHelpOrVersion(args, "qxd-backup", kUsage))
        return *answered;
    if (args.size() == 2 && args[0] == QLatin1String("--verify"))
        return verify(args[1]);
    if (args.size() == 2 && !args[0].startsWith(u'-') && !args[1].startsWith(u'-'))
        return backup(args[0], args[1]);
    return qxd::usageError("qxd-backup", {}, kUsage);
}
