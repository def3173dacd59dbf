/*
 * Builds the forms' table view over a DataGridModel and keeps it in step with a ClientDataSet. The
 * constructor wires the model's signals: a reset reapplies column widths and hidden flags, a
 * reload clears the sort marker, closes the arrival progress and shows or hides the
 * incomplete-rows notice, and each arriving part repaints and feeds ArrivalProgress. The current
 * row is synchronised both ways, with m_syncingRow keeping a change that started on one side from
 * bouncing back. The footer, find bar and notice are child widgets laid over the bottom of the
 * viewport by placeOverlays, and updateGeometries and scrollTo treat the area above the footer as
 * the visible area.
 */
#include "common/grid/DataGrid.h"
#include "common/grid/ArrivalProgress.h"

#include "common/grid/DataGridModel.h"
#include "common/grid/GridFindBar.h"
#include "common/grid/GridFooter.h"

#include "common/data/ClientDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace qxd {

namespace {

// Grids and spreadsheets on the desktops our users come from point the sort
// marker up for ascending order; Qt's header points it down. Flip it.
class GridHeader : public QHeaderView {
public:
    GridHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Only the two directions are swapped; a column without a marker keeps none.
        if (option->sortIndicator == QStyleOptionHeader::SortDown)
            option->sortIndicator = QStyleOptionHeader::SortUp;
        else if (option->sortIndicator == QStyleOptionHeader::SortUp)
            option->sortIndicator = QStyleOptionHeader::SortDown;
    }
};

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DataGridModel(this))
    , m_footer(nullptr)
    , m_findBar(new GridFindBar(this))
    , m_arrival(new ArrivalProgress(this))
    , m_incompleteNotice(new QLabel(this))
{
    m_incompleteNotice->setObjectName(QStringLiteral("incompleteNotice"));
    m_incompleteNotice->setAutoFillBackground(true);
    m_incompleteNotice->setBackgroundRole(QPalette::ToolTipBase);
    m_incompleteNotice->setForegroundRole(QPalette::ToolTipText);
    m_incompleteNotice->setContentsMargins(6, 2, 6, 2);
    m_incompleteNotice->hide();
    // The header is set before setModel, and the footer is built only afterwards, because it is
    // handed the final horizontal header together with the model.
    setHorizontalHeader(new GridHeader(this));
    setModel(m_model);
    m_footer = new GridFooter(horizontalHeader(), m_model, this);

    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // Per-pixel scrolling lets the range leave room for the footer row.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed, uniform rows: a hundred thousand rows cost no per-row measuring.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 8 pixels; a 17-pixel line, for example, gives
    // 25-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder); // rows in the data set's order until a click
    header->setStretchLastSection(true); // no empty strip right of the last column
    // Sorting is enabled only after the indicator is cleared, because enabling it sorts at once by
    // the indicator's section.
    setSortingEnabled(true);

    // A reset may bring a different column list, so widths and hidden flags are reapplied before
    // the geometry, and with it the footer's place, is recomputed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        updateGeometries();
    });
    // New rows or columns come in the query's order: no sort marker.
    const auto clearSortMarker = [this] { horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); };
    connect(m_model, &DataGridModel::reloaded, this, clearSortMarker);
    connect(m_model, &DataGridModel::columnsChanged, this, clearSortMarker);
    connect(m_model, &DataGridModel::footerChanged, this, [this] {
        // Geometry is redone only when the footer's visibility has to flip: the footer is hidden
        // but the model now has one, or it is shown and the model no longer has one.
        if (m_footer->isHidden() == m_model->hasFooter()) // the footer row comes or goes
            updateGeometries();
    });
    // The first rows of a large result are painted while the rest arrive
    // (the data set's Open() has not returned to the event loop yet).
    connect(m_model, &DataGridModel::rowsArriving, this, [this] {
        // repaint paints at once instead of queueing an update, because control has not returned
        // to the event loop while the parts come in.
        if (isVisible())
            viewport()->repaint();
        if (ClientDataSet* rows = dataSet())
            m_arrival->partArrived(rows);
    });
    // The progress is finished first; then the notice gets the number of rows held, grouped by the
    // locale, and the overlays are placed again because the notice's size hint follows its new
    // text.
    connect(m_model, &DataGridModel::reloaded, this, [this] {
        m_arrival->finish();
        const ClientDataSet* rows = dataSet();
        const bool cut = rows && rows->isIncomplete();
        if (cut)
            m_incompleteNotice->setText(
                QStringLiteral("已停止读取：只显示了前 %1 行").arg(QLocale().toString(rows->RecordCount())));
        m_incompleteNotice->setVisible(cut);
        placeOverlays();
    });
    // A sort reorders the rows; the selection goes back to the data set's row.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::selectDataSetRow);
    connect(m_model, &DataGridModel::cellEdited, this, &DataGrid::cellEdited);
    // Widths written by applyColumnLayout are not stored back; only resizes made by the user
    // update the model's columns, which columns() then returns.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_applyingLayout)
            m_model->setColumnWidth(column, width);
    });
    // Footer cells follow the column positions, so the footer is repainted on every horizontal
    // scroll.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { onSelectionRowChanged(current); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked(index.row());
    });
    connect(m_findBar, &GridFindBar::findNextRequested, this, [this] {
        const QString text = m_findBar->text();
        // An empty search text does nothing; a miss puts a not-found status with the text on the
        // bar, and a hit clears the status.
        if (!text.isEmpty())
            m_findBar->setStatus(
                findNext(text, m_findBar->allColumns()) ? QString() : QStringLiteral("未找到“%1”").arg(text));
    });
    connect(m_findBar, &GridFindBar::closed, this, [this] { setFocus(Qt::OtherFocusReason); });
    // Screen readers name the grid after its object name unless a form names it.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        // Only an empty name, or one this handler set earlier, is replaced, so a name a form gave
        // the grid stays.
        if (accessibleName().isEmpty() || accessibleName() == m_autoAccessibleName) {
            m_autoAccessibleName = name;
            setAccessibleName(name);
        }
    });
}

