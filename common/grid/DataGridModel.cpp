/*
 * Adapts a ClientDataSet to a table model: each GridColumn is matched to a data set field by name
 * through m_fieldIndex, its cells are formatted with its DisplayFormat, and it may carry a footer
 * text that is recomputed after row changes. setDataSet subscribes to the data set's reset,
 * arriving, insert, remove and update signals and turns each into the matching model notification.
 * While a large result arrives, m_arrivedRows caps rowCount at the rows announced so far and grows
 * through insert notifications; dataReset sets it back to -1, after which rowCount reads the data
 * set directly. Sorting is done by the data set, and edits are only reported through cellEdited.
 */
#include "common/grid/DataGridModel.h"
#include "common/grid/GridFormat.h"

#include "common/data/ClientDataSet.h"

namespace qxd {

DataGridModel::DataGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void DataGridModel::setDataSet(ClientDataSet* dataSet)
{
    // Setting the same data set again changes nothing and causes no reset.
    if (m_dataSet == dataSet)
        return;
    // Every connection from the old data set to this model is removed, whatever its signal.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &ClientDataSet::dataReset, this, &DataGridModel::onDataReset);
        connect(dataSet, &ClientDataSet::rowsArriving, this, &DataGridModel::onRowsArriving);
        // The data set signals after its rows changed; the begin/end pairs follow at once.
        connect(dataSet, &ClientDataSet::rowInserted, this, [this](int row) {
            beginInsertRows({}, row, row);
            endInsertRows();
            recomputeFooters();
        });
        connect(dataSet, &ClientDataSet::rowRemoved, this, [this](int row) {
            beginRemoveRows({}, row, row);
            endRemoveRows();
            recomputeFooters();
        });
        connect(dataSet, &ClientDataSet::rowUpdated, this, [this](int row) {
            // The whole row is reported as changed, from the first column to the last.
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            recomputeFooters();
        });
        connect(
            dataSet, &QObject::destroyed, this, &DataGridModel::onDataReset); // the pointer is null by now
    }
    // The reset runs for a null data set too, leaving no rows and, without declared columns, no
    // columns.
    onDataReset();
}

void DataGridModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list means nothing is declared: resolveFields then builds one column per field of
    // the data set.
    m_declared = !columns.isEmpty();
    resolveFields();
    endResetModel();
    // Footers are recomputed after the reset because the column list, and with it the footer
    // cells, may have changed.
    recomputeFooters();
    Q_EMIT columnsChanged();
}

void DataGridModel::setColumnWidth(int column, int width)
{
    // Widths kept here are what DataGrid::columns() hands back to forms.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void DataGridModel::setColumnVisible(int column, bool visible)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].visible = visible;
}

void DataGridModel::setFooter(int column, const FooterCell& footer)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].footer = footer;
    recomputeFooters();
}

int DataGridModel::columnOf(const QString& fieldName) const
{
    // The first match wins, compared without case.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DataGridModel::isNumeric(int column) const
{
    const int field = fieldIndex(column);
    if (field < 0 || !m_dataSet)
        return false;
    // A real Integer or Number field is numeric whatever its format.
    const FieldType type = m_dataSet->columns()[field].type;
    if (type == FieldType::Integer || type == FieldType::Number)
        return true;
    // Amounts kept in text columns are numbers to the reader when the column
    // shows them through a number format.
    const QString& format = m_columns.value(column).displayFormat;
    return !format.isEmpty() && DisplayFormat(format).kind() == DisplayFormat::Kind::Number;
}

bool DataGridModel::hasFooter() const
{
    // One column with any footer kind other than None is enough for a footer row.
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
        [](const GridColumn& c) { return c.footer.kind != FooterCell::Kind::None; });
}

void DataGridModel::onDataReset()
{
    // sortBy may reset the data set; while m_sorting is set that reset is dropped and sort()
    // reports a layout change instead.
    if (m_sorting)
        return; // sort() reports a reordering, not new rows
    // -1 makes rowCount read the data set's RecordCount again.
    m_arrivedRows = -1;
    beginResetModel();
    resolveFields();
    endResetModel();
    recomputeFooters();
    Q_EMIT reloaded();
}

void DataGridModel::onRowsArriving()
{
    const int arrived = m_dataSet->RecordCount();
    if (m_arrivedRows < 0) {
        // The first part: the columns and first rows, footers when all are there.
        beginResetModel();
        // The cap is set inside the reset, so views re-read the row count as the rows of the first
        // part.
        m_arrivedRows = arrived;
        resolveFields();
        endResetModel();
        // Counts and sums wait for the last row; meanwhile they say so.
        for (int c = 0; c < m_columns.size() && c < m_footerTexts.size(); ++c)
            if (m_columns[c].footer.kind == FooterCell::Kind::Count
                || m_columns[c].footer.kind == FooterCell::Kind::Sum)
                m_footerTexts[c] = QStringLiteral("…");
        Q_EMIT footerChanged();
    } else if (arrived > m_arrivedRows) {
        beginInsertRows({}, m_arrivedRows, arrived - 1);
        m_arrivedRows = arrived;
        endInsertRows();
    }
    // Emitted for every part, so the grid can repaint and move its progress on.
    Q_EMIT rowsArriving();
}

