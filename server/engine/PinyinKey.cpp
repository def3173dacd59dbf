#include "server/engine/PinyinKey.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

namespace qxd::jet {

namespace {

// ICU transliterators are not thread-safe: one per thread, made on first use.
// Null when ICU's data cannot provide it; the key then holds the text only.
icu::Transliterator* transliterator()
{
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return instance.get();
}

QString transliterate(const QString& text)
{
    icu::Transliterator* latin = transliterator();
    if (!latin)
        return text.toLower();
    icu::UnicodeString buffer(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    latin->transliterate(buffer);
    return QString(reinterpret_cast<const QChar*>(buffer.getBuffer()), buffer.length());
}

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// Letters and digits of a transliterated text, lower case.
QString lettersAndDigits(const QString& text)
{
    QString kept;
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetterOrNumber(c))
            kept += QString::fromUcs4(&c, 1);
    return kept.toLower();
}

struct PinyinWords {
    QString initials;
    QString full;
};

// A run of Han characters is transliterated as a whole, so that ICU can read
// words it knows (重庆 "chong qing"); its syllables come back separated by blanks.
void addHanRun(const QString& run, PinyinWords& words)
{
    const QStringList syllables = transliterate(run).split(u' ', Qt::SkipEmptyParts);
    for (const QString& syllable : syllables) {
        const QString kept = lettersAndDigits(syllable);
        if (kept.isEmpty())
            continue;
        words.initials += kept.front();
        words.full += kept;
    }
}

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

void addOtherRun(const QString& run, PinyinWords& words)
{
    // Latin-ASCII folds accents and full-width letters ("Ｂ" -> "b"); ASCII
    // comes out of it as it went in.
    const QString kept = lettersAndDigits(isAscii(run) ? run : transliterate(run));
    words.initials += kept;
    words.full += kept;
}

PinyinWords pinyinWords(const QString& text)
{
    PinyinWords words;
    QString run;
    bool runIsHan = false;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        if (runIsHan)
            addHanRun(run, words);
        else
            addOtherRun(run, words);
        run.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        const bool han = isHan(c);
        if (han != runIsHan)
            flush();
        runIsHan = han;
        run += QString::fromUcs4(&c, 1);
    }
    flush();
    return words;
}

QString makePinyinKey(const QStringList& texts)
{
    QStringList parts;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        const PinyinWords words = pinyinWords(text);
        if (!words.initials.isEmpty())
            parts << words.initials << words.full;
        parts << text.toLower();
    }
    return parts.join(u' ');
}

} // namespace

QString pinyinKey(const QStringList& texts)
{
    // A row's key is asked for twice in a row (the insert's trigger and the
    // check of the update trigger that it sets off), and again when a row is
    // saved with its names unchanged: the last keys made on this thread are kept.
    constexpr int kKept = 256;
    constexpr qsizetype kLongestKept = 1024;
    thread_local QHash<QStringList, QString> recent;
    if (const auto found = recent.constFind(texts); found != recent.cend())
        return *found;
    const QString key = makePinyinKey(texts);
    qsizetype length = 0;
    for (const QString& text : texts)
        length += text.size();
    if (length <= kLongestKept) {
        if (recent.size() >= kKept)
            recent.clear();
        recent.insert(texts, key);
    }
    return key;
}

} // namespace qxd::jet
