/*
 * Shows data-layer failures to the user, fills a QTreeWidget from a table whose rows point to a
 * parent code, and opens the help page. RunShowingFailure runs the work and hands any DataError to
 * ShowFailure. LoadTreeLevel seeds a path with the start value and passes a TreeSource to the
 * recursive loadTreeLevel, which queries one level at a time through the caller's one data set.
 * OpenHelpPage takes its page from helpPagePath and says why it could not be opened.
 */
#include "common/commfunc/CommFuncUi.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/ui/Dialogs.h"

#include <QTreeWidget>
#include <QUrl>

namespace qxd {

void ShowFailure(QWidget* parent, const QString& text, const DataError& error)
{
    // The check is on the dynamic type, so any class derived from ConnectionLostError is silent as
    // well.
    if (dynamic_cast<const ConnectionLostError*>(&error))
        return;
    Dialogs::information(parent, text + u'\n' + error.message());
}

bool RunShowingFailure(QWidget* parent, const QString& failureText, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DataError& error) {
        ShowFailure(parent, failureText, error);
        return false;
    }
}

namespace {

// Holds the arguments that stay the same at every level of the recursion.
struct TreeSource {
    QTreeWidget* tree;
    QString table, parentColumn, nameColumn, codeColumn;
};

// `path` holds the codes from the top down to `value`; a child already on it
// would make the recursion endless.
void loadTreeLevel(const QString& value, QTreeWidgetItem* node, const TreeSource& source,
    ClientDataSet& dataSet, QStringList& path)
{
    // Each call reruns the query on the same data set, which replaces whatever the level above had
    // open.
    OpenSQLText(dataSet,
        QStringLiteral("select ") + source.codeColumn + QStringLiteral(", ") + source.nameColumn
            + QStringLiteral(" from ") + source.table + QStringLiteral(" where ") + source.parentColumn
            + QStringLiteral(" = ") + sqlQuote(value));
    // Read every row first: the recursion reuses the same data set.
    QList<tree_date> children;
    for (; !dataSet.Eof(); dataSet.Next())
        children.append({ dataSet.FieldByName(source.nameColumn).AsString(),
            dataSet.FieldByName(source.codeColumn).AsString() });
    for (const tree_date& child : children) {
        auto* item = node ? new QTreeWidgetItem(node, { child.name })
                          : new QTreeWidgetItem(source.tree, { child.name });
        item->setData(0, Qt::UserRole, child.code);
        // A code already on the path still gets its item but is not followed, so with rows A→B→A
        // the second A shows as a leaf; codes compare without case.
        if (path.contains(child.code, Qt::CaseInsensitive))
            continue;
        // Pushing before the recursion and popping after keeps only the current branch's ancestors
        // on the path, so siblings with the same code are each followed.
        path.append(child.code);
        loadTreeLevel(child.code, item, source, dataSet, path);
        path.removeLast();
    }
}

} // namespace

void LoadTreeLevel(const QString& value, QTreeWidgetItem* node, QTreeWidget* tree, const QString& table,
    const QString& parentColumn, const QString& nameColumn, const QString& codeColumn, ClientDataSet& dataSet)
{
    // Seeding the path with the start value keeps a child whose code equals it from loading the
    // same level again.
    QStringList path { value };
    loadTreeLevel(value, node, { tree, table, parentColumn, nameColumn, codeColumn }, dataSet, path);
    tree->expandAll();
}

bool OpenHelpPage()
{
    const QString page = helpPagePath();
    if (!page.isEmpty() && Dialogs::openUrl(QUrl::fromLocalFile(page)))
        return true;
    // The message tells a missing page apart from a page that exists but could not be opened.
    Dialogs::information(nullptr,
        page.isEmpty() ? QStringLiteral("找不到帮助页面 help/index.html！")
                       : QStringLiteral("无法打开帮助页面，请检查是否安装了网页浏览器。"));
    return false;
}

} // namespace qxd
