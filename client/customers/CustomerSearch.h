#pragma once
// The search condition the customer picker and the registers share: what a
// user types finds customers by code, names, contact person or the pinyin of
// the names (N_PY_KEY, kept by the database).
#include <QString>
#include <QStringList>

namespace qxd {

// "(N_KH_ID like '%t%' escape '\' or ... or N_PY_KEY like '%t%' escape '\')"
// for the typed text t (trimmed); empty when nothing was typed. The text is
// matched literally: quotes, '%' and '_' change neither the statement nor
// the pattern.
QString customerSearchCondition(const QString& typed);

// How the register's quick search reaches the matching customers: through
// the trigram index over N_SEARCH (fast when few customers hold the text), or
// by reading the customers in key order until enough match (fast when many do).
enum class SearchPath { Index, Scan };

// The register's quick search: the code, names, contact, source, stage, state
// and level (all in N_SEARCH, kept by the database) or the pinyin of the
// names contain the typed text. Empty when nothing was typed. The index is
// used only for texts it can serve (three characters or more, no pattern
// characters); the rows found are the same on either path.
QString customerRegisterSearchCondition(const QString& typed, SearchPath path = SearchPath::Index);

// Customers that the index finds for `typed`, counted up to this many, tell
// the two paths apart: fewer go through the index.
constexpr int kSearchIndexProbeLimit = 1000;
// The statement that counts them (one column, one row); empty when the index
// cannot serve the text.
QString customerSearchIndexProbe(const QString& typed);

// The same for any columns, without the pinyin key: true when one of
// `columns` contains the typed text. Empty when nothing was typed.
QString containsCondition(const QStringList& columns, const QString& typed);

} // namespace qxd
