#pragma once
// The small "..." button beside a condition box that opens a picker.
#include <QPushButton>

namespace qxd {

inline QPushButton* pickButton(const char* name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    return button;
}

} // namespace qxd
