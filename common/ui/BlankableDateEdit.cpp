#include "common/ui/BlankableDateEdit.h"

namespace qxd {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
}  // namespace

BlankableDateEdit::BlankableDateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    // The earliest date stands for "blank" and shows as " - - ".
    setMinimumDate(blankDate());
    setSpecialValueText(QStringLiteral(" - - "));
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
    setDate(QDate::currentDate());
}

void BlankableDateEdit::setBlank()
{
    setDate(blankDate());
}

void BlankableDateEdit::setDateValue(const QDate& value)
{
    setDate(value);
}

QString BlankableDateEdit::dateText() const
{
    return isBlank() ? QString() : date().toString(kDateFormat);
}

}  // namespace qxd
