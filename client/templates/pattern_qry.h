#pragma once
#include "common/pattern/QueryFormBase.h"

namespace qxd {

// The query template: a date range (first of this month to today, both
// blankable), conditions added by descendants after it, and a read-only result
// grid over ADOQryTotal, which runs on this client's server connection. Enter
// moves to the next control; a double-click on the grid opens the row ("单据").
class TfrmPattern_qry : public QueryFormBase {
    Q_OBJECT
public:
    explicit TfrmPattern_qry(QWidget* parent = nullptr);

    QToolButton* ToolButton1;
    BlankableDateEdit* DBDateTimeEditEh1;
    BlankableDateEdit* DBDateTimeEditEh2;
    QGroupBox* GroupBox1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qxd
