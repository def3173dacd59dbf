#pragma once
#include "common/pattern/QueryFormBase.h"

class QRadioButton;

namespace qxd {

// The second query template, shared by the client and the server: blankable
// date pickers ("清空条件" blanks them; a blank picker is no condition), a
// main/detail choice, F1 for help, and the result grid over ADOQryTotal, which
// the descendant binds to its data (the client: the server connection; the
// server: its own log database).
class Tfrmpattern_Qry1 : public QueryFormBase {
    Q_OBJECT
public:
    explicit Tfrmpattern_Qry1(QWidget* parent = nullptr);

    QToolButton* ToolButton3;
    BlankableDateEdit* DateTime1;
    BlankableDateEdit* DateTime2;
    QGroupBox* GroupBox3;
    QRadioButton* RadioBtnMain;
    QRadioButton* RadioBtnDetail;
};

} // namespace qxd
