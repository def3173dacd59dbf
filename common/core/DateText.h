#pragma once
#include <QDateTime>
#include <QString>

// Dates travel and are stored as text. These helpers read the forms the client
// writes ('yyyy-mm-dd', 'yyyy/mm/dd', either with ' hh:nn:ss') and write the one
// stored form: 'yyyy-mm-dd' for a date without time of day, otherwise
// 'yyyy-mm-dd hh:mm:ss'.
namespace qxd {

struct DateValue {
    QDateTime value;
    bool hasTime = false; // a time of day other than midnight was given
    bool isValid() const { return value.isValid(); }
};

// Parses a date text; the result is invalid for anything that is not a date.
DateValue parseDateText(QStringView text);

// The stored form of a parsed date.
QString formatDateText(const DateValue& date);

// Current local date and time in the stored form 'yyyy-mm-dd hh:mm:ss'.
QString nowText();

} // namespace qxd
