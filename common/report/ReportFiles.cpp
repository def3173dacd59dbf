/*
 * Resolves template names to paths under the program folder's print/ and report/ folders, copies a
 * default into a working copy when needed, and reads and writes template text. Each function that
 * can fail returns false and puts a message for the user into `error`. On success it leaves
 * `error` untouched. saveWorkingCopy and ensureWorkingCopy write only into print/, and
 * copyDeliveredTemplates fills only report/.
 */
#include "common/report/ReportFiles.h"

#include "common/core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace qxd {

bool isTemplateFileName(const QString& name)
{
    // Rejects empty names, "." and "..", and any name with either kind of separator, so the name
    // is always joined as a single path component; "a/../b" fails on its slash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\');
}

QString workingTemplatePath(const QString& name)
{
    // programFolder() is concatenated directly, with no separator added, as the message built from
    // "%1print" below also relies on.
    return programFolder() + QStringLiteral("print/") + name;
}

QString defaultTemplatePath(const QString& name)
{
    return programFolder() + QStringLiteral("report/") + name;
}

bool ensureWorkingCopy(const QString& name, QString& error)
{
    if (!isTemplateFileName(name)) {
        error = QStringLiteral("打印格式文件名无效：%1").arg(name);
        return false;
    }
    const QString working = workingTemplatePath(name);
    // An existing working copy is kept even when the default differs, so the user's edits are
    // never overwritten here.
    if (QFileInfo(working).isFile())
        return true;
    const QString delivered = defaultTemplatePath(name);
    if (!QFileInfo(delivered).isFile()) {
        error = QStringLiteral("找不到打印格式文件 print/%1，也没有默认格式 report/%1。").arg(name);
        return false;
    }
    // mkpath also succeeds when the folder already exists; QFile::copy would refuse to overwrite,
    // but the working file was just found missing.
    if (!QDir().mkpath(programFolder() + QStringLiteral("print")) || !QFile::copy(delivered, working)) {
        error = QStringLiteral("无法把默认格式 report/%1 复制到 print/%1。").arg(name);
        return false;
    }
    // The delivered copy may be read-only; the working copy is the user's to edit.
    QFile::setPermissions(working, QFile::permissions(working) | QFileDevice::WriteOwner);
    return true;
}

bool readTemplateFile(const QString& path, QString& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取打印格式文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // The text is assigned before the error check, so a caller must not use `text` when this
    // returns false.
    QStringDecoder decoder(QStringConverter::Utf8);
    text = decoder(file.readAll());
    if (decoder.hasError()) {
        error = QStringLiteral("打印格式文件 %1 不是 UTF-8 文本。").arg(path);
        return false;
    }
    // A file that starts like the older report format is refused by this marker even when it is
    // valid UTF-8.
    if (text.contains(QLatin1String("<TfrxReport"))) {
        error = QStringLiteral("打印格式文件 %1 是旧版格式，本系统无法使用；请用“恢复默认格式”恢复。")
                    .arg(path);
        return false;
    }
    return true;
}

bool saveWorkingCopy(const QString& name, const QString& text, QString& error)
{
    if (!isTemplateFileName(name)) {
        error = QStringLiteral("打印格式文件名无效：%1").arg(name);
        return false;
    }
    if (!QDir().mkpath(programFolder() + QStringLiteral("print"))) {
        error = QStringLiteral("无法创建文件夹 %1print。").arg(programFolder());
        return false;
    }
    QSaveFile file(workingTemplatePath(name));
    // commit() reports any error left over from writing, and errorString() gives the message for
    // whichever of the three steps failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        error = QStringLiteral("无法保存打印格式 print/%1：%2").arg(name, file.errorString());
        return false;
    }
    return true;
}

bool copyDeliveredTemplates(const QString& deliveredReports, QString& error)
{
    const QString target = programFolder() + QStringLiteral("report/");
    // Only plain files are listed, so subfolders are not copied. A missing delivered folder gives
    // an empty list and success.
    const QStringList names = QDir(deliveredReports).entryList(QDir::Files);
    // The target folder is created only when there is something to copy.
    if (!names.isEmpty() && !QDir().mkpath(target)) {
        error = QStringLiteral("无法创建文件夹 %1。").arg(target);
        return false;
    }
    for (const QString& name : names) {
        if (QFileInfo::exists(target + name))
            continue;
        // A failure stops the loop at this file, and the defaults copied before it stay in place.
        if (!QFile::copy(QDir(deliveredReports).filePath(name), target + name)) {
            error = QStringLiteral("无法把默认格式 %1 复制到 %2。").arg(name, target);
            return false;
        }
        QFile::setPermissions(target + name, QFile::permissions(target + name) | QFileDevice::WriteOwner);
    }
    return true;
}

} // namespace qxd
