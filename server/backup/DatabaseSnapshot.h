#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace qxd {

// Writes a consistent copy of a database that other connections keep using,
// with SQLite's online backup API on a read-only connection of its own, a few
// pages per step. onStep(pagesDone, pagesTotal) returning false cancels; the
// target is then removed. In WAL mode the copy reads one snapshot from start to
// end, which never blocks a writer; otherwise the steps pause so writers get in.
bool snapshotDatabase(const QString& source, const QString& target,
    const std::function<bool(int pagesDone, int pagesTotal)>& onStep, QString* error, int pagesPerStep = 256);

// The findings of PRAGMA integrity_check on a database file, read-only; empty
// when the file is sound.
QStringList databaseProblems(const QString& path);

} // namespace qxd
