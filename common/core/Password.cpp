#include "common/core/Password.h"

#include <QList>

namespace qxd {

namespace {
constexpr char32_t kShift = 5;
constexpr char32_t kLastCodePoint = 0x10FFFF;
} // namespace

QString encodePassword(const QString& plain)
{
    QString scrambled;
    scrambled.reserve(plain.size());
    for (char32_t c : plain.toUcs4()) {
        char32_t s = c + kShift;
        // Stay a valid character: step over the surrogate range and wrap at the end.
        if (s >= 0xD800 && s <= 0xDFFF)
            s += 0x800;
        if (s > kLastCodePoint)
            s -= kLastCodePoint + 1;
        scrambled += QString::fromUcs4(&s, 1);
    }
    return scrambled;
}

} // namespace qxd
