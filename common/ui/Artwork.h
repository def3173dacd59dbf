#pragma once
#include <QPixmap>
#include <QString>

// The program's pictures, drawn from the SVG files in resources/pictures so
// that every picture shares one look at any screen scale.
namespace qxd::artwork {

QPixmap picture(const QString& name, const QSize& size); // banner, background, sidebar
QPixmap icon(const QString& name, int size, const QColor& colour = QColor(0x1f, 0x6f, 0xb2));
// A tab of the main window's left column: icon above caption on a card;
// the highlighted form is filled with the accent colour.
QPixmap tabPicture(const QString& iconName, const QString& caption, bool highlighted);

} // namespace qxd::artwork
