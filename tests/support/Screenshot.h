#pragma once
// Pictures of forms for a person to look at: written only when
// QXD_SCREENSHOT_DIR names a folder, so ordinary runs write nothing.
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace qxd {

// Saves `widget` as <name>.png (".png" is added when missing). A hidden
// widget is shown first, so its layout is done as a person would see it.
inline void screenshot(QWidget* widget, QString name)
{
    const QString folder = qEnvironmentVariable("QXD_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    if (!name.endsWith(QLatin1String(".png")))
        name += QStringLiteral(".png");
    if (!widget->isVisible()) {
        widget->show();
        QTest::qWait(50);
    }
    // Removed items leave through deferred deletes, as the event loop does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    widget->grab().save(folder + u'/' + name);
}

} // namespace qxd
