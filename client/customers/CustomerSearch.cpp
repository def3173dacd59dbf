#include "client/customers/CustomerSearch.h"

#include "common/core/SqlQuote.h"

#include <QRegularExpression>

namespace qxd {

namespace {

// "column like '%text%'" with the pattern characters of the text escaped
// (and then "escape '\'": without it the scan is a little faster).
QString containsTerm(const QString& column, const QString& text)
{
    QString pattern = text;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    QString term = column + QStringLiteral(" like ") + sqlQuote(u'%' + pattern + u'%');
    if (pattern != text)
        term += QStringLiteral(" escape '\\'");
    return term;
}

QStringList containsTerms(const QStringList& columns, const QString& text)
{
    QStringList terms;
    for (const QString& column : columns)
        terms << containsTerm(column, text);
    return terms;
}

QString anyOf(const QStringList& terms)
{
    return u'(' + terms.join(QStringLiteral(" or ")) + u')';
}

// The term on the pinyin key: lower case, and its pinyin words have no
// blanks, so "Bei Jing" finds "beijing".
QString pinyinTerm(const QString& text)
{
    QString key = text.toLower();
    key.remove(u' ');
    return containsTerm(QStringLiteral("N_PY_KEY"), key);
}

} // namespace

QString containsCondition(const QStringList& columns, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || columns.isEmpty())
        return {};
    return anyOf(containsTerms(columns, text));
}

QString customerSearchCondition(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QStringList terms = containsTerms({ QStringLiteral("N_KH_ID"), QStringLiteral("N_KH_S_NAME"),
                                          QStringLiteral("N_KH_NAME"), QStringLiteral("N_LIANXIREN") },
        text);
    terms << pinyinTerm(text);
    return anyOf(terms);
}

namespace {
// Three characters or more, none of them a pattern character: texts the
// trigram index finds.
bool indexServes(const QString& text)
{
    static const QRegularExpression patternCharacter(QStringLiteral("[%_\\\\]"));
    return text.toUcs4().size() >= 3 && !text.contains(patternCharacter);
}
} // namespace

QString customerSearchIndexProbe(const QString& typed)
{
    const QString text = typed.trimmed();
    if (!indexServes(text))
        return {};
    return QStringLiteral("select count(*) as N from (select top %1 rowid from T_KH_INFO_FTS where %2)")
        .arg(QString::number(kSearchIndexProbeLimit), containsTerm(QStringLiteral("N_SEARCH"), text));
}

QString customerRegisterSearchCondition(const QString& typed, SearchPath path)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // N_SEARCH holds the pinyin key too. The key's own pattern (lower case,
    // no blanks) is the typed text itself unless the text has a blank or a
    // capital that LIKE does not fold (it folds ASCII only); then the key
    // gets a term of its own.
    QString folded = text.toLower();
    bool samePattern = !text.contains(u' ') && folded.size() == text.size();
    for (qsizetype i = 0; samePattern && i < text.size(); ++i)
        samePattern = text[i] == folded[i] || text[i].unicode() < 128;
    const QString joined = containsTerm(QStringLiteral("N_SEARCH"), text);
    if (!samePattern)
        return anyOf({ joined, pinyinTerm(text) });
    // The trigram index finds the candidates, the LIKE on the row keeps
    // exactly the matches it always had.
    if (path == SearchPath::Index && indexServes(text))
        return QStringLiteral("(T_KH_INFO.rowid in (select rowid from T_KH_INFO_FTS where %1) and %1)")
            .arg(joined);
    return joined;
}

} // namespace qxd
