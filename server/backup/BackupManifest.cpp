/*
 * Classifies backup entry names and writes and reads the sha256sum-style manifest.
 */
#include "server/backup/BackupManifest.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QRegularExpression>

namespace qxd {

bool backupEntry::isDatabase(const QString& name)
{
    // Only direct children count: "data/qxd_jxc0.db" is a database, while "data/old/x.db" is not.
    return name.startsWith(dataFolder) && name.endsWith(QLatin1String(".db"))
        && !name.mid(dataFolder.size()).contains(u'/');
}

bool backupEntry::isPostgresDump(const QString& name)
{
    static const QRegularExpression dump(QStringLiteral("^postgresql/(jxc[0-9]+|logfile)\\.dump$"));
    return dump.match(name).hasMatch();
}

QString backupEntry::postgresDump(const QString& ending)
{
    return postgresFolder + ending + QStringLiteral(".dump");
}

QString backupEntry::postgresDumpEnding(const QString& name)
{
    // "postgresql/jxc3.dump" gives "jxc3": the folder is cut off in front and chopped(5) removes
    // ".dump".
    return isPostgresDump(name) ? name.mid(postgresFolder.size()).chopped(5) : QString();
}

bool backupEntry::isAllowed(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    const QStringList parts = name.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    // Since empty parts were rejected, parts.size() > 1 means a document needs a non-empty path
    // below the folder, so "QXDFile/" alone is refused.
    return name == manifest || name == settings || isDatabase(name) || isPostgresDump(name)
        || (name.startsWith(documentFolder) && parts.size() > 1);
}

QByteArray formatManifest(const BackupSums& sums)
{
    QByteArray text;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        text += it.value() + "  " + it.key().toUtf8() + '\n';
    return text;
}

BackupSums parseManifest(const QByteArray& text, QStringList* problems)
{
    BackupSums sums;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        // The layout is fixed: 64 lowercase hex digits, two spaces at offsets 64 and 65, and the
        // name from offset 66. Uppercase sums are refused, and a CRLF line fails because its
        // trailing carriage return is a control character.
        const QByteArray sum = line.left(64);
        const QString name = QString::fromUtf8(line.mid(66));
        const bool hex = sum.size() == 64 && std::all_of(sum.begin(), sum.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
        if (!hex || line.mid(64, 2) != "  " || !backupEntry::isAllowed(name)
            || name == backupEntry::manifest) {
            *problems << QStringLiteral("清单第 %1 行无法识别").arg(i + 1);
            continue;
        }
        if (sums.contains(name))
            *problems << QStringLiteral("清单中 %1 出现了不止一次").arg(name);
        // For a duplicate name, the later line's sum replaces the earlier one.
        sums.insert(name, sum);
    }
    return sums;
}

QByteArray sha256Hex(QIODevice* device)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(device))
        return {};
    return hash.result().toHex();
}

} // namespace qxd
