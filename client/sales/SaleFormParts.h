#pragma once
// What the sale forms share: the select of sale lines with their service
// names, the lines grid's columns, a plain dialog button, the query forms'
// row limit and sale-date range, and the save that shows a refusal as it
// stands and any other failure with the server's reason.
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace qxd {

class BlankableDateEdit;
class DataGrid;

namespace sales {

// "select T_KH_CP_XSJL.*, WZMC, ... left join JCGL_WZWH ...", without a condition.
QString linesSelect();
// The columns of a lines grid: code, name, unit, quantity, price and amount with its sum.
void addLineColumns(DataGrid* grid);

QPushButton* dialogButton(const char* name, const QString& caption, QWidget* parent);

// "select top N" for a whole number N in the row-limit box, else "select".
QString selectWithLimit(const QString& limitText);
// " AND datediff(...)" conditions on T_KH_XS.D_DATE_S for the boxes that are not blank.
QString saleDateConditions(const BlankableDateEdit* from, const BlankableDateEdit* to);

// Runs `store`; a refusal is shown as it stands, any other failure as
// `failureText` with the reason. True when it stored.
bool storeShowingFailure(QWidget* parent, const QString& failureText, const std::function<void()>& store);

} // namespace sales
} // namespace qxd
