#pragma once
// The common functions that show something: failures, trees, the help page.
#include "common/commfunc/CommFunc.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qxd {

class DataError;

// Tells the user that an operation failed: `text`, then the reason on a line of
// its own. Silent for a lost connection: the error hook reports that and ends
// the program.
void ShowFailure(QWidget* parent, const QString& text, const DataError& error);

// Runs `work`; when the server or the data layer reports an error, tells the
// user `failureText` and the reason (ShowFailure) and returns false.
bool RunShowingFailure(QWidget* parent, const QString& failureText, const std::function<void()>& work);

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

// Opens the help page in the web browser. False when there is none or it cannot be opened.
bool OpenHelpPage();

} // namespace qxd
