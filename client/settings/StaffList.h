#pragma once
#include <QString>

class QWidget;

namespace qxd {

class ClientDataSet;
class DataGrid;

// What both staff forms list: each employee with the name of their department
// (empty when it has none), the employee name under `nameField`.
QString staffListSql(const QString& nameField);

// The read-only grid "DBGridEh1" of that list: 员工编号, 员工名称, the hidden
// BMCODE and 所属部门, which takes the remaining width.
DataGrid* makeStaffGrid(ClientDataSet* rows, const QString& nameField, int codeWidth, int nameWidth,
    int departmentWidth, QWidget* parent);

} // namespace qxd
