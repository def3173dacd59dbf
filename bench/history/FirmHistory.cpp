/*
 * Builds the benchmark firm entirely in SQL. Each table gets one insert-select over a recursive
 * counter. Its text columns are chosen from fixed lists by CASE expressions keyed on the row
 * number, and its dates are counted back from today by multiplying the row number and reducing it
 * modulo three years, which scatters rows over the whole span. The statements are all built first
 * and then run in order inside one transaction. The first failure rolls everything back and
 * reports the engine's message together with the failing statement.
 */
#include "bench/history/FirmHistory.h"

#include "server/engine/JetDatabase.h"

#include <QStringList>

namespace {

// A choice among a list of texts by a row number, as an SQL CASE expression.
QString pick(const QStringList& texts, const QString& number)
{
    // The row number is reduced modulo the list size, so any expression cycles through the texts.
    // For example, three texts and "n / 7" give "(case (n / 7) % 3 when 0 then '…' when 1 … end)",
    // so seven consecutive rows share each text. Each text is spliced between single quotes as it
    // stands, so it must hold no quote of its own.
    QString sql = QStringLiteral("(case (%1) % %2").arg(number).arg(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        sql += QStringLiteral(" when %1 then '%2'").arg(i).arg(texts[i]);
    return sql + QStringLiteral(" end)");
}

// A date d days before today, as the engine stores dates.
QString daysAgo(const QString& days)
{
    // `days` is an SQL expression, not a number. With "42" it becomes the SQLite modifier '-42
    // days', and the result is a 'YYYY-MM-DD' text for the local date.
    return QStringLiteral("date('now', 'localtime', '-' || (%1) || ' days')").arg(days);
}

// Rows 1..n of a recursive counter, for insert-select.
QString counter(int n)
{
    // counter(3) yields c(n) with rows 1, 2 and 3. The `select 1` seed always runs, so even n = 0
    // yields one row. The trailing space lets the select be appended directly.
    return QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c where n < %1) ")
        .arg(n);
}

} // namespace

