#include "client/statistics/CustomerYingShou.h"

#include "client/customers/CustomerXinXi.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <iterator>

namespace qxd {

namespace {

const QString kQueryFailure = QStringLiteral("查询失败！");
const QString kTotalField = QStringLiteral("N_QF_TOTAL");

// The age buckets: up to `days` old, and the text shown for them; older than
// the last is "90天以上".
struct AgeBucket {
    int days;
    const char* text;
};
constexpr AgeBucket kBuckets[] = { { 30, "0-30天" }, { 60, "31-60天" }, { 90, "61-90天" } };
const char* const kOldestBucket = "90天以上";

// The bucket of an age expression, as nested iif from the youngest up; a sale
// without a date has no age and no bucket.
QString bucketExpression(const QString& days)
{
    QString expression = sqlQuote(QString::fromUtf8(kOldestBucket));
    for (auto bucket = std::rbegin(kBuckets); bucket != std::rend(kBuckets); ++bucket)
        expression = QStringLiteral("iif(%1 <= %2, %3, %4)")
                         .arg(days, QString::number(bucket->days), sqlQuote(QString::fromUtf8(bucket->text)),
                             expression);
    return QStringLiteral("iif(isnull(%1), '', %2)").arg(days, expression);
}

} // namespace

TFrmCustomerYingShou::TFrmCustomerYingShou(QWidget* parent)
    : TfrmPattern_qry(parent)
{
    setObjectName(QStringLiteral("FrmCustomerYingShou"));
    setWindowTitle(QStringLiteral("应收账款"));
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("销售日期："));
    // Every unpaid sale until the user narrows the period.
    DBDateTimeEditEh1->setBlank();
    DBDateTimeEditEh2->setBlank();
    LabeledEditKHMC
        = new LabeledEdit(QStringLiteral("LabeledEditKHMC"), QStringLiteral("客户名称："), Panel1);
    LabeledEditKHMC->setMinimumWidth(160);
    // Before the template's closing stretch.
    const int end = conditionsLayout()->count() - 1;
    conditionsLayout()->insertSpacing(end, 12);
    conditionsLayout()->insertWidget(end + 1, LabeledEditKHMC->EditLabel());
    conditionsLayout()->insertWidget(end + 2, LabeledEditKHMC);
    connect(ToolBtnClear, &QToolButton::clicked, LabeledEditKHMC, &QLineEdit::clear);
    addResultColumns();
    resize(980, 600);
    onQuery();
}

void TFrmCustomerYingShou::addResultColumns()
{
    DBGridTotal->addColumn(QStringLiteral("N_ID"), QStringLiteral("N_ID"), 0, {}, false);
    DBGridTotal->addColumn(QStringLiteral("N_KH_ID"), QStringLiteral("客户编码"), 90);
    DBGridTotal->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("客户名称"), 200);
    DBGridTotal->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 70);
    DBGridTotal->addColumn(QStringLiteral("N_TEL"), QStringLiteral("联系电话"), 100);
    DBGridTotal->addColumn(kTotalField, QStringLiteral("欠款总额"), 120, kMoneyFormat);
    DBGridTotal->addColumn(QStringLiteral("I_QF_NUM"), QStringLiteral("未付单数"), 70);
    DBGridTotal->addColumn(QStringLiteral("D_QF_OLDEST"), QStringLiteral("最早欠款日期"), 96, kDateFormat);
    DBGridTotal->addColumn(QStringLiteral("I_QF_DAYS"), QStringLiteral("欠款天数"), 70);
    DBGridTotal->addColumn(QStringLiteral("N_QF_AGE"), QStringLiteral("账龄"), 80);
    DBGridTotal->setFooter(QStringLiteral("N_KH_ID"), FooterCell::fixedText(QStringLiteral(" 合计：")));
    DBGridTotal->setFooter(QStringLiteral("N_KH_NAME"), FooterCell::rowCount());
    DBGridTotal->setFooter(QStringLiteral("I_QF_NUM"), FooterCell::sum());
}

