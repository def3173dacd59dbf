#pragma once
// What every form of the plug-in libraries shares: Enter moves to the next
// control, price and rate boxes take only digits (and "."), and prices are
// shown with two decimals.
#include <QString>

class QLineEdit;
class QWidget;

namespace qxd {

// Enter and Return move the focus to the next control of `form`; no control
// of the form sees them.
void installEnterMovesFocus(QWidget* form);

// A price or rate as the registers show it: no "." gets ".00", one digit
// after "." gets a "0", more than two are cut (not rounded); a text ending in
// "." and an empty text stay as they are. "12.345" -> "12.34".
QString twoDecimals(const QString& text);

// A box for whole numbers (digits only), or with `decimals` for prices and
// rates (digits and one "."), brought to two decimals when it loses the focus.
void makeNumberEdit(QLineEdit* edit, bool decimals);

} // namespace qxd
