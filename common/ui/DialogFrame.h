#pragma once
#include <Qt>

namespace qxd {

// The window frame of the fixed-size forms and dialogs: a title with a close box,
// no resizing, no context help button.
constexpr Qt::WindowFlags kFixedDialogFrame
    = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace qxd
