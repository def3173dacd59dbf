#include "CommFunc.h"

#include <ClientDataSet.h>
#include <DataErrors.h>
#include <DataModule.h>
#include <DateText.h>
#include <Dialogs.h>
#include <LoginState.h>
#include <Password.h>
#include <ProgramFolder.h>
#include <SqlQuote.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <filesystem>

namespace qxd {

QString NextBillNo(const QString& key, int mode)
{
    return NextBillNo(*frmDataModule->SocketConnection1, key, mode);
}

QString NextBillNo(RemoteConnection& connection, const QString& key, int mode)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCborValue number;
    if (!connection.call(QStringLiteral("NextBillNo"), { key, mode, today }, &number)) {
        if (connection.connectionLost())
            throw ConnectionLostError(connection.errorString());
        throw DataError(connection.errorString());
    }
    return number.toString();
}

void WriteLog(const QString& subsystem, const QString& remark, const QString& event) noexcept
{
    try {
        if (!frmDataModule)
            return;
        const QString time = ServerNow();
        ExecSQLText(*frmDataModule->ClientDataSetLogFile,
            QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values(")
                + sqlQuote(time) + u',' + sqlQuote(subsystem) + u',' + sqlQuote(LoginUserName) + u','
                + sqlQuote(event) + u',' + sqlQuote(LocalComputerName) + u',' + sqlQuote(remark) + u')');
    } catch (...) {
        // The log is never worth failing the operation it records.
    }
}

void RunInTransaction(const std::function<void()>& work, const QString& stingMethod)
{
    const auto sting = [&](const char* step) { frmDataModule->callServer(stingMethod, { QLatin1String(step) }); };
    try {
        sting("BeginTrans");
        work();
        sting("CommitTrans");
    } catch (const DataError&) {
        try {
            sting("RollbackTrans");
        } catch (const DataError&) {
            // The failure worth reporting is the first one.
        }
        throw;
    }
}

void ShowFailure(QWidget* parent, const QString& text, const DataError& error)
{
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

QString ServerNow()
{
    return frmDataModule->callServerText(QStringLiteral("GetTime"));
}

QString ServerDateText(const QString& kind)
{
    const bool dateOnly = kind == QLatin1String("Date");
    if (!dateOnly && kind != QLatin1String("DateTime"))
        return {};
    const QString serverText = ServerNow();
    const DateValue now = parseDateText(serverText);
    if (!now.isValid())
        throw DataError(QStringLiteral("服务器时间“%1”不是有效的日期时间").arg(serverText));
    return now.value.toString(
        dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {

struct TreeSource {
    QTreeWidget* tree;
    QString table, parentColumn, nameColumn, codeColumn;
};

// `path` holds the codes from the top down to `value`; a child already on it
// would make the recursion endless.
void loadTreeLevel(const QString& value, QTreeWidgetItem* node, const TreeSource& source,
    ClientDataSet& dataSet, QStringList& path)
{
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
        if (path.contains(child.code, Qt::CaseInsensitive))
            continue;
        path.append(child.code);
        loadTreeLevel(child.code, item, source, dataSet, path);
        path.removeLast();
    }
}

} // namespace

void LoadTreeLevel(const QString& value, QTreeWidgetItem* node, QTreeWidget* tree, const QString& table,
    const QString& parentColumn, const QString& nameColumn, const QString& codeColumn, ClientDataSet& dataSet)
{
    QStringList path { value };
    loadTreeLevel(value, node, { tree, table, parentColumn, nameColumn, codeColumn }, dataSet, path);
    tree->expandAll();
}

QString EncodePassword(const QString& plain)
{
    return encodePassword(plain);
}

bool RestorePrintFormat(const QString& name)
{
    // Only a file name: never a path that leaves the two folders.
    if (name.isEmpty() || QFileInfo(name).fileName() != name || name == QLatin1String(".."))
        return false;
    const QString folder = programFolder();
    const QString source = folder + QStringLiteral("report/") + name;
    if (!QFileInfo(source).isFile() || !QDir().mkpath(folder + QStringLiteral("print")))
        return false;
    std::error_code error;
    std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
        QFile::encodeName(folder + QStringLiteral("print/") + name).toStdString(),
        std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

QString helpPagePath()
{
    const QStringList candidates = {
        programFolder() + QStringLiteral("help/index.html"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html"),
        QStringLiteral(QXD_SOURCE_DIR "/resources/help/index.html"),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

bool OpenHelpPage()
{
    const QString page = helpPagePath();
    if (!page.isEmpty() && Dialogs::openUrl(QUrl::fromLocalFile(page)))
        return true;
    Dialogs::information(nullptr,
        page.isEmpty() ? QStringLiteral("找不到帮助页面 help/index.html！")
                       : QStringLiteral("无法打开帮助页面，请检查是否安装了网页浏览器。"));
    return false;
}

} // namespace qxd
