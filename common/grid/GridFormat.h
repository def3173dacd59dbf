#pragma once
#include "common/core/RowSet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// Display formats of grid columns, written as the forms declare them:
// number masks ('￥#,###,##0.00', '#,##0.00', '0.00') and date masks
// ('yyyy-mm-dd', 'yyyy-mm-dd hh:nn:ss', nn = minutes). Parsed once per column,
// applied per cell when the cell is painted.
namespace qxd {

// Formats the forms use again and again.
inline const QString kMoneyFormat = QStringLiteral("￥#,###,###,###,###,###,##0.00");
inline const QString kAmountFormat = QStringLiteral("#,###,###,###,###,###,##0.00");
inline const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");

class DisplayFormat {
public:
    enum class Kind { None, Number, Date };

    DisplayFormat() = default;
    explicit DisplayFormat(const QString& mask);

    Kind kind() const { return m_kind; }
    const QString& mask() const { return m_mask; }

    // The cell text of a value of a field of the given type. Without a mask it is
    // the data set's AsString text; a value the mask cannot take (a text that is
    // no number or date) is shown as it is; NULL is empty.
    QString text(const QVariant& value, FieldType type) const;
    // A number through the mask (a Number mask; otherwise the general form).
    QString numberText(double value) const;

    // For the spreadsheet export: the same mask in the spreadsheet's number
    // format syntax (literals quoted); empty when the mask is no number mask.
    QString spreadsheetNumberFormat() const;

private:
    struct NumberSection {
        QString prefix;
        QString suffix;
        bool grouping = false;
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool empty = false;
    };
    // One piece of a date mask: a field with its digits (0 = as many as it
    // takes), or literal text.
    struct DatePart {
        enum Field { Literal, Year, Month, Day, Hour, Minute, Second, Millisecond };
        Field field = Literal;
        int digits = 0;
        QString literal;
    };

    void parseNumber(const QString& mask);
    void parseDate(const QString& mask);
    QString applyNumber(double value) const;
    QString applyDate(const QDateTime& value) const;
    static QString applySection(const NumberSection& section, double magnitude, bool negative);

    Kind m_kind = Kind::None;
    QString m_mask;
    QList<NumberSection> m_sections; // positive; negative; zero (as written)
    QList<DatePart> m_dateParts;
};

// The data set's AsString text of a raw value (numbers with at most 15
// significant digits, yes/no as True/False, NULL as empty).
QString fieldValueText(const QVariant& value, FieldType type);

// A value as a number: numbers as they are, texts when they read as one.
bool valueAsNumber(const QVariant& value, double* number);

} // namespace qxd
