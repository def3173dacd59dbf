#pragma once
// Memory figures of a process from /proc (Linux): its resident set now and
// at its peak, and a reset of the peak, so that one step's peak can be read.
#include <QFile>
#include <QString>

#include <malloc.h>

// Kilobytes of a line of /proc/<process>/status ("VmHWM:", "VmRSS:"); -1 when unreadable.
inline qint64 statusKb(const char* field, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts a new peak-RSS measurement ("5" resets VmHWM to the current RSS).
// Another process's peak needs the right to trace it (its owner or root).
inline bool resetPeakRss(const QString& process = QStringLiteral("self"))
{
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(process));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Hands freed heap back to the system, so that the next step's growth is
// measured from a resident set without the last step's free blocks in it.
inline void releaseFreedMemory()
{
    malloc_trim(0);
}
