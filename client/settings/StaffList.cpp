/*
 * Shared by both staff forms. The query lists employees with their department name, aliasing the
 * name column to the caller's field. The grid then reads columns under those same field names, so
 * a caller passes one nameField to both.
 */
#include "client/settings/StaffList.h"

#include "common/grid/DataGrid.h"

#include <QHeaderView>

namespace qxd {

QString staffListSql(const QString& nameField)
{
    // The left join keeps employees whose BMCODE matches no department, and their BMMC comes back
    // empty. The SQL ends without a where clause so a caller can append one.
    return QStringLiteral("select YGCODE, YGJC as %1, JCGL_YGWH.BMCODE as BMCODE, BMMC from JCGL_YGWH "
                          "left join JCGL_BMWH on JCGL_BMWH.BMCODE = JCGL_YGWH.BMCODE")
        .arg(nameField);
}

DataGrid* makeStaffGrid(ClientDataSet* rows, const QString& nameField, int codeWidth, int nameWidth,
    int departmentWidth, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataSet(rows);
    grid->addColumn(QStringLiteral("YGCODE"), QStringLiteral("员工编号"), codeWidth);
    grid->addColumn(nameField, QStringLiteral("员工名称"), nameWidth);
    // Width 0 and the false flag keep BMCODE in the row without showing it.
    grid->addColumn(QStringLiteral("BMCODE"), QStringLiteral("BMCODE"), 0, {}, false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->addColumn(QStringLiteral("BMMC"), QStringLiteral("所属部门"), departmentWidth);
    return grid;
}

} // namespace qxd
