#pragma once
#include <QString>

struct sqlite3;

// Jet's functions, the date collation and the type guards on one SQLite connection.
namespace qxd::jet {

// Registers now(), date(), time(), getdate(), jet_datediff(), jet_isnull(),
// year()/month()/day(), len(), left(), right(), mid(), ucase(), lcase(), nz(),
// jet_store(), qxd_pinyin_key() and the collation JETDATE. Returns false on failure.
bool registerFunctions(sqlite3* db);

// Jet's DateDiff on two date texts; *ok is false for an unknown unit or a text
// that is not a date.
qint64 dateDiff(const QString& unit, const QString& from, const QString& to, bool* ok);

// Creates, for every table, the triggers that make date, number and yes/no
// columns refuse values that are not of their type and store dates in one form.
bool installTypeGuards(sqlite3* db, QString* error);

} // namespace qxd::jet
