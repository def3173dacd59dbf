#pragma once
#include <QString>

// Where print templates live: the delivered defaults in report/ and the
// working copies the forms print with (and the editor saves) in print/, both
// in the client's program folder.
namespace qxd {

// True for a plain file name: the folders accept no path that leads elsewhere.
bool isTemplateFileName(const QString& name);

QString workingTemplatePath(const QString& name); // print/<name>
QString defaultTemplatePath(const QString& name); // report/<name>

// Makes sure print/<name> exists, copying report/<name> there when only the
// default exists. An existing working copy is left as it is. False, with the
// reason, when there is neither or the copy fails.
bool ensureWorkingCopy(const QString& name, QString& error);

// Reads a template file as UTF-8 text.
bool readTemplateFile(const QString& path, QString& text, QString& error);

// Writes print/<name> through a temporary file renamed over the old one, so
// a failed save leaves the previous template intact.
bool saveWorkingCopy(const QString& name, const QString& text, QString& error);

// An installed client's start: copies every delivered default template of
// `deliveredReports` into the program folder's report/ that is not there yet.
// Files already there are never replaced, so the user's folder survives an
// upgrade. False, with the reason, when one cannot be copied.
bool copyDeliveredTemplates(const QString& deliveredReports, QString& error);

} // namespace qxd
