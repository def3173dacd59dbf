#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace qxd {

SingleInstance::SingleInstance(const QString& mutexName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    m_path = QDir(folder).filePath(mutexName + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
}

bool SingleInstance::acquire()
{
    return m_lock->tryLock(0);
}

} // namespace qxd
