#pragma once
#include "common/setname/set_name.h"

#include <QDialog>
#include <QTreeWidget>

namespace qxd {

class ClientDataSet;
class FormToolBar;

// A table of named rows, each linked to its parent row by code, shown as a tree
// below a root "All": the departments, and the plug-ins' category tables.
// Statements find a row by its code, never by its name.
struct CodeTreeTable {
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString parentColumn;
    QString prefix; // new codes are prefix + NextBillNo(table, 1); top-level rows have it as parent code
    QString duplicateMessage; // the name dialog's answer to a name in use; empty: names may repeat

    // What the name dialog refuses; `ownCode` is the row being renamed.
    NameUniqueness uniqueness(const QString& ownCode = {}) const;
    // Each throws DataError, leaving the table as it was.
    QString insertRow(const QString& name, const QString& parentCode) const; // returns the new code
    void renameRow(const QString& code, const QString& name) const;
    void deleteRow(const QString& code) const;
};

// The read-only tree of a CodeTreeTable: every node keeps its row's code; the
// current node shows an open folder, the others a closed one.
class CodeTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CodeTreeView(const CodeTreeTable& table, QWidget* parent = nullptr);

    const CodeTreeTable& table() const { return m_table; }
    // Empties the tree and fills it: the root "All", every row below it, all
    // expanded; the root becomes current. Throws DataError.
    void load(ClientDataSet& dataSet);

    QTreeWidgetItem* root() const { return topLevelItem(0); }
    bool isRoot(const QTreeWidgetItem* node) const { return node && node == root(); }
    // The row a node stands for; empty for the root.
    static QString codeOf(const QTreeWidgetItem* node);
    // The parent code that rows added below `node` get: its code, the prefix for the root.
    QString parentCodeFor(const QTreeWidgetItem* node) const;
    // Adds the node of a new row below `parent` and makes it current.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& name, const QString& code);

private:
    void markCurrent(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    CodeTreeTable m_table;
};

// A fixed-size dialog of a tool bar over the tree of a CodeTreeTable: the tree
// forms and pickers. Descendants add their buttons and call loadTree().
class CodeTreeDialog : public QDialog {
    Q_OBJECT
public:
    CodeTreeDialog(const CodeTreeTable& table, QWidget* parent = nullptr);

    FormToolBar* ToolBar1;
    CodeTreeView* TreeViewDetail;

protected:
    // Reads the tree through ADOQryComm; a failure is reported with `failureText` and its reason.
    void loadTree(const QString& failureText);
};

} // namespace qxd