void DataGrid::setDataSet(ClientDataSet* dataSet)
{
    // Every connection from the old data set to this grid, including currentRowChanged, is removed
    // before the model switches over.
    if (ClientDataSet* old = m_model->dataSet())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSet(dataSet);
    if (dataSet) {
        connect(dataSet, &ClientDataSet::currentRowChanged, this, &DataGrid::onDataSetRowChanged);
        // Runs after the model has reset to the new data set, so the grid selects the data set's
        // current row among the new rows.
        selectDataSetRow();
    }
}

ClientDataSet* DataGrid::dataSet() const
{
    return m_model->dataSet();
}

int DataGrid::addColumn(
    const QString& fieldName, const QString& title, int width, const QString& displayFormat, bool visible)
{
    // Without declared columns the model's list holds the generated one-per-field columns; those
    // are dropped, so the first addColumn starts a fresh declared list.
    QList<GridColumn> list = m_model->hasDeclaredColumns() ? m_model->columns() : QList<GridColumn>();
    list.append({ fieldName, title, width, displayFormat, visible, {} });
    setColumns(list);
    // The new column is the last one in the list.
    return int(list.size()) - 1;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    selectDataSetRow();
}

QList<GridColumn> DataGrid::columns() const
{
    return m_model->columns();
}

int DataGrid::columnOf(const QString& fieldName) const
{
    return m_model->columnOf(fieldName);
}

void DataGrid::setColumnVisible(const QString& fieldName, bool visible)
{
    const int column = columnOf(fieldName);
    if (column < 0)
        return;
    m_model->setColumnVisible(column, visible);
    // Both the model's visible flag and the view's hidden state are set, so applyColumnLayout
    // keeps the column hidden after a later reset.
    setColumnHidden(column, !visible);
}

