/*
 * Shared data helpers built on the global frmDataModule: server-issued bill numbers, the lowest
 * unused numeric code, operation-log rows, transactions bracketed by
 * BeginTrans/CommitTrans/RollbackTrans calls to a named server method, numbered inserts, server
 * time, and file lookups for print formats and help. RunLogged nests inside RunInTransaction, so
 * the work and its log row commit or roll back together.
 */
#include "common/commfunc/CommFunc.h"

#include "common/core/DateText.h"
#include "common/core/Password.h"
#include "common/core/ProgramFolder.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <filesystem>

namespace qxd {

QString NextBillNo(const QString& key, int mode)
{
    return NextBillNo(*frmDataModule->connection(), key, mode);
}

QString NextBillNo(DataConnection& connection, const QString& key, int mode)
{
    // The server makes the number; the client only sends key, mode and today's date as yyyyMMdd.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCborValue number;
    if (!connection.call(QStringLiteral("NextBillNo"), { key, mode, today }, &number)) {
        // A lost connection is thrown as its own error type so callers can tell it from a refused
        // request.
        if (connection.connectionLost())
            throw ConnectionLostError(connection.errorString());
        throw DataError(connection.errorString());
    }
    return number.toString();
}

// Only codes that read as positive integers after trimming count; "A1", "0" and "-3" are ignored.
// Example: {"1", "2", " 3 ", "5"} marks 1, 2, 3 and 5 used, so "4" is returned; an empty list
// gives "1".
QString firstFreeNumber(const QStringList& codesInUse)
{
    QSet<qint64> used;
    for (const QString& code : codesInUse) {
        bool isNumber = false;
        const qint64 number = code.trimmed().toLongLong(&isNumber);
        if (isNumber && number > 0)
            used.insert(number);
    }
    qint64 free = 1;
    while (used.contains(free))
        ++free;
    return QString::number(free);
}

QString FirstFreeCode(ClientDataSet& dataSet, const QString& table, const QString& column)
{
    // Fields(0) is read for each row, so the statement must select exactly the one column.
    OpenSQLText(dataSet, QStringLiteral("select ") + column + QStringLiteral(" from ") + table);
    QStringList inUse;
    for (; !dataSet.Eof(); dataSet.Next())
        inUse.append(dataSet.Fields(0).AsString());
    return firstFreeNumber(inUse);
}

void WriteLog(const QString& subsystem, const QString& remark, const QString& event) noexcept
{
    try {
        if (!frmDataModule)
            return;
        // The server's clock through now(): no round trip of its own, and
        // inside a transaction the row goes with the commit.
        frmDataModule->connection()->execOptional(frmDataModule->ClientDataSetLogFile->providerName(),
            QStringLiteral(
                "insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values(now(),")
                + sqlQuote(subsystem) + u',' + sqlQuote(LoginUserName) + u',' + sqlQuote(event) + u','
                + sqlQuote(LocalComputerName) + u',' + sqlQuote(remark) + u')');
    } catch (...) {
        // The log is never worth failing the operation it records.
    }
}

// Only a DataError leads to the rollback call; any exception still ends held writes through the
// guard below before it propagates.
void RunInTransaction(const std::function<void()>& work, const QString& stingMethod, TransactionWrites writes)
{
    DataConnection* connection = frmDataModule->connection();
    const bool held = writes == TransactionWrites::Held;
    const auto sting
        = [&](const char* step) { frmDataModule->callServer(stingMethod, { QLatin1String(step) }); };
    if (held)
        connection->holdWrites();
    const auto endHolding = qScopeGuard([&] {
        if (held)
            connection->endHeldWrites();
    });
    try {
        // With held writes the begin goes through connection->call, which may be queued; otherwise
        // it is sent at once through callServer.
        if (held) {
            // Needs no answer: it goes with the transaction's first batch.
            if (!connection->call(stingMethod, { QStringLiteral("BeginTrans") }))
                throw DataError(connection->errorString());
        } else {
            sting("BeginTrans");
        }
        work();
        // Commit is sent only after work returns; a DataError from the commit itself also reaches
        // the rollback below.
        sting("CommitTrans");
    } catch (const DataError&) {
        // What was held and not sent is dropped; the rollback undoes the rest.
        if (held)
            connection->endHeldWrites();
        try {
            sting("RollbackTrans");
        } catch (const DataError&) {
            // The failure worth reporting is the first one.
        }
        // The original error is rethrown, after the rollback attempt, so callers see the failure
        // from work or commit.
        throw;
    }
}

void RunLogged(const LogWriter& writeLog, const QString& remark, const QString& event,
    const std::function<void()>& work, const QString& stingMethod)
{
    RunInTransaction(
        [&] {
            // The log row is written after the work, inside the same transaction, so a failed
            // operation leaves no log entry.
            work();
            writeLog(remark, event);
        },
        stingMethod);
}

void RunLogged(const QString& subsystem, const QString& remark, const QString& event,
    const std::function<void()>& work, const QString& stingMethod)
{
    RunLogged([&](const QString& r, const QString& e) { WriteLog(subsystem, r, e); }, remark, event, work,
        stingMethod);
}

qint64 InsertNumbered(
    const QString& table, const QString& insertStatement, const QString& ownerColumn, const QString& owner)
{
    qint64 number = 0;
    // Insert and read-back share one transaction, so max(N_ID) for this owner is taken before the
    // commit and is returned as the new row's number.
    RunInTransaction([&] {
        ExecSQLText(*frmDataModule->ADOQryComm, insertStatement);
        ClientDataSet& read = *frmDataModule->ADOQryComm2;
        OpenSQLText(read,
            QStringLiteral("select max(N_ID) from %1 where %2 = %3")
                .arg(table, ownerColumn, sqlQuote(owner)));
        number = read.Fields(0).AsInteger();
    });
    return number;
}

QString ServerNow()
{
    return frmDataModule->callServerText(QStringLiteral("GetTime"));
}

QString ServerDateText(const QString& kind)
{
    const bool dateOnly = kind == QLatin1String("Date");
    // Only "Date" and "DateTime" are accepted; any other kind returns an empty string without
    // asking the server.
    if (!dateOnly && kind != QLatin1String("DateTime"))
        return {};
    const QString serverText = ServerNow();
    const DateValue now = parseDateText(serverText);
    // Server text that does not parse as a date is an error, not an empty result.
    if (!now.isValid())
        throw DataError(QStringLiteral("服务器时间“%1”不是有效的日期时间").arg(serverText));
    return now.value.toString(
        dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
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
    // The source must be an existing file in report/; the print folder is created when missing.
    if (!QFileInfo(source).isFile() || !QDir().mkpath(folder + QStringLiteral("print")))
        return false;
    std::error_code error;
    // An existing copy is overwritten; failure comes back through the error code, never as an
    // exception, and gives false.
    std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
        QFile::encodeName(folder + QStringLiteral("print/") + name).toStdString(),
        std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

QString helpPagePath()
{
    // Searched in order: the program folder, the executable's folder, then the delivered folder
    // when there is one; the first existing file is returned as an absolute path, an empty string
    // when none exists.
    QStringList candidates = {
        programFolder() + QStringLiteral("help/index.html"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html"),
    };
    if (const QString delivered = deliveredFolder(); !delivered.isEmpty())
        candidates.append(delivered + QStringLiteral("help/index.html"));
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return {};
}

} // namespace qxd
