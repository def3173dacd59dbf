/*
 * Draws pixmaps from the SVG resources under :/pictures, either as drawn, recoloured, or set on a
 * tab card with a caption. svgSource() reads the file, render() paints it scaled to the asked size
 * on a transparent pixmap, and icon() swaps the accent colour in the SVG text before rendering.
 */
#include "common/ui/Artwork.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QSvgRenderer>

namespace qxd::artwork {

namespace {

QByteArray svgSource(const QString& name)
{
    QFile file(QStringLiteral(":/pictures/") + name + QStringLiteral(".svg"));
    // A missing resource gives an empty array, and the pixmap then stays transparent.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPixmap render(const QByteArray& svg, const QSize& size)
{
    QPixmap pixmap(size);
    // A new QPixmap holds undefined contents, and the SVG covers only what it draws, so the pixmap
    // is cleared first.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

QPixmap picture(const QString& name, const QSize& size)
{
    return render(svgSource(name), size);
}

QPixmap icon(const QString& name, int size, const QColor& colour)
{
    QByteArray svg = svgSource(name);
    // A plain text swap: only that exact lower-case spelling in the SVG changes, and colour.name()
    // gives the same #rrggbb form.
    svg.replace("#1f6fb2", colour.name().toLatin1());
    return render(svg, QSize(size, size));
}

QPixmap tabPicture(const QString& iconName, const QString& caption, bool highlighted)
{
    const QSize size(112, 78);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0x1f, 0x6f, 0xb2);
    painter.setPen(highlighted ? accent : QColor(0xb7, 0xd2, 0xec));
    painter.setBrush(highlighted ? accent : QColor(Qt::white));
    // The 2.5 inset puts the 1-pixel outline on pixel centres: a 107 by 73 card inside the 112 by
    // 78 pixmap.
    painter.drawRoundedRect(QRectF(2.5, 2.5, size.width() - 5, size.height() - 5), 10, 10);
    const QColor ink = highlighted ? QColor(Qt::white) : accent;
    // (112 - 34) / 2 = 39 centres the 34-pixel icon; it ends at y 42, above the caption band from
    // 45 to 71.
    painter.drawPixmap((size.width() - 34) / 2, 8, icon(iconName, 34, ink));
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(highlighted);
    painter.setFont(font);
    painter.setPen(highlighted ? QColor(Qt::white) : QColor(0x23, 0x3a, 0x52));
    painter.drawText(QRect(0, 45, size.width(), 26), Qt::AlignCenter, caption);
    return pixmap;
}

} // namespace qxd::artwork
