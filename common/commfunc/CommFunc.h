#pragma once
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qxd {

class ClientDataSet;
class DataError;
class RemoteConnection;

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
QString NextBillNo(RemoteConnection& connection, const QString& key, int mode);

// Writes one row of the operation log with the server's time, the logged-in
// user and this computer. Never throws: a log entry that cannot be written is lost.
void WriteLog(const QString& subsystem, const QString& remark, const QString& event) noexcept;

// Runs `work` in one server transaction ("Sting" BeginTrans ... CommitTrans;
// "StingBaseZT" for the base database). A DataError from the work or the commit
// rolls the transaction back and is thrown on. Log rows written meanwhile stay:
// the log is another database.
void RunInTransaction(const std::function<void()>& work, const QString& stingMethod = QStringLiteral("Sting"));

// Tells the user that an operation failed: `text`, then the reason on a line of
// its own. Silent for a lost connection: the error hook reports that and ends
// the program.
void ShowFailure(QWidget* parent, const QString& text, const DataError& error);

// Runs `work`; when the server or the data layer reports an error, tells the
// user `failureText` and the reason (ShowFailure) and returns false.
bool RunShowingFailure(QWidget* parent, const QString& failureText, const std::function<void()>& work);

// The server's clock as it reports it ('yyyy-mm-dd hh:nn:ss'). Throws DataError.
QString ServerNow();
// The server's date 'yyyy-mm-dd' for "Date", date and time 'yyyy-mm-dd hh:nn:ss'
// for "DateTime", empty for any other kind. Throws DataError when the server's
// text is not a date.
QString ServerDateText(const QString& kind);

// One child row read by LoadTreeLevel: its display name and its code.
struct tree_date {
    QString name;
    QString code;
};

// Adds below `node` (top level when null) the rows of `table` whose parent
// column equals `value`, each with the children of its own code, and expands
// the tree. A row that is its own ancestor is shown once, not followed again.
// Throws DataError when the table cannot be read.
void LoadTreeLevel(const QString& value, QTreeWidgetItem* node, QTreeWidget* tree, const QString& table,
    const QString& parentColumn, const QString& nameColumn, const QString& codeColumn,
    ClientDataSet& dataSet);

// The scrambled form of a password as table YH stores it.
QString EncodePassword(const QString& plain);

// Copies the delivered layout report/<name> over the working copy print/<name>
// in the program folder (creating print/ when missing). False when it fails.
bool RestorePrintFormat(const QString& name);

// Opens the help page in the web browser. False when there is none or it cannot be opened.
bool OpenHelpPage();
// The help page: the program folder's help/index.html, else the one beside the
// executable, else the source tree's; empty when none exists.
QString helpPagePath();

} // namespace qxd
