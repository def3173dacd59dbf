#pragma once
#include <QLockFile>
#include <QString>

#include <memory>

namespace qxd {

// One running copy per program folder (QXD_HOME): a lock file named after the
// program's mutex and the folder, in the user's runtime folder. A copy that crashed leaves a stale lock,
// which the next start takes over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& mutexName);
    // The lock of the copy that runs on another program folder (a restore holds
    // the server's lock of the folder it replaces).
    SingleInstance(const QString& mutexName, const QString& folder);
    // False when another copy holds the lock.
    bool acquire();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The server's mutex: one server per program folder, and no restore under a running one.
inline QString serverMutexName()
{
    return QStringLiteral("QXD_ZIDE_Ser");
}

} // namespace qxd
