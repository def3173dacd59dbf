#pragma once
#include "common/grid/GridColumn.h"
#include "common/grid/GridFormat.h"

#include "common/data/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace qxd {

// The table model behind DataGrid: one row per data-set row, one column per
// declared grid column (hidden ones included; the view hides them). Cell texts
// are formatted when asked for; footer values are computed once per change of
// the data set.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return m_dataSet; }

    // The declared columns; with none declared, every field of the data set is
    // shown under its own name.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const { return m_columns; }
    bool hasDeclaredColumns() const { return m_declared; }
    // Kept in the column list so a reload shows the grid as the user left it.
    void setColumnWidth(int column, int width);
    void setColumnVisible(int column, bool visible);
    void setFooter(int column, const FooterCell& footer);
    int columnOf(const QString& fieldName) const; // case-insensitive; -1 when absent
    int fieldIndex(int column) const { return m_fieldIndex.value(column, -1); }
    bool isNumeric(int column) const;

    QString cellText(int row, int column) const;
    // Fields whose cells the user may edit (case-insensitive). An edit is
    // reported through cellEdited; the form decides what it stores.
    void setEditableFields(const QStringList& fieldNames);
    QString footerText(int column) const { return m_footerTexts.value(column); }
    bool hasFooter() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

Q_SIGNALS:
    void footerChanged();
    void columnsChanged(); // the column list was replaced (widths, visibility)
    void reloaded(); // the rows were replaced, not just reordered
    // A part of a large result came in while the data set opens: the rows so
    // far are in the model, to be painted at once.
    void rowsArriving();
    void cellEdited(int row, const QString& fieldName, const QString& text);

private:
    void onDataReset();
    void onRowsArriving();
    void resolveFields();
    void recomputeFooters();

    QPointer<ClientDataSet> m_dataSet;
    QList<GridColumn> m_columns;
    bool m_declared = false;
    QList<int> m_fieldIndex; // data-set column per grid column, -1 when missing
    QList<DisplayFormat> m_formats;
    QList<QString> m_footerTexts;
    bool m_sorting = false;
    int m_arrivedRows = -1; // rows shown while the data set opens; -1 when open
    QStringList m_editable; // lower case
};

} // namespace qxd
