/*
 * Builds the progress callback of the console backup tools. It prints each new step once to stderr
 * with its percentage, and returns false after SIGINT or SIGTERM to cancel the work.
 */
#include "tools/backup/ConsoleProgress.h"

#include <QTextStream>

#include <csignal>

namespace qxd {

namespace {
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}
} // namespace

BackupProgress consoleProgress(const char* program)
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    return [program, lastStep = QString()](double fraction, const QString& step) mutable {
        if (step != lastStep) {
            lastStep = step;
            QTextStream(stderr) << program << ": " << qRound(fraction * 100) << "% " << step << Qt::endl;
        }
        return stopRequested == 0;
    };
}

} // namespace qxd
