/*
 * Returns three named reference statements: the customer count, the sales count with its total,
 * and sale-line quantities and amounts summed per service category by joining the lines to their
 * items and the items to their categories.
 */
#include "bench/history/HistoryStatements.h"

QList<HistoryStatement> historyStatements()
{
    return {
        { QStringLiteral("customers"), QStringLiteral("select count(*) from T_KH_INFO") },
        { QStringLiteral("sales"), QStringLiteral("select count(*), sum(N_S_MONEY) from T_KH_XS") },
        { QStringLiteral("lines by category"),
            QStringLiteral(
                "select b.WZLBMC, sum(l.N_PRO_SL), sum(l.N_PRO_JE) from T_KH_CP_XSJL l "
                "join JCGL_WZWH w on w.WZCODE = l.N_PRO_ID_FK join JCGL_WZLBWH b on b.WZLBCODE = w.WZLBCODE "
                "group by b.WZLBMC") },
    };
}
