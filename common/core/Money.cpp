/*
 * Converts money between typed or stored values and whole cents, and writes cents as plain,
 * fixed-decimal and Chinese capital text. parseCents reads text exactly. centsOf tries it first
 * for string values and falls back to rounding a double only when it fails. Both refuse amounts at
 * or past kMaxCents. text trims the output of fixedText. sqlCentsSum applies the same whole-cent
 * rounding on the server.
 */
#include "Money.h"

#include <QRegularExpression>
#include <cmath>

namespace qxd::money {

namespace {
constexpr qint64 kMaxCents = 1'000'000'000'000'000LL; // 10^13 yuan
}

std::optional<qint64> parseCents(const QString& text)
{
    // An optional sign, optional whole digits, then an optional point with up to two decimals;
    // '1.234' and '1,5' do not match.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    QString fraction = match.captured(3);
    // Refuses a lone sign or point such as '-' or '.', which the pattern lets through.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // At most thirteen whole digits keeps the multiplication by 100 within qint64 before the
    // kMaxCents check.
    if (whole.size() > 13)
        return std::nullopt;
    // Pads the decimals on the right: '.5' gives fraction '50', so '12.5' becomes 1250 cents.
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    const qint64 cents = whole.toLongLong() * 100 + fraction.toLongLong();
    if (cents >= kMaxCents)
        return std::nullopt;
    return match.captured(1) == QLatin1String("-") ? -cents : cents;
}

qint64 centsOf(const QVariant& value)
{
    if (value.isNull())
        return 0;
    // Text that parseCents refuses, such as '1.234', falls through to the double path and is
    // rounded.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        if (const auto exact = parseCents(text))
            return *exact;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) * 100.0 >= double(kMaxCents))
        return 0;
    // llround rounds halves away from zero: -0.125 yuan gives -12.5 and then -13 cents.
    return std::llround(number * 100.0);
}

QString text(qint64 cents)
{
    QString result = fixedText(cents);
    // 1250 gives '12.50' and then '12.5'; 10000 gives '100'; 1205 stays '12.05'.
    if (result.endsWith(QLatin1String(".00")))
        result.chop(3);
    else if (result.endsWith(QLatin1Char('0')))
        result.chop(1);
    return result;
}

QString fixedText(qint64 cents)
{
    // The sign is written apart from the digits, so -5 cents prints '-0.05'.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString capitalText(qint64 cents)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString smallUnits[]
        = { QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟") };
    static const QString bigUnits[]
        = { QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿") };
    const bool negative = cents < 0;
    qint64 magnitude = negative ? -cents : cents;
    qint64 yuan = magnitude / 100;
    const int jiao = int(magnitude % 100 / 10);
    const int fen = int(magnitude % 10);

    // Yuan in groups of four digits, with one 零 for each run of zeros
    // between non-zero digits.
    QString yuanText;
    // pendingZero marks an all-zero group between written groups. lowerPart is the value of the
    // last written group; below 1000 it began with a zero.
    bool pendingZero = false;
    int lowerPart = 0;
    for (int group = 0; yuan > 0; ++group, yuan /= 10000) {
        const int groupValue = int(yuan % 10000);
        int part = groupValue;
        QString groupText;
        bool zeroRun = false;
        // Digits are read from the units upward and prepended. A zero sets zeroRun only once a
        // lower non-zero digit is written, so trailing zeros add nothing and 1005 becomes 壹仟零伍
        // with one 零.
        for (int position = 0; position < 4; ++position, part /= 10) {
            const int digit = part % 10;
            if (digit == 0) {
                zeroRun = !groupText.isEmpty();
                continue;
            }
            if (zeroRun && !groupText.startsWith(digits[0]))
                groupText.prepend(digits[0]);
            zeroRun = false;
            groupText.prepend(digits[digit] + smallUnits[position]);
        }
        // An all-zero group, such as the middle one of 100000005, writes nothing. It marks a 零 to
        // come when lower groups were already written, which gives 壹亿零伍.
        if (groupText.isEmpty()) {
            pendingZero = pendingZero || !yuanText.isEmpty();
            continue;
        }
        // A 零 also joins groups when the lower written group has fewer than four digits: 100005
        // gives 壹拾万零伍.
        if ((pendingZero || lowerPart < 1000) && !yuanText.isEmpty() && !yuanText.startsWith(digits[0]))
            yuanText.prepend(digits[0]);
        pendingZero = false;
        lowerPart = groupValue;
        yuanText.prepend(groupText + bigUnits[group]);
    }

    QString result;
    if (!yuanText.isEmpty())
        result = yuanText + QStringLiteral("元");
    // A whole amount ends in 整, and zero becomes 零元整.
    if (jiao == 0 && fen == 0)
        result = (result.isEmpty() ? QStringLiteral("零元") : result) + QStringLiteral("整");
    else {
        if (jiao > 0)
            result += digits[jiao] + QStringLiteral("角");
        else if (!result.isEmpty())
            result += digits[0];
        if (fen > 0)
            result += digits[fen] + QStringLiteral("分");
    }
    return negative ? QStringLiteral("负") + result : result;
}

QString sqlCentsSum(const QString& column, const QString& name)
{
    // Each row is rounded to whole cents before summing, and the division turns the cent total
    // back into yuan.
    return QStringLiteral("sum(round(%1 * 100)) / 100 as %2").arg(column, name);
}

} // namespace qxd::money
