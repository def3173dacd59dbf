#include "common/core/SingleInstance.h"

#include "common/core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace qxd {

SingleInstance::SingleInstance(const QString& mutexName)
    : SingleInstance(mutexName, programFolder())
{
}

SingleInstance::SingleInstance(const QString& mutexName, const QString& folder)
{
    QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lockFolder.isEmpty() || !QDir().mkpath(lockFolder))
        lockFolder = QDir::tempPath();
    // Spelled as programFolder() spells it.
    QString installationFolder = QDir(folder).absolutePath();
    if (!installationFolder.endsWith(u'/'))
        installationFolder += u'/';
    // One lock per program folder: two installations on one computer each run
    // their own copy, two copies on one installation cannot.
    const QByteArray installation
        = QCryptographicHash::hash(installationFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    m_path = QDir(lockFolder)
                 .filePath(mutexName + u'-' + QString::fromLatin1(installation) + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
}

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

} // namespace qxd
