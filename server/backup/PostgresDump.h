#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace qxd {

// PostgreSQL's own programs on whole databases: pg_dump writes a database in
// its custom format (one consistent snapshot, compressed), pg_restore reads
// such a dump back. They run as child processes that get the connection
// settings through libpq's environment, so a password is never on a command
// line nor in a message. `keepGoing` is asked about every 100 ms; false ends
// the program and the call fails with backupCancelledText().

// The message when the programs are not installed; empty when they are.
QString postgresProgramsMissing();

bool dumpDatabase(
    const QString& location, const QString& file, const std::function<bool()>& keepGoing, QString* error);
// Restores a dump into the (new, empty) database of `location`; stops at the first error.
bool restoreDump(
    const QString& file, const QString& location, const std::function<bool()>& keepGoing, QString* error);
// What keeps pg_restore from reading a dump whole (its table of contents and
// every data block); empty when it reads.
QStringList dumpProblems(const QString& file, const std::function<bool()>& keepGoing = {});

} // namespace qxd
