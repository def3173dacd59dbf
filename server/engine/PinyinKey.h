#pragma once
#include <QString>
#include <QStringList>

// The search key of Chinese names: what a user may type to find a name whose
// characters are hard to type. Used by the SQL function qxd_pinyin_key().
namespace qxd::jet {

// For each non-empty text, three words separated by blanks: the pinyin
// initials, the full pinyin without blanks, and the text itself, all lower
// case. Other letters and digits pass through lower-cased; blanks and
// punctuation are left out of the pinyin words. "北京科技" gives
// "bjkj beijingkeji 北京科技"; "ABC科技" gives "abckj abckeji abc科技".
// Thread-safe: each thread keeps its own transliterator.
QString pinyinKey(const QStringList& texts);

} // namespace qxd::jet