void DataGrid::setFooter(const QString& fieldName, const FooterCell& footer)
{
    // An unknown field name gives -1, which the model ignores.
    m_model->setFooter(columnOf(fieldName), footer);
}

QString DataGrid::footerText(int column) const
{
    return m_model->footerText(column);
}

QString DataGrid::cellText(int row, int column) const
{
    return m_model->cellText(row, column);
}

void DataGrid::applyColumnLayout()
{
    // Guards sectionResized so that these programmatic widths are not written back as user widths.
    m_applyingLayout = true;
    const QList<GridColumn> list = m_model->columns();
    for (int c = 0; c < list.size(); ++c) {
        // A width of 0 or less means the header's default section size.
        setColumnWidth(c, list[c].width > 0 ? list[c].width : horizontalHeader()->defaultSectionSize());
        setColumnHidden(c, !list[c].visible);
    }
    m_applyingLayout = false;
}

void DataGrid::selectDataSetRow()
{
    ClientDataSet* dataSet = m_model->dataSet();
    const int row = dataSet ? dataSet->currentRow() : -1;
    // Set while the selection moves, so the currentRowChanged from the selection model is not
    // written back to the data set.
    m_syncingRow = true;
    // A current row of -1, or one past the rows shown so far (e.g. while a result is still
    // arriving), clears the selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        int column = currentIndex().column();
        // The current column stays when it is visible; otherwise the column under the viewport's
        // left edge is used, and qMax turns a -1 from an empty header into 0.
        if (column < 0 || isColumnHidden(column))
            column = horizontalHeader()->logicalIndexAt(0);
        const QModelIndex index = m_model->index(row, qMax(column, 0));
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncingRow = false;
}

void DataGrid::onDataSetRowChanged(int row)
{
    // When the change started from the grid's own selection, the selection is already right; the
    // signal is still emitted.
    if (!m_syncingRow)
        selectDataSetRow();
    Q_EMIT currentRowChanged(row);
}

void DataGrid::onSelectionRowChanged(const QModelIndex& current)
{
    ClientDataSet* dataSet = m_model->dataSet();
    // Skips changes made by selectDataSetRow, changes with no data set and cleared selections.
    if (m_syncingRow || !dataSet || !current.isValid())
        return;
    m_syncingRow = true;
    // The data set answers with currentRowChanged; onDataSetRowChanged sees the flag and only
    // re-emits the row.
    dataSet->setCurrentRow(current.row());
    m_syncingRow = false;
}

bool DataGrid::findNext(const QString& text, bool allColumns)
{
    const int rows = m_model->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    QList<int> searched; // logical columns in display order
    const int current = currentIndex().column();
    // Only the current column is searched when that is asked for and the column is visible;
    // otherwise every visible column is searched, in on-screen order.
    if (!allColumns && current >= 0 && !isColumnHidden(current)) {
        searched.append(current);
    } else {
        for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
            const int column = horizontalHeader()->logicalIndex(visual);
            if (!isColumnHidden(column))
                searched.append(column);
        }
    }
    if (searched.isEmpty())
        return false;
    // Cells in reading order, starting after the current cell and wrapping round.
    const int startRow = qMax(currentIndex().row(), 0);
    // startSlot is the current column's place in the searched list, or -1 when there is no current
    // cell or its column is not searched, so the first step lands on the first searched cell of
    // startRow.
    const int startSlot = currentIndex().isValid() ? int(searched.indexOf(current)) : -1;
    const qint64 cells = qint64(rows) * searched.size();
    const qint64 start = qint64(startRow) * searched.size() + startSlot;
    for (qint64 step = 1; step <= cells; ++step) {
        // With 3 rows and 2 searched columns there are 6 cells; starting at row 1, slot 1 (start
        // 3), the steps visit cells 4, 5, 0, 1, 2, 3, i.e. row 2, then rows 0 and 1, ending on the
        // current cell itself.
        const qint64 cell = (start + step) % cells;
        const int row = int(cell / searched.size());
        const int column = searched[int(cell % searched.size())];
        // The match is made on the cell's displayed text, ignoring case, as part of the cell.
        if (m_model->cellText(row, column).contains(text, Qt::CaseInsensitive)) {
            const QModelIndex index = m_model->index(row, column);
            selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index, PositionAtCenter);
            return true;
        }
    }
    return false;
}

