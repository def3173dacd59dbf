#pragma once
#include <QWidget>

class QHeaderView;

namespace qxd {

class DataGridModel;

// The footer row under a DataGrid: one cell per visible column, lined up with
// the header's sections, following column widths and horizontal scrolling.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QHeaderView* header, DataGridModel* model, QWidget* parent);

    int rowHeight() const;
    // The cell rectangle of a grid column in this widget; empty when hidden.
    QRect cellRect(int column) const;
    // Puts the footer's cells into its accessible description.
    void describeForScreenReaders();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHeaderView* m_header;
    DataGridModel* m_model;
};

} // namespace qxd
