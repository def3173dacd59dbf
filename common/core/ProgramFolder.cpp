#include "common/core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace qxd {

QString programFolder()
{
    QString folder = qEnvironmentVariable("QXD_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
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
