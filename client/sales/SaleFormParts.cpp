/*
 * Builds pieces that the sale forms put into their queries and grids, and runs a save so that a
 * refused entry and a server failure each reach the user in their own way. The SQL fragments carry
 * their own leading keyword, so a caller appends them to a select it already has.
 */
#include "client/sales/SaleFormParts.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataErrors.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/RecordCard.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"

#include <QPushButton>

namespace qxd::sales {

QString linesSelect()
{
    return QStringLiteral("select T_KH_CP_XSJL.*, WZMC, WZGG, WZXH, WZCZ, WZDW from T_KH_CP_XSJL left join "
                          "JCGL_WZWH on JCGL_WZWH.WZCODE = T_KH_CP_XSJL.N_PRO_ID_FK");
}

void addLineColumns(DataGrid* grid)
{
    grid->addColumn(QStringLiteral("N_PRO_ID_FK"), QStringLiteral("服务编码"), 90);
    grid->addColumn(QStringLiteral("WZMC"), QStringLiteral("服务名称"), 160);
    grid->addColumn(QStringLiteral("N_PRO_DW"), QStringLiteral("计量单位"), 70);
    grid->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("销售数量"), 70);
    grid->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("销售价格 "), 90, kAmountFormat);
    grid->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("销售金额"), 100, kAmountFormat);
    grid->setFooter(QStringLiteral("N_PRO_JE"), FooterCell::sum());
}

QPushButton* dialogButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Off, so the button does not become the default that Enter presses when it has focus.
    button->setAutoDefault(false);
    return button;
}

QString selectWithLimit(const QString& limitText)
{
    bool whole = false;
    const int limit = limitText.trimmed().toInt(&whole);
    // "50" gives "select top 50"; "0", "-3", "2.5" or a blank box give a plain select.
    return whole && limit > 0 ? QStringLiteral("select top %1").arg(limit) : QStringLiteral("select");
}

QString saleDateConditions(const BlankableDateEdit* from, const BlankableDateEdit* to)
{
    const auto dateText = [](const BlankableDateEdit* box) {
        return sqlQuote(box->date().toString(QStringLiteral("yyyy-MM-dd")));
    };
    QString sql;
    // datediff('d', D_DATE_S, from) <= 0 keeps sales on or after the from date, and the to
    // condition keeps those on or before the to date.
    if (!from->isBlank())
        sql += QStringLiteral(" AND datediff('d',T_KH_XS.D_DATE_S,%1) <= 0").arg(dateText(from));
    if (!to->isBlank())
        sql += QStringLiteral(" AND datediff('d',T_KH_XS.D_DATE_S,%1) >= 0").arg(dateText(to));
    return sql;
}

bool storeShowingFailure(QWidget* parent, const QString& failureText, const std::function<void()>& store)
{
    try {
        store();
        return true;
    } catch (const RecordRefusal& refusal) {
        Dialogs::message(parent, refusal.message(), refusal.caption());
    } catch (const DataError& error) {
        ShowFailure(parent, failureText, error);
    }
    return false;
}

} // namespace qxd::sales
