#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace qxd {

// Money held exactly, in whole cents (fen). Amounts are typed and stored as
// decimal texts; every sum, difference and comparison is done on cents so
// that 0.3 - 0.1 - 0.2 is exactly 0, never a binary residue.
namespace money {

// A typed amount: optional sign, digits, at most one point and at most two
// decimals ("12", "12.5", "-0.30", ".5"). Anything else, or an amount past
// 10^13 yuan, is nullopt.
std::optional<qint64> parseCents(const QString& text);

// A stored value (number or text) rounded half away from zero to cents; an
// empty or NULL value is 0.
qint64 centsOf(const QVariant& value);

// The general form the forms show and store: 12.5, 100, 0.3, -20.
QString text(qint64 cents);

// Always two decimals: 12.50, 100.00, 0.00.
QString fixedText(qint64 cents);

// Chinese capital numerals for a bill: 壹佰贰拾叁元肆角伍分, 零元整,
// 负伍元整.
QString capitalText(qint64 cents);

// SQL expression summing a money column in whole cents, as a yuan value:
// "sum(round(COL * 100)) / 100 as NAME".
QString sqlCentsSum(const QString& column, const QString& name);

} // namespace money
} // namespace qxd
