/*
 * Finds a folder that holds every named PostgreSQL program. It looks first where the first program
 * resolves through PATH, then in the highest-numbered version folder under /usr/lib/postgresql.
 * The result is empty when none holds them all.
 */
#include "common/core/PostgresPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace qxd {

namespace {

bool holdsAll(const QString& folder, const QStringList& programs)
{
    return std::all_of(programs.begin(), programs.end(),
        [&](const QString& program) { return QFile::exists(folder + u'/' + program); });
}

} // namespace

QString postgresProgramFolder(const QStringList& programs)
{
    // An empty list returns empty here, because holdsAll would accept any folder for it.
    if (programs.isEmpty())
        return {};
    // A link in PATH (/usr/local/bin/initdb) leads to the folder that has the other programs.
    const QString first = QFileInfo(QStandardPaths::findExecutable(programs.first())).canonicalFilePath();
    // canonicalFilePath follows the link to the real program's folder; it is empty when the first
    // program is not found on PATH.
    if (!first.isEmpty() && holdsAll(QFileInfo(first).path(), programs))
        return QFileInfo(first).path();
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted by number, highest first, so '16' comes before '9'; names that are not numbers read
    // as 0 and come last.
    std::sort(
        found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (holdsAll(bin, programs))
            return bin;
    }
    return {};
}

} // namespace qxd
