#pragma once
#include <QString>

#include <functional>

namespace qxd {

// Reports how far a long backup, check or restore has come (0 to 1) and what
// it is doing; returning false cancels the work, which then leaves nothing behind.
using BackupProgress = std::function<bool(double fraction, const QString& step)>;

// The message of work that was cancelled through its BackupProgress.
inline QString backupCancelledText()
{
    return QStringLiteral("已取消");
}

} // namespace qxd
