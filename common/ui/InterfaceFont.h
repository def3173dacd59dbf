#pragma once

namespace qxd {

// Makes a Chinese font the programs' interface font where one is installed,
// so Chinese and Latin text share one face and sit on one line in a box
// (the default Latin face draws Chinese through a fallback, set too high),
// and lets Qt's own dialogs (file choosers, colour and print dialogs, the
// edit boxes' context menus) speak Chinese like the rest of the interface.
void useChineseInterface();

} // namespace qxd
