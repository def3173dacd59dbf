#pragma once
// A sale in the books: its header T_KH_XS, its lines T_KH_CP_XSJL and its
// repayments T_KH_XSHK. Amounts are whole cents; received and owed are always
// worked out inside the save's transaction from what the database holds, so a
// repayment saved meanwhile on another workstation is never undone.
// Every function throws DataError (RecordRefusal for a refused entry, with
// the message to show) and leaves the books as they were.
#include <QList>
#include <QString>

#include <optional>

namespace qxd::sales {

// One line of a sale as the forms carry it.
struct SaleLine {
    QString code; // N_PRO_ID_FK, WZCODE
    QString name; // WZMC
    QString size; // WZGG
    QString model; // WZXH
    QString material; // WZCZ
    QString unit; // N_PRO_DW
    QString quantity; // N_PRO_SL, a plain decimal
    QString price; // N_CS_MONEY
    QString amount; // N_PRO_JE = quantity × price, in the general form
};

// A typed quantity: digits with at most one point and four decimals.
bool isQuantity(const QString& text);
// Quantity × price in cents, rounded half away from zero; nothing when either
// is not a plain decimal (price: at most two decimals) or the amount is too large.
std::optional<qint64> lineAmountCents(const QString& quantity, const QString& price);

// The amounts of a sale.
struct SaleAmounts {
    qint64 receivable = 0; // N_S_MONEY
    qint64 discount = 0; // N_YH_MONEY
    qint64 received = 0; // N_F_MONEY
    qint64 owed() const { return receivable - discount - received; }
};

// A sale's header as stored.
struct StoredSale {
    SaleAmounts amounts;
    qint64 owed = 0; // N_QF_MONEY as stored
    QString remark;
    QString customerKey;
};
// Reads sale `number`; nothing when it is not (or no longer) in the books.
std::optional<StoredSale> readSale(const QString& number);

// The refusal of amounts whose owed part would be negative; empty when they are sound.
QString overpaidMessage(const SaleAmounts& amounts);

// What "确定" of the sale form writes.
struct SaleEntry {
    QString number; // N_ID
    QString date; // D_DATE_S, 'yyyy-MM-dd'
    QString salesperson;
    QString customerKey;
    QString voucher; // N_M_ID
    QString remark; // the remark box: new sales only
    SaleAmounts amounts; // as entered
    QList<SaleLine> lines;
};

// The received amount a modification stores: the entered change of the
// received amount applied to what the database holds now.
qint64 receivedAfterChange(const SaleAmounts& loaded, const SaleAmounts& entered, qint64 storedReceived);

// Saves a new sale with its lines and its log row in one transaction.
void insertSale(const SaleEntry& entry);
// Saves a modification of sale `entry.number`, loaded with `loaded`: the lines
// are replaced, received and owed are recomputed from the stored sale and the
// note goes after the stored remark. Returns the amounts stored.
SaleAmounts updateSale(const SaleEntry& entry, const SaleAmounts& loaded);

// A repayment as the repayment dialog enters it.
struct Repayment {
    QString number; // N_ID, "HK" + 8 digits
    QString saleNumber;
    qint64 amount = 0;
    QString date; // 'yyyy-MM-dd'
    QString salesperson;
    QString remark;
};
// The refusal of a repayment against what is owed and received; empty when it may be saved.
QString repaymentRefusal(qint64 amount, const SaleAmounts& stored);
// Saves the repayment and raises the sale's received amount, lowers its owed
// amount and notes it in its remark, in one transaction. Returns what is owed afterwards.
qint64 addRepayment(const Repayment& repayment);

// The repayments of a sale: how many and their total.
struct RepaymentsOf {
    int count = 0;
    qint64 total = 0;
};
RepaymentsOf repaymentsOf(const QString& saleNumber);
// Deletes the sale with its lines and repayments and writes its log row, in one transaction.
void deleteSale(const QString& saleNumber);

} // namespace qxd::sales
