#include "common/core/SingleInstance.h"

#include "common/core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace qxd {

SingleInstance::SingleInstance(const QString& mutexName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    // One lock per program folder: two installations on one computer each run
    // their own copy, two copies on one installation cannot.
    const QByteArray installation
        = QCryptographicHash::hash(programFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    m_path = QDir(folder).filePath(
        mutexName + u'-' + QString::fromLatin1(installation) + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
}

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

} // namespace qxd
