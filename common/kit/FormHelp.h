#pragma once
#include <functional>

class QWidget;

namespace qxd {

// F1 anywhere on `form` opens the help page (a key its controls do not use),
// or runs `action` instead; an empty action makes F1 do nothing on the form.
void installHelpKey(QWidget* form);
void installHelpKey(QWidget* form, std::function<void()> action);

} // namespace qxd