void DataGrid::openFindBar()
{
    placeOverlays();
    m_findBar->open();
}

void DataGrid::setEditableColumns(const QStringList& fieldNames)
{
    m_model->setEditableFields(fieldNames);
    // An empty list turns editing off again; otherwise the model's flags decide which cells accept
    // the triggers.
    setEditTriggers(fieldNames.isEmpty() ? NoEditTriggers : DoubleClicked | EditKeyPressed | AnyKeyPressed);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Find)) {
        openFindBar();
        return;
    }
    // Find-next is taken only when the bar holds text; emitting the bar's own signal runs the same
    // handler, so the bar's status is updated too.
    if (event->matches(QKeySequence::FindNext) && !m_findBar->text().isEmpty()) {
        Q_EMIT m_findBar->findNextRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || !m_footer || m_footer->isHidden())
        return;
    // The footer covers the bottom of the viewport: keep the row above it.
    const QRect rect = visualRect(index);
    const int visibleBottom = viewport()->height() - m_footer->height();
    // Scrolls further by the overlap: with a 400-pixel viewport and a 25-pixel footer the visible
    // bottom is 375, so a row ending at 390 moves the bar by 15; a row taller than that area is
    // left where Qt put it.
    if (rect.bottom() > visibleBottom && rect.height() < visibleBottom)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.bottom() - visibleBottom);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // m_geometryDepth bounds re-entry, since placing the overlays and changing the range can call
    // back into this method; from the fourth nested level on only Qt's own update runs.
    if (!m_footer || m_geometryDepth > 2)
        return;
    ++m_geometryDepth;
    placeOverlays();
    if (!m_footer->isHidden()) {
        // The range as if the viewport ended at the footer's top edge.
        const int visible = qMax(1, viewport()->height() - m_footer->height());
        QScrollBar* bar = verticalScrollBar();
        bar->setRange(0, qMax(0, verticalHeader()->length() - visible));
        bar->setPageStep(visible);
    }
    --m_geometryDepth;
}

void DataGrid::placeOverlays()
{
    const QRect area = viewport()->geometry();
    // The model's hasFooter decides, not the footer's current visibility, so the footer is shown
    // or hidden here.
    const bool showFooter = m_model->hasFooter();
    const int footerHeight = showFooter ? m_footer->rowHeight() : 0;
    // The footer takes the last footerHeight pixels of the viewport; without footer cells it gets
    // zero height.
    m_footer->setGeometry(area.left(), area.bottom() + 1 - footerHeight, area.width(), footerHeight);
    m_footer->setVisible(showFooter);
    if (showFooter)
        m_footer->raise();
    const int barHeight = m_findBar->sizeHint().height();
    // The find bar is placed just above the footer even while hidden, so opening it shows it in
    // place.
    m_findBar->setGeometry(
        area.left(), area.bottom() + 1 - footerHeight - barHeight, area.width(), barHeight);
    if (!m_findBar->isHidden())
        m_findBar->raise();
    // Above the footer and the find bar, at the left.
    const QSize notice = m_incompleteNotice->sizeHint();
    // The notice sits above the footer, and above the find bar only while the bar is shown.
    const int noticeBottom = area.bottom() + 1 - footerHeight - (m_findBar->isHidden() ? 0 : barHeight);
    m_incompleteNotice->setGeometry(
        area.left(), noticeBottom - notice.height(), qMin(notice.width(), area.width()), notice.height());
    if (!m_incompleteNotice->isHidden())
        m_incompleteNotice->raise();
}

} // namespace qxd
