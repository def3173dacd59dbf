#pragma once
class QWidget;

namespace qxd {

// F1 anywhere on `form` opens the help page (a key its controls do not use).
void installHelpKey(QWidget* form);

} // namespace qxd