void DataGridModel::resolveFields()
{
    const QList<Column> noColumns;
    // noColumns gives the reference something empty to bind to when there is no data set.
    const QList<Column>& fields = m_dataSet ? m_dataSet->columns() : noColumns;
    if (!m_declared) {
        m_columns.clear();
        for (const Column& field : fields)
            m_columns.append({ field.name, field.name, 0, {}, true, {} });
    }
    m_fieldIndex.clear();
    m_formats.clear();
    for (const GridColumn& column : std::as_const(m_columns)) {
        // A field the data set lacks gets -1; cellText returns empty for those cells and a sum
        // over them is 0.
        m_fieldIndex.append(m_dataSet ? m_dataSet->columnIndex(column.fieldName) : -1);
        m_formats.append(DisplayFormat(column.displayFormat));
    }
}

void DataGridModel::recomputeFooters()
{
    m_footerTexts.clear();
    // The row count comes from rowCount, so during arrival it covers only the rows announced so
    // far.
    const int rowTotal = rowCount();
    for (int c = 0; c < m_columns.size(); ++c) {
        const FooterCell& footer = m_columns[c].footer;
        switch (footer.kind) {
        case FooterCell::Kind::None:
            m_footerTexts.append(QString());
            break;
        case FooterCell::Kind::Text:
            m_footerTexts.append(footer.text);
            break;
        case FooterCell::Kind::Count:
            m_footerTexts.append(QString::number(rowTotal));
            break;
        case FooterCell::Kind::Sum: {
            // Compensated summation: long money columns add up without drift.
            double sum = 0;
            double compensation = 0;
            const int field = m_fieldIndex[c];
            for (int r = 0; field >= 0 && r < rowTotal; ++r) {
                double x = 0;
                // Values that valueAsNumber cannot read as numbers are skipped rather than counted
                // as zero.
                if (!valueAsNumber(m_dataSet->value(r, field), &x))
                    continue;
                const double t = sum + x;
                // The rounding error of each addition is taken from the smaller operand's side and
                // added back at the end: with sum 1e16 and x 1, t is 1e16 and compensation becomes
                // 1, so the total keeps the 1.
                compensation += std::abs(sum) >= std::abs(x) ? (sum - t) + x : (x - t) + sum;
                sum = t;
            }
            // The total is formatted with the column's own display format.
            m_footerTexts.append(m_formats[c].numberText(sum + compensation));
            break;
        }
        }
    }
    Q_EMIT footerChanged();
}

QString DataGridModel::cellText(int row, int column) const
{
    const int field = fieldIndex(column);
    // Bounds are checked against the data set's RecordCount, so rows beyond the arrival cap still
    // give text when asked for directly.
    if (field < 0 || !m_dataSet || row < 0 || row >= m_dataSet->RecordCount())
        return {};
    return m_formats[column].text(m_dataSet->value(row, field), m_dataSet->columns()[field].type);
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_arrivedRows >= 0 ? m_arrivedRows : m_dataSet->RecordCount();
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole:
        // The stored value as typed, not in its display format.
        return m_dataSet && fieldIndex(index.column()) >= 0
            ? m_dataSet->value(index.row(), fieldIndex(index.column())).toString()
            : QString();
    case Qt::TextAlignmentRole:
        // Numeric columns, including text columns shown through a number format, are
        // right-aligned.
        return int((isNumeric(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

void DataGridModel::setEditableFields(const QStringList& fieldNames)
{
    m_editable.clear();
    // Names are lowercased here and the column's field name is lowercased in flags, so the match
    // ignores case.
    for (const QString& name : fieldNames)
        m_editable << name.toLower();
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_columns.size()
        && m_editable.contains(m_columns[index.column()].fieldName.toLower()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only cells that flags marks as editable accept an edit.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The text is trimmed and reported; the data set is not changed here, so the cell keeps
    // showing the stored value until the data set changes it.
    Q_EMIT cellEdited(index.row(), m_columns[index.column()].fieldName, value.toString().trimmed());
    return true;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const GridColumn& column = m_columns[section];
        return column.title.isEmpty() ? column.fieldName : column.title;
    }
    case Qt::InitialSortOrderRole:
        // A first click on a title sorts ascending.
        return int(Qt::AscendingOrder);
    default:
        return {};
    }
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    const int field = fieldIndex(column);
    // A column without a matching field does not sort.
    if (field < 0)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Set around sortBy so that any reset the data set emits while sorting is ignored by
    // onDataReset.
    m_sorting = true;
    m_dataSet->sortBy(field, order);
    m_sorting = false;
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace qxd
