#pragma once
// One entry of the main window: its menu item, caption, shortcut panel and
// picture, and the function that opens its form. The program's list of
// entries (client/app/ClientEntries.cpp) feeds the menus, the shortcut
// panels and the opener alike.
#include <QString>
#include <QStringList>

#include <functional>

namespace qxd {

class TfrmCustomerManagement;

enum class EntryPanel { None, Add, Query, Set, Stat };

struct MainEntry {
    using Open = std::function<void(TfrmCustomerManagement& window)>;

    QString item; // object name of the menu action ("N19")
    QStringList menu; // the menu path; empty: an action on the menu bar itself
    QString caption; // the menu caption
    EntryPanel panel = EntryPanel::None;
    QString picture; // the shortcut's picture (resources/pictures, without .svg)
    QString panelCaption; // the shortcut's caption when it differs from the menu's
    Open open; // empty: the entry is shown disabled until its form exists
    bool separatorBefore = false;
    bool hidden = false;
};

} // namespace qxd
