#pragma once
#include "server/backup/BackupProgress.h"

namespace qxd {

// Progress of a backup tool on the console: each step once on stderr (with
// how far the work has come), and Ctrl+C or SIGTERM cancels the work cleanly,
// so that no partial file stays behind.
BackupProgress consoleProgress(const char* program);

} // namespace qxd
