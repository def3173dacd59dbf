#pragma once
#include "common/grid/GridColumn.h"

#include <QTableView>

class QLabel;

namespace qxd {

class ArrivalProgress;
class ClientDataSet;
class DataGridModel;
class GridFindBar;
class GridFooter;

// The read-only data grid of every form: shows the rows of a ClientDataSet in
// declared columns (field, title, width, display format, visible), with an
// optional footer row (fixed text, row count or sum per column), sorting on the
// client by a click on a title, and Ctrl+F to find a text. The data set's
// current row and the grid's selected row follow each other.
//
//   grid->setDataSet(cds);
//   grid->addColumn("N_ID", "销售单号", 100);
//   grid->addColumn("N_PRO_JE", "金额", 90, kMoneyFormat);
//   grid->setFooter("N_ID", FooterCell::rowCount());
//   grid->setFooter("N_PRO_JE", FooterCell::sum());
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;

    // Columns in display order. Without declared columns every field of the data
    // set is shown under its own name. Returns the new column's index.
    int addColumn(const QString& fieldName, const QString& title, int width = 0,
        const QString& displayFormat = {}, bool visible = true);
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const; // widths as the user left them
    int columnOf(const QString& fieldName) const; // case-insensitive; -1 when absent
    void setColumnVisible(const QString& fieldName, bool visible);
    // Cells of these fields can be edited in place (double click, F2 or typing);
    // each edit is reported through cellEdited, nothing is stored by the grid.
    void setEditableColumns(const QStringList& fieldNames);

    void setFooter(const QString& fieldName, const FooterCell& footer);
    QString footerText(int column) const; // as the footer row shows it
    GridFooter* footer() const { return m_footer; }

    // A cell's text as the grid shows it.
    QString cellText(int row, int column) const;
    DataGridModel* gridModel() const { return m_model; }

    // Finds the text (case-insensitive, part of a cell) in the cells after the
    // current one, in the current column or in all visible columns, continuing
    // at the top; a found cell becomes current. False when no cell holds it.
    bool findNext(const QString& text, bool allColumns);
    void openFindBar();
    GridFindBar* findBar() const { return m_findBar; }
    // Shown while the data set holds only the first rows of its result
    // (the user stopped a large result arriving).
    QLabel* incompleteNotice() const { return m_incompleteNotice; }
    ArrivalProgress* arrivalProgress() const { return m_arrival; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void rowDoubleClicked(int row); // forms open the record of this row
    void currentRowChanged(int row); // the data set's current row, -1 when empty
    void cellEdited(int row, const QString& fieldName, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    void applyColumnLayout();
    void selectDataSetRow();
    void onDataSetRowChanged(int row);
    void onSelectionRowChanged(const QModelIndex& current);
    void placeOverlays();

    DataGridModel* m_model;
    GridFooter* m_footer;
    GridFindBar* m_findBar;
    ArrivalProgress* m_arrival;
    QLabel* m_incompleteNotice;
    bool m_applyingLayout = false;
    bool m_syncingRow = false;
    int m_geometryDepth = 0;
    QString m_autoAccessibleName;
};

} // namespace qxd
