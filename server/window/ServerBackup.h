#pragma once
#include <QString>

class QWidget;

namespace qxd {

// "备份数据" of the server window: asks where to save, writes the backup of
// the installation on a worker thread behind a progress dialog that can cancel
// (a cancelled backup leaves no file), then says how it went. The server keeps
// serving meanwhile. Returns the file written, or an empty text.
QString backupFromWindow(QWidget* parent, const QString& programFolder);

} // namespace qxd
