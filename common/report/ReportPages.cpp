#include "common/report/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <memory>

namespace qxd {

namespace {

// The layout is done at 96 dots per inch whatever the device, so that sizes in
// px mean the same on screen, on paper and in a PDF; the painter scales.
constexpr qreal layoutDpi = 96.0;
constexpr qreal frameGap = 8.0; // between header, body and footer, in layout pixels

QImage& layoutDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(layoutDpi / 0.0254));
        i.setDotsPerMeterY(qRound(layoutDpi / 0.0254));
        return i;
    }();
    return image;
}

std::unique_ptr<QTextDocument> layoutDocument(const QString& html, qreal width)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(&layoutDevice());
    QFont font;
    // CJK first so Chinese never falls back to boxes; and no shaping, so that
    // the PDF's text layer maps every glyph back to its character (shaped, the
    // digits in "CPXS00000007" could not be copied out of the PDF). WenQuanYi
    // first: Noto CJK draws 方 and the radical ⽅ with one glyph, and the PDF
    // then names the radical, so text copied out of it is not the text printed.
    font.setFamilies({ QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans SC"), QStringLiteral("Sans Serif") });
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(10);
    document->setDefaultFont(font);
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setHtml(html);
    document->setTextWidth(width);
    return document;
}

void drawFrame(QPainter& painter, const QString& html, qreal width, qreal top, int page, int pages)
{
    if (html.isEmpty())
        return;
    auto document = layoutDocument(fillPageNumbers(html, page, pages), width);
    painter.save();
    painter.translate(0, top);
    document->drawContents(&painter);
    painter.restore();
}

qreal frameHeight(const QString& html, qreal width)
{
    return html.isEmpty() ? 0 : layoutDocument(fillPageNumbers(html, 1, 1), width)->size().height();
}

} // namespace

QPageLayout reportPageLayout(const FilledReport& report)
{
    return QPageLayout(
        QPageSize(QPageSize::A4), report.orientation, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

int paintReport(const FilledReport& report, QPagedPaintDevice& device)
{
    const QRectF paintRect = device.pageLayout().paintRect(QPageLayout::Point);
    const qreal width = paintRect.width() * layoutDpi / 72.0;
    const qreal height = paintRect.height() * layoutDpi / 72.0;

    const qreal headerHeight = frameHeight(report.pageHeader, width);
    const qreal footerHeight = frameHeight(report.pageFooter, width);
    const qreal bodyTop = headerHeight > 0 ? headerHeight + frameGap : 0;
    const qreal bodyHeight
        = qMax(height - bodyTop - (footerHeight > 0 ? footerHeight + frameGap : 0), height / 3);

    auto body = layoutDocument(report.body, width);
    body->setPageSize(QSizeF(width, bodyHeight));
    const int pages = body->pageCount();

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const qreal scale = device.logicalDpiY() / layoutDpi;
    painter.scale(scale, scale);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage())
            return 0;
        drawFrame(painter, report.pageHeader, width, 0, page + 1, pages);
        painter.save();
        painter.translate(0, bodyTop - page * bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * bodyHeight, width, bodyHeight);
        painter.setClipRect(context.clip);
        body->documentLayout()->draw(&painter, context);
        painter.restore();
        drawFrame(painter, report.pageFooter, width, height - footerHeight, page + 1, pages);
    }
    return painter.end() ? pages : 0;
}

} // namespace qxd
