/*
 * Writes sales, their lines and their repayments to the books, and reads a sale back. Each save
 * runs its statements inside one RunLogged call under the subsystem name. updateSale and
 * addRepayment call readSale inside that call, so received and owed are worked out from the stored
 * row. All SQL goes through the data module's shared command data set, so readSale copies its
 * fields out before the next statement reuses it. Amounts travel as whole cents and quantities as
 * ten-thousandths, and both are written through SqlRow as literals.
 */
#include "client/sales/SaleBook.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/RecordCard.h"

#include <QRegularExpression>

#include <limits>

namespace qxd::sales {

namespace {

// A quantity of 12.5 is held as 125000 units.
constexpr qint64 kQuantityScale = 10000; // four decimals
// lineAmountCents refuses any amount of this many cents or more.
constexpr qint64 kMaxCents = 1'000'000'000'000'000LL;

const QString kSubsystem = QStringLiteral("客户管理");

// readSale and repaymentsOf leave their results open on this shared data set, so a caller must
// take what it needs before the next statement runs on it.
ClientDataSet& command()
{
    return *frmDataModule->ADOQryComm;
}

QString amountLiteral(qint64 cents)
{
    return money::text(cents);
}

// A quantity in ten-thousandths.
std::optional<qint64> quantityUnits(const QString& text)
{
    // Up to nine whole digits and four decimals, and either side may be empty but not both: "12.5"
    // gives 125000, ".25" gives 2500, "7." gives 70000, while "." or "1.23456" give nothing.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{0,9})(?:\\.(\\d{0,4}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    QString fraction = match.captured(2);
    while (fraction.size() < 4)
        fraction += QLatin1Char('0');
    return match.captured(1).toLongLong() * kQuantityScale + fraction.toLongLong();
}

// " 欠费20元" or " 完成付款".
QString owedPart(qint64 owed)
{
    return owed != 0 ? QStringLiteral(" 欠费") + money::text(owed) + QStringLiteral("元")
                     : QStringLiteral(" 完成付款");
}

QString changePart(const QString& caption, qint64 before, qint64 after)
{
    // Empty when the amount did not change, so the note names only the amounts that moved.
    return before == after ? QString()
                           : caption + u'(' + money::text(before) + QStringLiteral("->") + money::text(after)
            + QStringLiteral(") ");
}

void insertLines(const SaleEntry& entry)
{
    // Lines are numbered from 1 in entry order, and the first bad line refuses the whole save with
    // its row number.
    for (int i = 0; i < entry.lines.size(); ++i) {
        const SaleLine& line = entry.lines[i];
        const auto amount = lineAmountCents(line.quantity, line.price);
        const auto price = money::parseCents(line.price);
        if (!amount || !price)
            throw RecordRefusal(QStringLiteral("第%1行服务的数量或价格不正确！").arg(i + 1));
        SqlRow row;
        // quantityUnits cannot fail here, since lineAmountCents has just parsed the same text;
        // 125000 units are stored as the number 12.5.
        row.set(QStringLiteral("N_ID"), QString::number(i + 1))
            .set(QStringLiteral("N_KH_ID_FK"), entry.customerKey)
            .set(QStringLiteral("N_XS_ID_FK"), entry.number)
            .set(QStringLiteral("N_PRO_ID_FK"), line.code)
            .setLiteral(QStringLiteral("N_PRO_SL"),
                QString::number(double(*quantityUnits(line.quantity)) / kQuantityScale, 'g', 15))
            .set(QStringLiteral("N_PRO_DW"), line.unit)
            .setLiteral(QStringLiteral("N_PRO_JE"), amountLiteral(*amount))
            .setLiteral(QStringLiteral("N_CS_MONEY"), amountLiteral(*price));
        ExecSQLText(command(), row.insertInto(QStringLiteral("T_KH_CP_XSJL")));
    }
}

// The columns both a new sale and a modification write.
SqlRow headerRow(const SaleEntry& entry, const SaleAmounts& amounts, const QString& remark)
{
    SqlRow row;
    // N_QF_MONEY is derived from the three amounts written beside it, and the register date comes
    // from the server, not the workstation.
    row.set(QStringLiteral("D_DATE_S"), entry.date)
        .set(QStringLiteral("N_YWYG_ID"), entry.salesperson)
        .set(QStringLiteral("N_KH_ID_FK"), entry.customerKey)
        .setLiteral(QStringLiteral("N_S_MONEY"), amountLiteral(amounts.receivable))
        .setLiteral(QStringLiteral("N_F_MONEY"), amountLiteral(amounts.received))
        .setLiteral(QStringLiteral("N_YH_MONEY"), amountLiteral(amounts.discount))
        .setLiteral(QStringLiteral("N_QF_MONEY"), amountLiteral(amounts.owed()))
        .set(QStringLiteral("N_M_ID"), entry.voucher)
        .set(QStringLiteral("N_REMARK"), remark)
        .set(QStringLiteral("D_R_DATE"), ServerDateText(QStringLiteral("Date")))
        .set(QStringLiteral("N_REG_NAME"), LoginUserName)
        .set(QStringLiteral("N_REG_ID_FK"), LoginUserCode);
    return row;
}

} // namespace

bool isQuantity(const QString& text)
{
    return quantityUnits(text).has_value();
}

std::optional<qint64> lineAmountCents(const QString& quantity, const QString& price)
{
    const auto units = quantityUnits(quantity);
    const auto cents = money::parseCents(price);
    // Negative prices are refused, and the pattern admits no negative quantity, so the rounding
    // below always rounds half up.
    if (!units || !cents || *cents < 0)
        return std::nullopt;
    qint64 product = 0;
    // Ten-thousandths times cents; the half-range bound leaves room for the rounding addition.
    // Quantity "1.5" at 235 cents gives 15000 × 235 = 3525000, plus 5000, divided by 10000 = 353
    // cents.
    if (__builtin_mul_overflow(*units, *cents, &product) || product > std::numeric_limits<qint64>::max() / 2)
        return std::nullopt;
    const qint64 rounded = (product + kQuantityScale / 2) / kQuantityScale;
    if (rounded >= kMaxCents)
        return std::nullopt;
    return rounded;
}

std::optional<StoredSale> readSale(const QString& number)
{
    ClientDataSet& sale = command();
    OpenSQLText(sale,
        QStringLiteral(
            "select N_S_MONEY, N_YH_MONEY, N_F_MONEY, N_QF_MONEY, N_REMARK, N_KH_ID_FK from T_KH_XS "
            "where N_ID = %1")
            .arg(sqlQuote(number)));
    if (sale.IsEmpty())
        return std::nullopt;
    const auto cents = [&sale](const char* column) {
        return money::centsOf(sale.FieldByName(QLatin1String(column)).Value());
    };
    StoredSale stored;
    stored.amounts = { cents("N_S_MONEY"), cents("N_YH_MONEY"), cents("N_F_MONEY") };
    // The owed column as stored is kept apart from amounts.owed(), which is recomputed from the
    // other three.
    stored.owed = cents("N_QF_MONEY");
    stored.remark = sale.FieldByName(QStringLiteral("N_REMARK")).AsString();
    stored.customerKey = sale.FieldByName(QStringLiteral("N_KH_ID_FK")).AsString();
    return stored;
}

QString overpaidMessage(const SaleAmounts& amounts)
{
    // Receivable 100.00, discount 10.00 and received 95.00 owe -5.00 and are refused; exactly zero
    // owed passes.
    if (amounts.owed() >= 0)
        return {};
    return QStringLiteral("实收金额(%1元)与优惠金额(%2元)之和大于应收金额(%3元)，不能保存！")
        .arg(money::text(amounts.received), money::text(amounts.discount), money::text(amounts.receivable));
}

qint64 receivedAfterChange(const SaleAmounts& loaded, const SaleAmounts& entered, qint64 storedReceived)
{
    // Only the form's own change is applied: loaded 50.00, entered 80.00 and 70.00 stored now
    // after a repayment elsewhere give 100.00, so that repayment stays.
    return storedReceived + (entered.received - loaded.received);
}

void insertSale(const SaleEntry& entry)
{
    // Checked before RunLogged is called, so an overpaid entry never reaches it.
    if (const QString refusal = overpaidMessage(entry.amounts); !refusal.isEmpty())
        throw RecordRefusal(refusal);
    // The new sale's remark ends with a bracketed note of its date and what is owed.
    const QString remark
        = entry.remark + QStringLiteral(" [") + entry.date + owedPart(entry.amounts.owed()) + u']';
    RunLogged(kSubsystem, QStringLiteral("新增产品销售单") + entry.number, QStringLiteral("新增"), [&] {
        SqlRow row = headerRow(entry, entry.amounts, remark);
        row.set(QStringLiteral("N_ID"), entry.number);
        // The header goes in before its lines, which carry its number.
        ExecSQLText(command(), row.insertInto(QStringLiteral("T_KH_XS")));
        insertLines(entry);
    });
}

SaleAmounts updateSale(const SaleEntry& entry, const SaleAmounts& loaded)
{
    SaleAmounts saved;
    RunLogged(kSubsystem, QStringLiteral("修改产品销售单") + entry.number, QStringLiteral("修改"), [&] {
        // Read inside the transaction: a repayment saved since the form
        // loaded the sale is part of what is stored now.
        const auto stored = readSale(entry.number);
        if (!stored)
            throw RecordRefusal(QStringLiteral("该销售单已被删除，不能保存！"));
        // Receivable and discount are taken as entered; only received is rebased on the stored
        // sale.
        saved = entry.amounts;
        saved.received = receivedAfterChange(loaded, entry.amounts, stored->amounts.received);
        if (const QString refusal = overpaidMessage(saved); !refusal.isEmpty())
            throw RecordRefusal(refusal);
        // The note compares the stored amounts with those being saved, not with what the form
        // loaded.
        const QString note = entry.date
            + changePart(QStringLiteral(" 应收金额"), stored->amounts.receivable, saved.receivable)
            + changePart(QStringLiteral("优惠金额"), stored->amounts.discount, saved.discount)
            + changePart(QStringLiteral("实收金额"), stored->amounts.received, saved.received)
            + owedPart(saved.owed());
        // Old lines are deleted and the entered ones inserted again with fresh numbers; the stored
        // remark, not the remark box, is kept and extended.
        ExecSQLText(command(),
            QStringLiteral("delete from T_KH_CP_XSJL where N_XS_ID_FK = %1").arg(sqlQuote(entry.number)));
        const SqlRow row = headerRow(entry, saved, stored->remark + QStringLiteral(" [") + note + u']');
        ExecSQLText(command(),
            row.updateOf(QStringLiteral("T_KH_XS"), QStringLiteral("N_ID = ") + sqlQuote(entry.number)));
        insertLines(entry);
    });
    // Its received amount differs from entry.amounts whenever another save changed the sale
    // meanwhile.
    return saved;
}

QString repaymentRefusal(qint64 amount, const SaleAmounts& stored)
{
    // A negative amount is a reversal that lowers what was received.
    if (amount == 0)
        return QStringLiteral("还款金额不能为0！");
    // With 30.00 owed, a repayment of 40.00 is refused; with 50.00 received, a reversal of -60.00
    // is refused.
    if (amount > stored.owed())
        return QStringLiteral("还款金额(%1元)大于欠款金额(%2元)，不能保存！")
            .arg(money::text(amount), money::text(stored.owed()));
    if (-amount > stored.received)
        return QStringLiteral("冲减金额(%1元)大于实收金额(%2元)，不能保存！")
            .arg(money::text(-amount), money::text(stored.received));
    return {};
}

qint64 addRepayment(const Repayment& repayment)
{
    qint64 owed = 0;
    RunLogged(
        kSubsystem, QStringLiteral("新增产品销售还款单") + repayment.number, QStringLiteral("新增"), [&] {
            // What is owed now, inside the transaction, not what the dialog was shown.
            const auto stored = readSale(repayment.saleNumber);
            if (!stored)
                throw RecordRefusal(QStringLiteral("该销售单已被删除，不能还款！"));
            if (const QString refusal = repaymentRefusal(repayment.amount, stored->amounts);
                !refusal.isEmpty())
                throw RecordRefusal(refusal);
            SqlRow row;
            row.set(QStringLiteral("N_ID"), repayment.number)
                .set(QStringLiteral("N_XS_ID"), repayment.saleNumber)
                .setLiteral(QStringLiteral("F_HK_MONEY"), amountLiteral(repayment.amount))
                .set(QStringLiteral("D_HK_DATE"), repayment.date)
                .set(QStringLiteral("N_YWRY_ID"), repayment.salesperson)
                .set(QStringLiteral("N_REG_NAME"), LoginUserName)
                .set(QStringLiteral("N_REG_ID_FK"), LoginUserCode)
                .set(QStringLiteral("D_REG_DATE"), ServerDateText(QStringLiteral("Date")))
                .set(QStringLiteral("N_REAMRK"), repayment.remark);
            // The repayment row goes in before the sale is updated, both inside the same logged
            // call.
            ExecSQLText(command(), row.insertInto(QStringLiteral("T_KH_XSHK")));
            // Receivable 100.00, discount 0 and received 70.00 owe 30.00; a repayment of 20.00
            // stores received 90.00 and owed 10.00, and 10.00 is returned.
            SaleAmounts after = stored->amounts;
            after.received += repayment.amount;
            owed = after.owed();
            const QString remark = stored->remark + QStringLiteral(" [") + repayment.date
                + QStringLiteral(" 还款") + money::text(repayment.amount) + owedPart(owed) + u']';
            SqlRow sale;
            sale.setLiteral(QStringLiteral("N_F_MONEY"), amountLiteral(after.received))
                .setLiteral(QStringLiteral("N_QF_MONEY"), amountLiteral(owed))
                .set(QStringLiteral("N_REMARK"), remark);
            ExecSQLText(command(),
                sale.updateOf(
                    QStringLiteral("T_KH_XS"), QStringLiteral("N_ID = ") + sqlQuote(repayment.saleNumber)));
        });
    return owed;
}

RepaymentsOf repaymentsOf(const QString& saleNumber)
{
    // The aggregate yields one row even for a sale without repayments.
    ClientDataSet& rows = command();
    OpenSQLText(rows,
        QStringLiteral("select count(*) as N, %1 from T_KH_XSHK where N_XS_ID = %2")
            .arg(money::sqlCentsSum(QStringLiteral("F_HK_MONEY"), QStringLiteral("TOTAL")),
                sqlQuote(saleNumber)));
    return { int(rows.FieldByName(QStringLiteral("N")).AsInteger()),
        money::centsOf(rows.FieldByName(QStringLiteral("TOTAL")).Value()) };
}

void deleteSale(const QString& saleNumber)
{
    const QString key = sqlQuote(saleNumber);
    RunLogged(kSubsystem, QStringLiteral("删除产品销售单") + saleNumber, QStringLiteral("删除"), [&] {
        // Lines and repayments are deleted before the header they refer to.
        ExecSQLText(command(), QStringLiteral("delete from T_KH_CP_XSJL where N_XS_ID_FK = %1").arg(key));
        ExecSQLText(command(), QStringLiteral("delete from T_KH_XSHK where N_XS_ID = %1").arg(key));
        ExecSQLText(command(), QStringLiteral("delete from T_KH_XS where N_ID = %1").arg(key));
    });
}

} // namespace qxd::sales