QString TFrmCustomerYingShou::queryStatement(const QDate& today) const
{
    // Unpaid: still owing at least one cent. Amounts are summed in whole cents.
    QString sales
        = QStringLiteral("select N_KH_ID_FK, %1, count(*) as I_QF_NUM, min(D_DATE_S) as D_QF_OLDEST "
                         "from T_KH_XS where round(N_QF_MONEY * 100) > 0")
              .arg(money::sqlCentsSum(QStringLiteral("N_QF_MONEY"), kTotalField));
    // A day range as a range of the stored dates.
    if (!DBDateTimeEditEh1->isBlank())
        sales += QStringLiteral(" and D_DATE_S >= ") + sqlQuote(DBDateTimeEditEh1->dateText());
    if (!DBDateTimeEditEh2->isBlank())
        sales += QStringLiteral(" and D_DATE_S < ")
            + sqlQuote(DBDateTimeEditEh2->date().addDays(1).toString(Qt::ISODate));
    sales += QStringLiteral(" group by N_KH_ID_FK");

    const QString days = QStringLiteral("datediff('d', S.D_QF_OLDEST, %1)")
                             .arg(sqlQuote(today.toString(QStringLiteral("yyyy-MM-dd"))));
    // Sales of a customer no longer registered still count toward the total.
    QString sql = QStringLiteral(
        "select S.N_KH_ID_FK as N_ID, I.N_KH_ID, I.N_KH_NAME, I.N_YWYG_ID, I.N_TEL, S.%1, S.I_QF_NUM, "
        "S.D_QF_OLDEST, %2 as I_QF_DAYS, %3 as N_QF_AGE from (%4) as S "
        "left join T_KH_INFO as I on I.N_ID = S.N_KH_ID_FK")
                      .arg(kTotalField, days, bucketExpression(days), sales);
    const QString name = LabeledEditKHMC->text().trimmed();
    if (!name.isEmpty())
        sql += QStringLiteral(" where I.N_KH_NAME like ") + sqlQuote(u'%' + name + u'%');
    // The oldest debts first: they are chased first.
    return sql + QStringLiteral(" order by S.D_QF_OLDEST, I.N_KH_NAME");
}

void TFrmCustomerYingShou::onQuery()
{
    // Ages count to the server's date, the same for every workstation.
    RunShowingFailure(this, kQueryFailure, [this] {
        const QDate today
            = QDate::fromString(ServerDateText(QStringLiteral("Date")), QStringLiteral("yyyy-MM-dd"));
        OpenSQLText(*ADOQryTotal, queryStatement(today));
    });
    showTotal();
}

void TFrmCustomerYingShou::showTotal()
{
    // The total in whole cents, so it equals the sum of the amounts shown.
    qint64 cents = 0;
    const int field = ADOQryTotal->columnIndex(kTotalField);
    for (int row = 0; field >= 0 && row < ADOQryTotal->RecordCount(); ++row)
        cents += money::centsOf(ADOQryTotal->value(row, field));
    DBGridTotal->setFooter(
        kTotalField, FooterCell::fixedText(DisplayFormat(kMoneyFormat).numberText(double(cents) / 100.0)));
}

void TFrmCustomerYingShou::onBill()
{
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty() || ADOQryTotal->currentRow() < 0)
        return;
    // By the key: customer codes need not be unique, and either kind opens.
    const QString key = ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString();
    if (!openCustomerRegister(this, key))
        return;
    // The register may have changed the customer or its sales: the list again, on it.
    const QString statement = ADOQryTotal->commandText();
    RunShowingFailure(this, kQueryFailure, [&] {
        OpenSQLText(*ADOQryTotal, statement);
        ADOQryTotal->Locate(QStringLiteral("N_ID"), key);
    });
    showTotal();
}

} // namespace qxd
