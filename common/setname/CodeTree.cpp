/*
 * Reads, edits and shows a table whose rows link to a parent row by code. CodeTreeTable builds its
 * statements from the table and column names it holds and runs them all on the shared query
 * frmDataModule->ADOQryComm, so each call replaces whatever that query held before. CodeTreeView
 * keeps its own copy of the table description, fills itself in load() and stores each row's code
 * in its node's UserRole data, which codeOf() and parentCodeFor() read back. CodeTreeDialog stacks
 * a tool bar over such a view and shows load failures instead of passing them on.
 */
#include "common/setname/CodeTree.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"

#include <QStyle>
#include <QVBoxLayout>

namespace qxd {

NameUniqueness CodeTreeTable::uniqueness(const QString& ownCode) const
{
    // An empty duplicateMessage yields a NameUniqueness with no table, which the name dialog reads
    // as "every name is accepted".
    if (duplicateMessage.isEmpty())
        return {};
    return { table, nameColumn, codeColumn, ownCode, duplicateMessage };
}

QString CodeTreeTable::insertRow(const QString& name, const QString& parentCode) const
{
    // Skip numbers that rows already hold (a counter behind its table), or every
    // insert would fail on the same code.
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    QString code;
    // Each pass draws a code and looks it up; the loop ends only when the lookup finds no row
    // holding it, and the insert below then uses that code.
    do {
        code = prefix + NextBillNo(table, 1);
        OpenSQLText(
            query, QStringLiteral("select %1 from %2 where %1 = %3").arg(codeColumn, table, sqlQuote(code)));
    } while (!query.IsEmpty());
    // The parent code is stored as given; for a top-level row callers pass the prefix, which is
    // what parentCodeFor() returns for the root.
    ExecSQLText(query,
        QStringLiteral("insert into %1(%2, %3, %4) values(%5, %6, %7)")
            .arg(table, codeColumn, nameColumn, parentColumn, sqlQuote(code), sqlQuote(name),
                sqlQuote(parentCode)));
    return code;
}

void CodeTreeTable::renameRow(const QString& code, const QString& name) const
{
    // Only the name changes; the code, and so every child row's link to this row, stays as it was.
    ExecSQLText(*frmDataModule->ADOQryComm,
        QStringLiteral("update %1 set %2 = %3 where %4 = %5")
            .arg(table, nameColumn, sqlQuote(name), codeColumn, sqlQuote(code)));
}

void CodeTreeTable::deleteRow(const QString& code) const
{
    // The statement removes only the row with this code; rows whose parent column holds it are not
    // touched by it.
    ExecSQLText(*frmDataModule->ADOQryComm,
        QStringLiteral("delete from %1 where %2 = %3").arg(table, codeColumn, sqlQuote(code)));
}

CodeTreeView::CodeTreeView(const CodeTreeTable& table, QWidget* parent)
    : QTreeWidget(parent)
    , m_table(table)
{
    setHeaderHidden(true);
    // No in-place editing: a node's text changes only when code sets it.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, &CodeTreeView::markCurrent);
}

void CodeTreeView::load(ClientDataSet& dataSet)
{
    clear();
    // The root gets no UserRole data, so codeOf() returns an empty string for it.
    auto* top = new QTreeWidgetItem(this, { QStringLiteral("All") });
    top->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    LoadTreeLevel(m_table.prefix, top, this, m_table.table, m_table.parentColumn, m_table.nameColumn,
        m_table.codeColumn, dataSet);
    // Every node, the root included, first gets the closed icon; setCurrentItem below then fires
    // markCurrent, which opens the root's.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    setCurrentItem(top);
}

QString CodeTreeView::codeOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QString CodeTreeView::parentCodeFor(const QTreeWidgetItem* node) const
{
    // Example: a department node returns its own code, while the root returns the prefix, so new
    // top-level rows get the same parent code as the existing ones.
    return isRoot(node) ? m_table.prefix : codeOf(node);
}

QTreeWidgetItem* CodeTreeView::addNode(QTreeWidgetItem* parent, const QString& name, const QString& code)
{
    auto* node = new QTreeWidgetItem(parent, { name });
    node->setData(0, Qt::UserRole, code);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // Expanding the parent keeps the new node visible before it becomes current.
    parent->setExpanded(true);
    setCurrentItem(node);
    return node;
}

void CodeTreeView::markCurrent(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // previous is null on the first selection and current is null when the tree is cleared, so
    // each is checked.
    if (previous)
        previous->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    if (current)
        current->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
}

CodeTreeDialog::CodeTreeDialog(const CodeTreeTable& table, QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
    , ToolBar1(new FormToolBar(this))
    , TreeViewDetail(new CodeTreeView(table, this))
{
    TreeViewDetail->setObjectName(QStringLiteral("TreeViewDetail"));
    auto* treeArea = new QVBoxLayout;
    treeArea->setContentsMargins(10, 6, 10, 10);
    treeArea->addWidget(TreeViewDetail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // Stretch factor 1 gives the tree all spare height below the tool bar.
    layout->addLayout(treeArea, 1);
}

void CodeTreeDialog::loadTree(const QString& failureText)
{
    try {
        TreeViewDetail->load(*frmDataModule->ADOQryComm);
    } catch (const DataError& error) {
        // Only DataError is caught; the tree keeps the root and whatever rows load() had added
        // before the failure.
        ShowFailure(this, failureText, error);
    }
}

} // namespace qxd
