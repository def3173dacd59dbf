#pragma once
#include <QHBoxLayout>
#include <QWidget>
#include <Qt>
#include <initializer_list>

namespace qxd {

// The window frame of the fixed-size forms and dialogs: a title with a close box,
// no resizing, no context help button.
constexpr Qt::WindowFlags kFixedDialogFrame
    = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The dialogs' button row: the buttons side by side at the right edge.
inline QHBoxLayout* rightAlignedButtons(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace qxd
