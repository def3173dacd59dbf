#pragma once
#include <QString>
#include <QStringList>

namespace qxd {

// The folder that holds all of PostgreSQL's `programs` (initdb and pg_ctl,
// pg_dump and pg_restore): the one a program of PATH leads to, else the newest
// /usr/lib/postgresql/*/bin, where Debian keeps each major version's programs
// (its wrappers in /usr/bin are no such folder). Empty when none holds them all.
QString postgresProgramFolder(const QStringList& programs);

} // namespace qxd
