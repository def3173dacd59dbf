/*
 * Paints the footer row of a DataGrid from the model's footer texts, placing each cell by the
 * header's section position and size, so it follows widths, moved columns and horizontal
 * scrolling. Every header signal that can move a section triggers a repaint; footerChanged also
 * rebuilds the accessible description. The header and model are held as plain pointers and used on
 * each paint, so both must outlive the footer.
 */
#include "common/grid/GridFooter.h"

#include "common/grid/DataGridModel.h"

#include <QHeaderView>
#include <QPainter>

namespace qxd {

GridFooter::GridFooter(QHeaderView* header, DataGridModel* model, QWidget* parent)
    : QWidget(parent)
    , m_header(header)
    , m_model(model)
{
    setObjectName(QStringLiteral("GridFooter"));
    setAccessibleName(QStringLiteral("合计行"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // One repaint slot is shared by all header signals that can move, resize or add a cell.
    const auto repaint = [this] { update(); };
    connect(model, &DataGridModel::footerChanged, this, [this] {
        update();
        describeForScreenReaders();
    });
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
}

// Screen readers cannot read painted text: the footer's cells are also its
// accessible description ("金额：1,234.00；单号：3").
void GridFooter::describeForScreenReaders()
{
    QStringList cells;
    // Walks the visual order so the description reads in the order shown, mapping each position
    // back to its model column with logicalIndex.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        const QString text = m_model->footerText(column);
        if (text.isEmpty() || m_header->isSectionHidden(column))
            continue;
        const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column without a title contributes only its footer text.
        cells.append(title.isEmpty() ? text : title + QStringLiteral("：") + text);
    }
    setAccessibleDescription(cells.join(QStringLiteral("；")));
}

int GridFooter::rowHeight() const
{
    // Font height plus 8 pixels of padding above and below the text.
    return fontMetrics().height() + 8;
}

QRect GridFooter::cellRect(int column) const
{
    if (m_header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already subtracts the horizontal scroll offset, so x may be negative
    // or beyond the width for a column scrolled out of view.
    return QRect(m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        const QRect cell = cellRect(column);
        // Skips hidden columns, whose rectangle is empty, and cells lying wholly off either side
        // of the widget.
        if (cell.isEmpty() || cell.right() < 0 || cell.left() > width())
            continue;
        painter.setPen(line);
        // The right border is drawn even when the cell has no text, so the column lines run on
        // through the footer.
        painter.drawLine(cell.right(), 0, cell.right(), height());
        const QString text = m_model->footerText(column);
        if (text.isEmpty())
            continue;
        // With no declared columns, value(column) yields a default column whose footer kind is
        // None, so only isNumeric decides the alignment.
        const bool rightAligned = m_model->columns().value(column).footer.kind == FooterCell::Kind::Sum
            || m_model->isNumeric(column);
        // Leaves 4 pixels on the left, 5 on the right and 1 at the top; text wider than that is
        // cut with a trailing ellipsis.
        const QRect textRect = cell.adjusted(4, 1, -5, 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(textRect, (rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
            fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
}

} // namespace qxd
