/*
 * Builds the query template on QueryFormBase, taking its help button and two date edits under this
 * form's names, adding a hidden one-pixel group box and a stretch after the conditions, moving
 * focus on Return or Enter, and opening the row through onBill when the result grid is
 * double-clicked.
 */
#include "client/templates/pattern_qry.h"

#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace qxd {

TfrmPattern_qry::TfrmPattern_qry(QWidget* parent)
    : QueryFormBase(
        { QStringLiteral("ToolButton1"), QStringLiteral("DBDateTimeEditEh1"),
            QStringLiteral("DBDateTimeEditEh2"), QStringLiteral("日期："), QStringLiteral(" 查询结果") },
        parent)
    , ToolButton1(helpButton())
    , DBDateTimeEditEh1(dateFrom())
    , DBDateTimeEditEh2(dateTo())
{
    setObjectName(QStringLiteral("frmPattern_qry"));
    setWindowTitle(QStringLiteral("模板_查询"));
    conditionsLayout()->addStretch(1);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedWidth(1);
    GroupBox1->hide();
    connect(DBGridTotal, &DataGrid::rowDoubleClicked, this, [this](int) { onBill(); });
}

void TfrmPattern_qry::keyPressEvent(QKeyEvent* event)
{
    // Both Return keys are consumed here and never reach QueryFormBase, so no default button
    // fires; every other key goes on to the base handler.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QueryFormBase::keyPressEvent(event);
}

} // namespace qxd
