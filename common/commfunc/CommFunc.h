#pragma once
#include <QString>

#include <functional>

namespace qxd {

class ClientDataSet;
class DataConnection;

// Asked by the entry template before deleting a whole document.
inline QString deleteWholeBillQuestion()
{
    return QStringLiteral("确实要删除整张单子吗？");
}

// Next number of a counter of table DH. Mode 0: daily numbers, this computer's
// date 'yyyymmdd' + a 3-digit counter; mode 1: sequential numbers of at least
// 8 digits; mode 2: the last number handed out, or empty; nothing is written.
// The server reads and advances the counter in one locked step (inside the
// caller's transaction when one is open), so two workstations never get the
// same number. Throws DataError (ConnectionLostError when the connection broke).
QString NextBillNo(const QString& key, int mode);
QString NextBillNo(DataConnection& connection, const QString& key, int mode);

// The smallest positive whole number that is not among `codesInUse`; codes
// that are not whole numbers are passed over.
QString firstFreeNumber(const QStringList& codesInUse);
// The first free number of column `column` of `table`, read through `dataSet`
// (its provider decides the database). Two workstations may get the same
// number: the table's key refuses the second save, which the user is told.
// Throws DataError.
QString FirstFreeCode(ClientDataSet& dataSet, const QString& table, const QString& column);

// Writes one row of the operation log with the server's time, the logged-in
// user and this computer. Never throws: a log entry that cannot be written is lost.
void WriteLog(const QString& subsystem, const QString& remark, const QString& event) noexcept;

// Runs `work` in one server transaction ("Sting" BeginTrans ... CommitTrans;
// "StingBaseZT" for the base database). A DataError from the work or the commit
// rolls the transaction back and is thrown on. Log rows written meanwhile stay:
// the log is another database.
// Writes == Held: its statements reach the server with the commit or with
// the first read that needs them, in one batch (a save costs one round trip
// and holds the database's write lock only while the server runs it); an
// error then surfaces at that point. AtOnce: each statement runs when called
// (an import that reports the failed line as it goes).
enum class TransactionWrites { Held, AtOnce };
void RunInTransaction(const std::function<void()>& work, const QString& stingMethod = QStringLiteral("Sting"),
    TransactionWrites writes = TransactionWrites::Held);

// Writes the log row of a change (remark, event) inside its transaction:
// the client's operation log, or a plug-in's own (the manufacturing T_LOG_M).
using LogWriter = std::function<void(const QString& remark, const QString& event)>;

// The save path of every change that is logged: one transaction (as
// RunInTransaction) running `work`, then the log row written by `writeLog`,
// then the commit. A DataError rolls back and is thrown on.
void RunLogged(const LogWriter& writeLog, const QString& remark, const QString& event,
    const std::function<void()>& work, const QString& stingMethod = QStringLiteral("Sting"));
// The same with the client's operation log under `subsystem` (WriteLog).
void RunLogged(const QString& subsystem, const QString& remark, const QString& event,
    const std::function<void()>& work, const QString& stingMethod = QStringLiteral("Sting"));

// Inserts `row` (an "insert into" statement of SqlRow) into `table` and reads
// back, in the same transaction, the auto-numbered N_ID of the newest row whose
// `ownerColumn` is `owner`, so another workstation's row for the same owner
// cannot be taken for it. Throws DataError.
qint64 InsertNumbered(
    const QString& table, const QString& insertStatement, const QString& ownerColumn, const QString& owner);

// The server's clock as it reports it ('yyyy-mm-dd hh:nn:ss'). Throws DataError.
QString ServerNow();
// The server's date 'yyyy-mm-dd' for "Date", date and time 'yyyy-mm-dd hh:nn:ss'
// for "DateTime", empty for any other kind. Throws DataError when the server's
// text is not a date.
QString ServerDateText(const QString& kind);

// The scrambled form of a password as table YH stores it.
QString EncodePassword(const QString& plain);

// The help page: the program folder's help/index.html, else the one beside the
// executable, else the installed one; empty when none exists.
QString helpPagePath();

// Copies the delivered layout report/<name> over the working copy print/<name>
// in the program folder (creating print/ when missing). False when it fails.
bool RestorePrintFormat(const QString& name);

} // namespace qxd
