#include "common/ui/BlankableDateEdit.h"

#include <QCalendarWidget>
#include <QEvent>

namespace qxd {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

BlankableDateEdit::BlankableDateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    // The earliest date stands for "blank" and shows as nothing (a special
    // value text must not be empty, so it is one space).
    setMinimumDate(blankDate());
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
    setDate(QDate::currentDate());
    // Room for a whole date beside the arrow.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) + 48);
    // A blank box's calendar opens at this month, not at the year 100; only
    // the page turns, so opening it picks no date.
    calendarWidget()->installEventFilter(this);
}

bool BlankableDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && isBlank()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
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

} // namespace qxd