// `error` is written on every failure path, so it must not be null.
bool FirmHistory::fill(qxd::JetDatabase& db, QString* error) const
{
    // Twenty staff names; the staff codes below are numbered from this list's positions.
    const QStringList staff = { QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
        QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊"), QStringLiteral("赵敏"),
        QStringLiteral("黄强"), QStringLiteral("周杰"), QStringLiteral("吴婷"), QStringLiteral("徐明"),
        QStringLiteral("孙丽"), QStringLiteral("马超"), QStringLiteral("朱琳"), QStringLiteral("胡军"),
        QStringLiteral("郭峰"), QStringLiteral("何洁"), QStringLiteral("高翔"), QStringLiteral("林涛"),
        QStringLiteral("罗红") };
    const QStringList kinds = { QStringLiteral("集团客户"), QStringLiteral("个人客户") };
    const QStringList sources = { QStringLiteral("网络"), QStringLiteral("电话"), QStringLiteral("朋友介绍"),
        QStringLiteral("展会"), QStringLiteral("老客户") };
    const QStringList levels = { QStringLiteral("A级"), QStringLiteral("B级"), QStringLiteral("C级") };
    const QStringList phases = { QStringLiteral("洽谈"), QStringLiteral("签约"), QStringLiteral("服务中"),
        QStringLiteral("结束") };
    const QStringList provinces = { QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广东"),
        QStringLiteral("浙江"), QStringLiteral("四川"), QStringLiteral("湖北"), QStringLiteral("江苏") };
    const QStringList trades = { QStringLiteral("信息技术"), QStringLiteral("贸易"), QStringLiteral("制造"),
        QStringLiteral("餐饮"), QStringLiteral("教育"), QStringLiteral("医药") };
    const QStringList contactKinds = { QStringLiteral("电话"), QStringLiteral("拜访"), QStringLiteral("邮件"),
        QStringLiteral("客户报价") };
    const QStringList categories
        = { QStringLiteral("合同纠纷"), QStringLiteral("劳动争议"), QStringLiteral("知识产权"),
              QStringLiteral("公司法务"), QStringLiteral("婚姻家庭"), QStringLiteral("房产"),
              QStringLiteral("刑事辩护"), QStringLiteral("债权债务"), QStringLiteral("税务"),
              QStringLiteral("常年顾问"), QStringLiteral("交通事故"), QStringLiteral("医疗纠纷"),
              QStringLiteral("行政诉讼"), QStringLiteral("涉外"), QStringLiteral("破产重组") };

    // `span` is 1095 days, three years back from today, for the customer, sale and contact dates.
    const int services = 200;
    const int span = 3 * 365;
    QStringList statements;
    // Staff codes are zero-padded to three digits by taking the last three characters, e.g. n = 7
    // gives 'YG007'. Using "n - 1" gives row 1 the first name in the list.
    statements << QStringLiteral("insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) ") + counter(staff.size())
            + QStringLiteral("select 'YG' || substr('000000000' || (n), -3), %1, '01' from c")
                  .arg(pick(staff, QStringLiteral("n - 1")));
    // Fifteen categories with codes LB01 to LB15, all under the parent code 'CPLB'.
    statements << QStringLiteral("insert into JCGL_WZLBWH(WZLBCODE, WZLBMC, PARENTCODE) ")
            + counter(categories.size())
            + QStringLiteral("select 'LB' || substr('000000000' || (n), -2), %1, 'CPLB' from c")
                  .arg(pick(categories, QStringLiteral("n - 1")));
    // Two hundred service items, FW0001 to FW0200, each priced at 100 + n * 5 (n = 1 gives 105).
    // The category is 1 + n % 15, so n = 14 goes to LB15 and n = 15 wraps to LB01.
    statements << QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZDW, WZDJ, WZLBCODE, LRYGCODE) ")
            + counter(services)
            + QStringLiteral(
                "select 'FW' || substr('000000000' || (n), -4), '服务项目' || n, '次', 100 + n * 5, "
                "'LB' || substr('000000000' || (1 + n % %1), -2), 'admin' from c")
                  .arg(categories.size());
    // Customers: registered over three years, one in twenty lost.
    statements
        << QStringLiteral(
               "insert into T_KH_INFO(N_ID, D_R_DATE, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME, N_KH_LY, "
               "N_STATE, N_KH_JB, N_KY_PHASE, N_LIANXIREN, N_TEL, N_YWYG_ID, N_SF, N_CITY, N_HANGYE, "
               "N_REG_NAME, D_LS_DATE, N_LSYY) ")
            + counter(customers)
            + QStringLiteral(
                "select 'KH' || substr('000000000' || (n), -7), %1, 'C' || substr('000000000' || (n), -6), "
                "%2, "
                "'客户' || n, '客户' || n || '有限公司', %3, "
                "case when n % 20 = 0 then '流失' else '正常' end, %4, %5, '联系人' || n, "
                "'010-' || substr('000000000' || (n), -8), %6, %7, %7, %8, 'admin', "
                "case when n % 20 = 0 then %9 end, case when n % 20 = 0 then '价格原因' end from c")
                  .arg(daysAgo(QStringLiteral("(n * 7919) % %1").arg(span)), pick(kinds, QStringLiteral("n")),
                      pick(sources, QStringLiteral("n / 3")), pick(levels, QStringLiteral("n / 7")),
                      pick(phases, QStringLiteral("n / 11")), pick(staff, QStringLiteral("n / 13")),
                      pick(provinces, QStringLiteral("n / 17")), pick(trades, QStringLiteral("n / 19")),
                      daysAgo(QStringLiteral("(n * 31) % 400")));
    // Sales: amounts in cents made exact, a tenth of them still owing.
    statements
        << QStringLiteral(
               "insert into T_KH_XS(N_ID, D_DATE_S, D_DATE_E, N_YWYG_ID, N_KH_ID_FK, N_S_MONEY, N_F_MONEY, "
               "N_YH_MONEY, N_QF_MONEY, N_REG_NAME, D_R_DATE) ")
            + counter(sales)
            + QStringLiteral(
                "select 'XS' || substr('000000000' || (n), -8), %1, %1, %2, 'KH' || substr('000000000' || (1 "
                "+ (n * 104729) % %3), -7), "
                "(n % 5000) + 100.25, case when n % 10 = 0 then 50 else (n % 5000) + 100.25 end, 0, "
                "case when n % 10 = 0 then (n % 5000) + 50.25 else 0 end, 'admin', %1 from c")
                  .arg(daysAgo(QStringLiteral("(n * 6007) % %1").arg(span)),
                      pick(staff, QStringLiteral("n / 3")))
                  .arg(customers);
    // Lines: spread over the sales, several per sale.
    statements
        << QStringLiteral(
               "insert into T_KH_CP_XSJL(N_ID, N_KH_ID_FK, N_XS_ID_FK, N_PRO_ID_FK, N_PRO_SL, N_PRO_DW, "
               "N_CS_MONEY, N_PRO_JE, N_M_PER_ID_FK, D_R_DATE) ")
            + counter(lines)
            + QStringLiteral(
                "select n, x.N_KH_ID_FK, x.N_ID, 'FW' || substr('000000000' || (1 + n % %1), -4), 1 + n % 3, "
                "'次', "
                "100 + (n % %1) * 5, (1 + n % 3) * (100 + (n % %1) * 5), x.N_YWYG_ID, x.D_DATE_S "
                "from c join T_KH_XS x on x.N_ID = 'XS' || substr('000000000' || (1 + (n - 1) % %2), -8)")
                  .arg(services)
                  .arg(sales);
    // Each contact points at customer 1 + (n * 7907) % customers. With 100,000 customers, n = 1
    // gives 'KH0007908'. Its date is (n * 4001) % 1095 days back, so n = 1 gives 716 days ago. The
    // contact kind cycles with n, and each staff member takes five consecutive contacts in turn.
    statements << QStringLiteral(
                      "insert into T_KH_TOCH(N_KH_ID, D_T_DATE, N_TYPE, N_PER_ID_FK, N_TITLE, D_R_DATE) ")
            + counter(contacts)
            + QStringLiteral("select 'KH' || substr('000000000' || (1 + (n * 7907) % %1), -7), %2, %3, %4, "
                             "'联系' || n, %2 from c")
                  .arg(customers)
                  .arg(daysAgo(QStringLiteral("(n * 4001) % %1").arg(span)),
                      pick(contactKinds, QStringLiteral("n")), pick(staff, QStringLiteral("n / 5")));

    // Nothing has been written yet, so a failed begin needs no rollback.
    if (!db.beginTrans()) {
        *error = db.errorString();
        return false;
    }
    // The order is needed: the sale lines join T_KH_XS to take their customer, staff and date, so
    // sales must already be inserted when the lines run.
    for (const QString& sql : statements) {
        if (!db.execute(sql)) {
            *error = db.errorString() + QStringLiteral("\n") + sql;
            // Discards the tables inserted by the earlier statements, so a failed fill leaves none
            // of the firm behind.
            db.rollbackTrans();
            return false;
        }
    }
    // A failed commit reports only the engine's message, since no single statement is at fault.
    if (!db.commitTrans()) {
        *error = db.errorString();
        return false;
    }
    return true;
}
