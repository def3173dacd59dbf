#pragma once
#include "client/main/MainEntry.h"

#include <QList>

namespace qxd {

// Every entry of the client's main window, in menu order, with what it opens.
QList<MainEntry> clientEntries();

} // namespace qxd
