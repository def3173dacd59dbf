#pragma once
// F1 on a form: presses it on `widget` and tells whether the help page was
// opened (or the message that it is missing was shown), as Dialogs recorded it.
#include "common/ui/Dialogs.h"

#include <QTest>
#include <QWidget>

namespace qxd {

inline bool helpKeyOpensHelp(QWidget* widget)
{
    Dialogs::clearShown();
    QTest::keyClick(widget, Qt::Key_F1);
    if (Dialogs::shown().isEmpty())
        return false;
    const Dialogs::Shown shown = Dialogs::lastShown();
    return shown.kind == QLatin1String("open-url") || shown.text.contains(QStringLiteral("帮助"));
}

} // namespace qxd
