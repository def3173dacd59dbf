#pragma once
#include "server/engine/JetSql.h"

#include <QString>
#include <QStringView>

// The SQL that clients send (the dialect the SQLite engine accepts) rewritten
// for PostgreSQL with the same meaning. The tables are those of PgSchema.h:
// text columns are citext under the "C" collation (ASCII letters compare
// without case, as NOCASE does), dates are text in their stored form, yes/no
// columns hold 0 or 1. The rewriting works on jet::tokenize's tokens, so a
// value inside quotes is never rewritten.
namespace qxd::pg {

// The PostgreSQL text, or an empty text with *error set (the same messages as
// jet::translate and the type guards give on SQLite).
QString translate(QStringView jetSql, QString* error);

// The rewriting of translate() on tokens whose TOP has been handled: used for
// the statements inside triggers and views of the schema too.
QString rewriteTokens(QList<jet::Token> tokens, QString* error);

} // namespace qxd::pg
