/*
 * Loads a plug-in library from an ordered list of paths and shows a form that one of its exports
 * creates. pluginCandidates builds the list; load tries each entry in turn and keeps the first
 * that loads. resolve loads on demand before it looks up an export, and showResolved turns a
 * failed lookup into a warning, then runs the returned dialog modally and deletes it. m_error
 * holds the latest failure text written by load and resolve, and showResolved shows it.
 */
#include "common/kit/PluginLibrary.h"

#include "common/core/ProgramFolder.h"
#include "common/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>

#include <QDialog>
#include <QFileInfo>
#include <QPointer>

namespace qxd {

QStringList pluginCandidates(const QString& name)
{
    // For the name "svcset" this gives "libsvcset.so", which the first three candidates look for.
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
    QStringList candidates = {
        QDir(QCoreApplication::applicationDirPath()).filePath(file),
        QDir(programFolder()).filePath(file),
    };
    // The installed folder is added only when one is known. The bare name comes last, so the
    // system's library search is the final fallback.
    if (const QString installed = pluginFolder(); !installed.isEmpty())
        candidates.append(installed + file);
    candidates.append(name);
    return candidates;
}

PluginLibrary::PluginLibrary(const QStringList& candidates)
    : m_candidates(candidates)
{
}

// Destruction does not unload the library, so resolved function pointers stay valid.
PluginLibrary::~PluginLibrary() = default; // QLibrary keeps the library loaded; unload() releases it

bool PluginLibrary::load()
{
    // A loaded library is kept, so repeated resolve calls do not search the candidates again.
    if (m_library.isLoaded())
        return true;
    QStringList reasons;
    for (const QString& candidate : m_candidates) {
        m_library.setFileName(candidate);
        if (m_library.load())
            return true;
        reasons << m_library.errorString();
    }
    // After every candidate has failed, the file name is reset to the first candidate so
    // fileName() and the message name it. Only the first candidate's reason is reported. With an
    // empty candidate list both values are empty strings.
    m_library.setFileName(m_candidates.value(0));
    m_error = QStringLiteral("无法加载插件库 %1：%2").arg(fileName(), reasons.value(0));
    return false;
}

bool PluginLibrary::unload()
{
    // A library that is not loaded counts as released.
    return !m_library.isLoaded() || m_library.unload();
}

QString PluginLibrary::fileName() const
{
    return m_library.fileName().isEmpty() ? m_candidates.value(0) : m_library.fileName();
}

QFunctionPointer PluginLibrary::resolve(const char* name)
{
    if (!load())
        return nullptr;
    const QFunctionPointer function = m_library.resolve(name);
    if (!function)
        m_error = QStringLiteral("插件库 %1 中没有导出函数 %2").arg(fileName(), QLatin1String(name));
    return function;
}

bool PluginLibrary::showResolved(
    QWidget* parent, const char* exportName, const std::function<QDialog*(QFunctionPointer)>& call)
{
    const QFunctionPointer function = resolve(exportName);
    if (!function) {
        Dialogs::warning(parent, m_error, QStringLiteral("提示"));
        return false;
    }
    // QPointer becomes null if the form deletes itself while it runs. It is also null when the
    // export returned no form.
    QPointer<QDialog> form = call(function);
    if (!form)
        return false; // the plug-in has told the user why it could not open its form
    // Passing the form's own window flags keeps it a top-level dialog over the host instead of
    // turning it into an embedded child widget.
    if (parent)
        form->setParent(parent, form->windowFlags());
    form->exec();
    delete form; // a form that freed itself on closing is already gone
    return true;
}

} // namespace qxd
