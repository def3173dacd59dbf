#pragma once
// How a host opens a form of a plug-in library: load the library by file name,
// find the export by name, call it, show the returned form modally and delete
// it. A missing library or export is told to the user, naming both.
//
//     PluginLibrary library(pluginCandidates("svcset"));
//     library.showForm<ServiceFormExport>(this, "Show_Product", [](auto show) {
//         return show(qApp, &frmDataModule, &LoginUserName, &LoginUserCode, &LocalComputerName);
//     });
#include <QLibrary>
#include <QStringList>

#include <functional>

class QApplication;
class QDialog;
class QWidget;

namespace qxd {

class TfrmDataModule;

// The exports: five pointer-sized arguments, the created form returned (not shown).
// The service-item plug-in: user name, user code and computer name as strings.
using ServiceFormExport
    = QDialog* (*)(QApplication*, TfrmDataModule**, const QString*, const QString*, const QString*);
// The manufacturing plug-in: user name and employee code as zero-terminated
// UTF-8 texts, and a list of at least two items (item 1 goes into the log rows).
using MfgFormExport
    = QDialog* (*)(QApplication*, TfrmDataModule**, const char*, const char*, const QStringList*);

// Where a host looks for the plug-in library `name` ("svcset"), in this order:
// lib<name>.so beside the executable, in the program folder, in the installed
// plug-in folder, then the bare name for the library path.
QStringList pluginCandidates(const QString& name);

class PluginLibrary {
public:
    // The first of `candidates` that loads is used; later ones are tried only
    // when the earlier fail (a file beside the program, then a bare name for the
    // library path).
    explicit PluginLibrary(const QStringList& candidates);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool load();
    bool isLoaded() const { return m_library.isLoaded(); }
    // Releases the library; the next call loads it again.
    bool unload();
    // The file name of the library that loaded, else the first candidate.
    QString fileName() const;
    QString errorString() const { return m_error; }

    // The export `name`, or null with errorString() naming the file and the export.
    QFunctionPointer resolve(const char* name);

    // Loads when needed, resolves `exportName`, lets `call` invoke it, shows the
    // form modally and deletes it. A failure is shown to the user (naming the
    // file and the export) and returns false; the host carries on.
    template <class Export>
    bool showForm(QWidget* parent, const char* exportName, const std::function<QDialog*(Export)>& call)
    {
        return showResolved(
            parent, exportName, [&](QFunctionPointer f) { return call(reinterpret_cast<Export>(f)); });
    }

private:
    bool showResolved(
        QWidget* parent, const char* exportName, const std::function<QDialog*(QFunctionPointer)>& call);

    QStringList m_candidates;
    QLibrary m_library;
    QString m_error;
};

} // namespace qxd
