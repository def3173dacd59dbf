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

// The register's quick search: the code, names, contact, source, stage, state
// and level (all in N_SEARCH, kept by the database) or the pinyin of the
// names contain the typed text. Empty when nothing was typed.
QString customerRegisterSearchCondition(const QString& typed);

// The same for any columns, without the pinyin key: true when one of
// `columns` contains the typed text. Empty when nothing was typed.
QString containsCondition(const QStringList& columns, const QString& typed);

} // namespace qxd
