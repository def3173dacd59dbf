#pragma once
// Figures as the docs write them: 100,000 and 1.54, a dash for a missing one.
#include <QLocale>
#include <QString>

inline QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

inline QString figureText(double value, const QString& unit, int decimals)
{
    if (value < 0)
        return QStringLiteral("—");
    return (english().toString(value, 'f', decimals) + u' ' + unit).trimmed();
}

// Two decimals; two significant digits below 0.1, none from 100 on.
inline QString ratioText(double ratio)
{
    if (ratio < 0)
        return QStringLiteral("—");
    if (ratio < 0.1)
        return QString::number(ratio, 'g', 2);
    return QString::number(ratio, 'f', ratio >= 100 ? 0 : 2);
}

inline double ratioOf(double value, double reference)
{
    return value >= 0 && reference > 0 ? value / reference : -1;
}
