/*
 * Serves one workstation connection: handle() takes a decoded request map and answers with a map
 * tagged with the request's id, either running SQL on one of three providers, calling a named
 * method from a fixed table, or running a batch of such steps. Two account-set connections and a
 * private log connection share the server's statement limits and an interrupt check that ends
 * statements when the server stops or the peer disconnects. Most methods need a login, which opens
 * the account set and records a session. Methods report failure through m_error, which handle()
 * turns into an error response, and the destructor gives back what this object registered in the
 * shared ServerState.
 */
#include "server/core/TKHGL_FWQ.h"

#include "server/core/AccountSetFiles.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerState.h"
#include "server/core/UserAccounts.h"

#include "common/core/DateText.h"
#include "common/core/ProgramFolder.h"
#include "common/core/Protocol.h"
#include "server/engine/DataFolder.h"

#include <QDate>

#include <cerrno>
#include <sys/socket.h>
#include <utility>

namespace qxd {

namespace {
// A computer name is short; the list is shown in the server's window and log.
constexpr int kMaxWorkstationName = 100;

// The only provider names runOnProvider accepts; the match is exact and case-sensitive.
const QString kProviderComm = QStringLiteral("DataSetProvider1");
const QString kProviderLog = QStringLiteral("DataSetProviderLogFile");
const QString kProviderBase = QStringLiteral("DataSetProviderBase");

// Shared by open/exec requests and by every table method that needs a login.
const QString kLoginFirst = QStringLiteral("尚未登录：请先用帐套、用户名和密码登录");

// The kinds a table entry declares for its arguments; call() checks each received value against
// them.
enum class Arg { Text, Bytes, Integer, Map };

// Converts an argument as a dispatch call would: a whole number is accepted for
// a text and a text holding a whole number for a number. False when it does not fit.
bool convertArgument(const QCborValue& value, Arg kind, QCborValue* converted)
{
    // Examples: for Text, 42 becomes "42" and "abc" stays "abc"; for Integer, 17 stays 17 and the
    // text " 17 " becomes 17. On a mismatch `converted` may be left untouched, but call() stops at
    // the first false anyway.
    switch (kind) {
    case Arg::Text:
        if (value.isInteger())
            *converted = QString::number(value.toInteger());
        else if (value.isString())
            *converted = value;
        return value.isInteger() || value.isString();
    case Arg::Bytes:
        *converted = value;
        return value.isByteArray();
    case Arg::Map:
        *converted = value;
        return value.isMap();
    case Arg::Integer: {
        bool ok = value.isInteger();
        // A value that is neither an integer nor a string yields an empty text here, so toLongLong
        // fails and the argument is refused.
        const qint64 number = ok ? value.toInteger() : value.toString().trimmed().toLongLong(&ok);
        *converted = number;
        return ok;
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

// Used only to build the argument-mismatch message in call().
QString argumentKindName(Arg kind)
{
    switch (kind) {
    case Arg::Text:
        return QStringLiteral("文本");
    case Arg::Bytes:
        return QStringLiteral("字节数组");
    case Arg::Integer:
        return QStringLiteral("整数");
    case Arg::Map:
        return QStringLiteral("列表");
    }
    return {};
}
} // namespace

// Before its login a connection may only say who it is, ask whether the
// server is closing, list the account sets and log in.
enum class Access { LoggedIn, BeforeLogin };

// One method of IKHGL_FWQ: its name, the kinds of its arguments, the call,
// and whether it needs a login.
struct TKHGL_FWQ::Method {
    // Matched exactly against the request's method name.
    QString name;
    QList<Arg> args;
    // Receives the already converted arguments; a method that leaves `result` alone answers with
    // an undefined result.
    bool (*invoke)(TKHGL_FWQ& self, const QCborArray& args, QCborValue* result);
    // Entries that do not say otherwise need a login.
    Access access = Access::LoggedIn;
};

const QList<TKHGL_FWQ::Method>& TKHGL_FWQ::methods()
{
    using A = const QCborArray&;
    // Built once on first use; call() scans it in order, so the first entry with a given name
    // wins.
    static const QList<Method> table = {
        { QStringLiteral("SetZT"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.SetZT(a[0].toString()); } },
        { QStringLiteral("Sting"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.Sting(a[0].toString()); } },
        { QStringLiteral("StingBaseZT"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.StingBaseZT(a[0].toString()); } },
        { QStringLiteral("ConnectBaseZT"), {},
            [](TKHGL_FWQ& o, A, QCborValue*) { return o.ConnectBaseZT(); } },
        { QStringLiteral("FreeBaseZT"), {}, [](TKHGL_FWQ& o, A, QCborValue*) { return o.FreeBaseZT(); } },
        { QStringLiteral("CreateZT"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.CreateZT(a[0].toString()); } },
        { QStringLiteral("DelZT"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.DelZT(a[0].toString()); } },
        { QStringLiteral("GetTime"), {},
            [](TKHGL_FWQ&, A, QCborValue* r) {
                *r = nowText();
                return true;
            },
            Access::BeforeLogin },
        { QStringLiteral("GetClient"), { Arg::Text, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) { return o.GetClient(a[0].toString(), a[1].toString()); },
            Access::BeforeLogin },
        { QStringLiteral("IsTimeOver"), {},
            [](TKHGL_FWQ& o, A, QCborValue* r) {
                *r = o.m_state->isTimeOver();
                return true;
            },
            Access::BeforeLogin },
        { QStringLiteral("ListZT"), {}, [](TKHGL_FWQ& o, A, QCborValue* r) { return o.ListZT(r); },
            Access::BeforeLogin },
        { QStringLiteral("Login"), { Arg::Text, Arg::Text, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                return o.Login(a[0].toString(), a[1].toString(), a[2].toString(), r);
            },
            Access::BeforeLogin },
        { QStringLiteral("LoginTicket"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) { return o.LoginTicket(a[0].toString(), r); },
            Access::BeforeLogin },
        { QStringLiteral("AddUser"), { Arg::Text, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) { return o.AddUser(a[0].toString(), a[1].toString(), r); } },
        { QStringLiteral("ChangePassword"), { Arg::Text, Arg::Text, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                return o.ChangePassword(a[0].toString(), a[1].toString(), a[2].toString(), r);
            } },
        { QStringLiteral("DeleteLog"), { Arg::Text, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                return o.DeleteLog(a[0].toString(), a[1].toString(), r);
            } },
        { QStringLiteral("GetDir"), {}, [](TKHGL_FWQ& o, A, QCborValue* r) { return o.GetDir(r); } },
        { QStringLiteral("SendFile"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) { return o.SendFile(a[0].toString(), r); } },
        { QStringLiteral("SaveFileHw"), { Arg::Bytes, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue*) {
                return o.SaveFileHw(a[0].toByteArray(), a[1].toString());
            } },
        { QStringLiteral("NextBillNo"), { Arg::Text, Arg::Integer, Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                return o.NextBillNo(a[0].toString(), a[1].toInteger(), a[2].toString(), r);
            } },
        { QStringLiteral("BeginUpload"), { Arg::Text, Arg::Integer },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // The id is written even on failure, but handle() discards the result when the
                // call returns false, so only a successful begin hands its id to the workstation.
                qint64 id = 0;
                const bool ok
                    = o.documentResult(o.m_documents.beginUpload(a[0].toString(), a[1].toInteger(), &id));
                *r = id;
                return ok;
            } },
        { QStringLiteral("UploadChunk"), { Arg::Integer, Arg::Integer, Arg::Bytes },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // Reports the byte count received so far for the transfer, under the same rule: a
                // failed chunk sends back only the error.
                qint64 received = 0;
                const bool ok = o.documentResult(o.m_documents.uploadChunk(
                    a[0].toInteger(), a[1].toInteger(), a[2].toByteArray(), &received));
                *r = received;
                return ok;
            } },
        { QStringLiteral("FinishUpload"), { Arg::Integer, Arg::Text, Arg::Text, Arg::Map },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // On success the answer is the path under which the uploaded document was stored.
                QString path;
                const bool ok = o.documentResult(o.m_documents.finishUpload(
                    a[0].toInteger(), a[1].toString(), a[2].toString(), a[3].toMap(), &path));
                *r = path;
                return ok;
            } },
        { QStringLiteral("BeginDownload"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // The info map is whatever the document manager reports for the download it
                // opened.
                QCborMap info;
                const bool ok = o.documentResult(o.m_documents.beginDownload(a[0].toString(), &info));
                *r = info;
                return ok;
            } },
        { QStringLiteral("DownloadChunk"), { Arg::Integer, Arg::Integer },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                QByteArray bytes;
                const bool ok = o.documentResult(
                    o.m_documents.downloadChunk(a[0].toInteger(), a[1].toInteger(), &bytes));
                *r = bytes;
                return ok;
            } },
        { QStringLiteral("EndDownload"), { Arg::Integer },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // The digest is produced once the download ends and goes back as the call's
                // result.
                QString sha256;
                const bool ok = o.documentResult(o.m_documents.endDownload(a[0].toInteger(), &sha256));
                *r = sha256;
                return ok;
            } },
        { QStringLiteral("CancelTransfer"), { Arg::Integer },
            [](TKHGL_FWQ& o, A a, QCborValue*) {
                // No result value; only success or the document manager's error.
                return o.documentResult(o.m_documents.cancel(a[0].toInteger()));
            } },
        { QStringLiteral("DeleteDocument"), { Arg::Text },
            [](TKHGL_FWQ& o, A a, QCborValue* r) {
                // The notice text from the document manager is returned alongside success.
                QString notice;
                const bool ok = o.documentResult(o.m_documents.deleteDocument(a[0].toString(), &notice));
                *r = notice;
                return ok;
            } },
    };
    return table;
}

// The document manager works through the account-set connection and the file store under the
// program folder, with a size bound read from the ini.
TKHGL_FWQ::TKHGL_FWQ(ServerState* state)
    : m_state(state)
    , m_store(state->programFolder())
    , m_documents(m_store, ADOConnectionComm, maxDocumentBytesFromIni(state->programFolder()))
{
    // Every statement a workstation sends runs under the server's limits.
    const JetDatabase::Limits limits = statementLimitsFromIni(state->programFolder());
    // All three connections get the same limits, are guarded, and ask interruptReason() whenever
    // they check for interruption; the lambda captures this, which holds because the connections
    // are members of this object.
    for (JetDatabase* connection : { &ADOConnectionComm, &ADOConnectionBase, &m_logConnection }) {
        connection->setLimits(limits);
        connection->setGuarded(true);
        connection->setInterruptCheck([this] { return interruptReason(); });
    }
    // Log commits are held back until no account-set transaction is wanted.
    m_logConnection.setDeferredFlush(true); // see flushLogOutsideTransactions()
}

// While either account-set connection wants a transaction, the deferred log commits stay pending
// and this reports success; otherwise they are flushed now, and a flush failure becomes the
// request's error.
bool TKHGL_FWQ::flushLogOutsideTransactions()
{
    if (ADOConnectionComm.transactionWanted() || ADOConnectionBase.transactionWanted())
        return true;
    if (m_logConnection.flushDeferredCommits())
        return true;
    m_error = m_logConnection.errorString();
    return false;
}

// An empty text means the statement may go on. The server stopping takes precedence; without a
// known descriptor only that case can interrupt.
QString TKHGL_FWQ::interruptReason() const
{
    if (m_state->statementsInterrupted())
        return QStringLiteral("服务器正在停止，语句已中止");
    if (m_descriptor < 0)
        return {};
    // Peeking never takes a byte of the next request away from the socket.
    char byte = 0;
    // recv returns 0 when the peer closed the connection; any error other than "would block" or
    // "interrupted" also counts as gone, while waiting bytes of a next request count as still
    // connected.
    const ssize_t peeked = ::recv(int(m_descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    const bool gone
        = peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    return gone ? QStringLiteral("客户机的连接已断开，语句已中止") : QString();
}

// True while either account-set connection wants a transaction; the log connection is not
// considered.
bool TKHGL_FWQ::hasOpenTransaction() const
{
    return ADOConnectionComm.transactionWanted() || ADOConnectionBase.transactionWanted();
}

// Transfers and databases are closed first, which releases their retained files; then the
// workstation names and login tickets owned by this object are dropped from the shared state.
TKHGL_FWQ::~TKHGL_FWQ()
{
    closeConnections();
    m_state->forgetClientsOf(this);
    m_state->logins().forgetOwner(this);
}

void TKHGL_FWQ::closeConnections()
{
    // Transfers are aborted before the account-set connection they use is closed.
    m_documents.abortAll();
    closeDatabase(ADOConnectionComm);
    closeDatabase(ADOConnectionBase);
}

QCborMap TKHGL_FWQ::handle(const QCborMap& request)
{
    // A missing id reads as 0 and is echoed back as such.
    const qint64 id = request.value(QStringLiteral("id")).toInteger();
    const QString op = request.value(QStringLiteral("op")).toString();
    // Cleared per request, so an error from an earlier request never leaks into this answer.
    m_error.clear();
    QCborMap response;
    response.insert(QStringLiteral("id"), id);
    response.insert(QStringLiteral("ok"), true);
    if (op == QLatin1String("open") || op == QLatin1String("exec")) {
        const QCborValue provider = request.value(QStringLiteral("provider"));
        const QCborValue sql = request.value(QStringLiteral("sql"));
        if (!provider.isString() || !sql.isString())
            return protocol::errorResponse(id, QStringLiteral("请求缺少数据提供者名称或 SQL 语句"));
        if (!isLoggedIn())
            return protocol::errorResponse(id, kLoginFirst);
        QByteArray rows;
        qint64 affected = 0;
        // Only "open" returns rows; "exec" returns the affected count.
        const bool wantRows = op == QLatin1String("open");
        // A large result goes ahead in parts while SQLite steps.
        JetDatabase::ResultParts parts;
        // Each part carries more=true and the columns only in the first part. The return value
        // tells the database whether to keep stepping: a stop request from the workstation records
        // stopAsked and ends the stepping, as does a failed delivery.
        parts.send = [this, id, &parts, first = true](const QByteArray& partRows, qint64 count) mutable {
            QCborMap part;
            part.insert(QStringLiteral("id"), id);
            part.insert(QStringLiteral("ok"), true);
            part.insert(QStringLiteral("more"), true);
            // The columns go ahead too, so that the first rows can be shown.
            if (std::exchange(first, false))
                part.insert(QStringLiteral("columns"), parts.columns);
            part.insert(QStringLiteral("part"), partRows);
            part.insert(QStringLiteral("partRows"), count);
            const PartDelivery delivery = m_partSender(part);
            parts.stopAsked = delivery == PartDelivery::StopAsked;
            return delivery == PartDelivery::Sent;
        };
        // Parts are used only for "open" and only when a part sender is set; otherwise the whole
        // result comes back in one "rows" field.
        if (!runOnProvider(provider.toString(), sql.toString(), wantRows, &rows, &affected,
                wantRows && m_partSender ? &parts : nullptr))
            return protocol::errorResponse(id, m_error);
        // When parts already went out, the final answer carries the remaining rows as the last
        // part (without "more"), the columns again, and "stopped" when the workstation asked to
        // stop early.
        if (wantRows && parts.sent) {
            response.insert(QStringLiteral("columns"), parts.columns);
            response.insert(QStringLiteral("part"), rows);
            response.insert(QStringLiteral("partRows"), parts.lastCount);
            if (parts.stopAsked)
                response.insert(QStringLiteral("stopped"), true);
        } else if (wantRows) {
            response.insert(QStringLiteral("rows"), rows);
        } else
            response.insert(QStringLiteral("affected"), affected);
        return response;
    }
    if (op == QLatin1String("call")) {
        const QCborValue method = request.value(QStringLiteral("method"));
        const QCborValue args = request.value(QStringLiteral("args"));
        // Args may be absent: an undefined value converts to an empty array, which fits a method
        // that takes no arguments.
        if (!method.isString() || !(args.isArray() || args.isUndefined()))
            return protocol::errorResponse(id, QStringLiteral("请求缺少方法名称或参数表"));
        QCborValue result;
        if (!call(method.toString(), args.toArray(), &result))
            return protocol::errorResponse(id, m_error);
        response.insert(QStringLiteral("result"), result);
        return response;
    }
    if (op == QLatin1String("batch"))
        return handleBatch(id, request.value(QStringLiteral("steps")));
    return protocol::errorResponse(id, QStringLiteral("未知的请求类型“%1”").arg(op));
}

// Refuses a batch that is not an array, is empty, or has more than kMaxBatchSteps steps, before
// any step runs.
QCborMap TKHGL_FWQ::handleBatch(qint64 id, const QCborValue& steps)
{
    if (!steps.isArray() || steps.toArray().isEmpty())
        return protocol::errorResponse(id, QStringLiteral("批量请求缺少步骤"));
    const QCborArray list = steps.toArray();
    if (list.size() > protocol::kMaxBatchSteps)
        return protocol::errorResponse(id,
            QStringLiteral("批量请求有 %1 个步骤，超过了 %2 个的上限")
                .arg(list.size())
                .arg(protocol::kMaxBatchSteps));
    QCborArray results;
    // The log rows of a save are written after its other steps: the commit
    // that usually ends the batch then frees the account set's write lock
    // without waiting for the log. They are written whatever those steps do,
    // as they would have been in their place.
    QList<qsizetype> logRowsAfter;
    // Each step goes back through handle() with the batch's id, so it gets the same login and
    // provider checks; the id is removed from its answer. "open" and nested "batch" steps are
    // refused, so a batch never streams parts.
    const auto runStep = [&](qsizetype i) {
        QCborMap step = list.at(i).toMap();
        const QString op = step.value(QStringLiteral("op")).toString();
        // Only statements without rows and calls: a batch never sends parts.
        if (op != QLatin1String("exec") && op != QLatin1String("call"))
            return protocol::errorResponse(id, QStringLiteral("批量请求的步骤只能是语句或方法调用"));
        step.insert(QStringLiteral("id"), id);
        QCborMap answer = handle(step);
        answer.remove(QStringLiteral("id"));
        return answer;
    };
    // The deferred log steps fill the placeholder slots kept for them, and m_error is put back
    // afterwards, since those steps overwrite it.
    const auto writeLogRows = [&] {
        const QString error = m_error;
        for (const qsizetype i : std::as_const(logRowsAfter))
            results[i] = runStep(i);
        m_error = error;
    };
    // Example: steps [exec on DataSetProvider1, optional exec on the log, call Sting CommitTrans]
    // run in the order 0, 2, 1, while the results keep their original positions.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QCborMap step = list.at(i).toMap();
        const bool optional = step.value(QStringLiteral("optional")).toBool();
        if (optional && step.value(QStringLiteral("op")).toString() == QLatin1String("exec")
            && step.value(QStringLiteral("provider")).toString() == kProviderLog) {
            logRowsAfter.append(i);
            results.append(QCborMap());
            continue;
        }
        const QCborMap answer = runStep(i);
        // A failing optional step keeps its error answer and the batch goes on. The first failing
        // required step ends the batch: later steps do not run, the deferred log rows are still
        // written, and the answer is an error carrying that step's index instead of the results.
        if (!answer.value(QStringLiteral("ok")).toBool() && !optional) {
            writeLogRows();
            QCborMap failure = protocol::errorResponse(id, answer.value(QStringLiteral("error")).toString());
            failure.insert(QStringLiteral("step"), i);
            return failure;
        }
        results.append(answer);
    }
    writeLogRows();
    // A successful batch clears m_error, even when optional steps failed.
    m_error.clear();
    QCborMap response;
    response.insert(QStringLiteral("id"), id);
    response.insert(QStringLiteral("ok"), true);
    response.insert(QStringLiteral("results"), results);
    return response;
}

// Fills `rows` for a query or `affected` for a statement; on false, m_error holds the reason.
bool TKHGL_FWQ::runOnProvider(const QString& provider, const QString& sql, bool wantRows, QByteArray* rows,
    qint64* affected, JetDatabase::ResultParts* parts)
{
    if (provider == kProviderLog) {
        // The log goes through this object's own connection: with the log in
        // WAL mode a long read holds no one's writes, and a write made inside
        // a transaction of the account set is flushed to disk with the
        // transaction's end, not while the account set's write lock is held.
        if (!m_logConnection.isOpen() && !m_logConnection.open(logDatabasePath(m_state->programFolder()))) {
            if (!wantRows)
                return m_state->logExecute(sql, affected, &m_error);
            RowSet shared;
            if (!m_state->logQuery(sql, shared, &m_error))
                return false;
            *rows = shared.encode();
            return true;
        }
        // Only a query on the private log connection may stream parts.
        const bool done = wantRows ? m_logConnection.queryEncoded(sql, *rows, parts)
                                   : m_logConnection.execute(sql, affected);
        // A statement that left a transaction open on the log is rolled back and reported as an
        // error even when it succeeded itself.
        if (m_logConnection.rollBackStrayTransaction()) {
            m_error = QStringLiteral("操作日志的每条语句各自提交，不能在其中开始事务");
            return false;
        }
        if (!done) {
            m_error = m_logConnection.errorString();
            return false;
        }
        // Success also depends on the flush, which waits while an account-set transaction is
        // wanted.
        return flushLogOutsideTransactions();
    }
    JetDatabase* connection = provider == kProviderComm ? &ADOConnectionComm
        : provider == kProviderBase                     ? &ADOConnectionBase
                                                        : nullptr;
    if (!connection) {
        m_error = QStringLiteral("没有名为“%1”的数据提供者").arg(provider);
        return false;
    }
    // The message names the call that opens each connection: SetZT for the account set,
    // ConnectBaseZT for the base.
    if (!connection->isOpen()) {
        m_error = connection == &ADOConnectionComm
            ? QStringLiteral("%1 没有打开的数据库：请先用 SetZT 选择帐套").arg(provider)
            : QStringLiteral("%1 没有打开的数据库：请先调用 ConnectBaseZT").arg(provider);
        return false;
    }
    const bool ok
        = wantRows ? connection->queryEncoded(sql, *rows, parts) : connection->execute(sql, affected);
    // failWith() always returns false after recording the connection's error, so this returns ok.
    return ok || failWith(*connection);
}

// Arguments are checked before the login, so a caller that is not logged in and sends wrong
// arguments gets the argument message. Example for Login with one argument: "需要 3 个参数（文本，文本，文本），收到
// 1 个".
bool TKHGL_FWQ::call(const QString& name, const QCborArray& args, QCborValue* result)
{
    for (const Method& method : methods()) {
        if (method.name != name)
            continue;
        // The count must match exactly; missing arguments are never filled in.
        bool fits = args.size() == method.args.size();
        QCborArray converted;
        for (qsizetype i = 0; fits && i < args.size(); ++i) {
            QCborValue value;
            fits = convertArgument(args[i], method.args[i], &value);
            converted.append(value);
        }
        if (!fits) {
            QStringList kinds;
            for (const Arg kind : method.args)
                kinds.append(argumentKindName(kind));
            m_error = QStringLiteral("方法 %1 的参数不对：需要 %2 个参数（%3），收到 %4 个")
                          .arg(name)
                          .arg(method.args.size())
                          .arg(kinds.join(QStringLiteral("，")))
                          .arg(args.size());
            return false;
        }
        // Only table entries marked BeforeLogin pass without a login.
        if (method.access == Access::LoggedIn && !isLoggedIn()) {
            m_error = kLoginFirst;
            return false;
        }
        return method.invoke(*this, converted, result);
    }
    // No entry in the table has this name.
    m_error = QStringLiteral("服务器对象没有方法“%1”").arg(name);
    return false;
}

// Returns false so it can close an expression such as `return ok || failWith(...)`.
bool TKHGL_FWQ::failWith(const JetDatabase& connection)
{
    m_error = connection.errorString();
    return false;
}

// Does nothing for a closed connection, so calling it twice never releases a path twice; the path
// is read before close() and released after it, balancing the retain in openDatabase().
void TKHGL_FWQ::closeDatabase(JetDatabase& connection)
{
    if (!connection.isOpen())
        return;
    const QString path = connection.path();
    connection.close();
    m_state->releaseDatabase(path);
}

// The file is retained before opening, so the shared state already counts it as in use while it
// opens; a failed open releases it again and the connection stays closed. An invalid number also
// leaves it closed.
bool TKHGL_FWQ::openDatabase(JetDatabase& connection, const QString& number)
{
    // The previous database is released even when the new one fails to open.
    closeDatabase(connection);
    const QString n = normalizedAccountSetNumber(number);
    if (n.isEmpty()) {
        m_error = QStringLiteral("帐套号“%1”无效").arg(number);
        return false;
    }
    const QString path = accountSetPath(m_state->programFolder(), n);
    m_state->retainDatabase(path);
    if (connection.open(path))
        return true;
    m_state->releaseDatabase(path);
    return failWith(connection);
}

bool TKHGL_FWQ::transactionWord(JetDatabase& connection, const QString& word)
{
    // Only the exact words act; a word that does nothing still reports success, subject to the
    // flush.
    bool ok = true;
    if (word == QLatin1String("BeginTrans"))
        ok = connection.beginTrans();
    else if (word == QLatin1String("CommitTrans"))
        ok = connection.commitTrans();
    else if (word == QLatin1String("RollbackTrans"))
        ok = connection.rollbackTrans();
    // Any other word, also in another letter case, does nothing.
    ok = ok || failWith(connection);
    // The flush runs even when the word failed, and the result needs both: for example a
    // CommitTrans that ends the last open transaction writes the pending log commits now.
    return flushLogOutsideTransactions() && ok;
}

// m_session is used directly; the table marks SetZT as needing a login, so call() checks
// isLoggedIn() first.
bool TKHGL_FWQ::SetZT(const QString& ID)
{
    // A login holds for its own account set only.
    if (normalizedAccountSetNumber(ID) != m_session->accountSet) {
        m_error = QStringLiteral("已登录帐套 %1，不能打开帐套“%2”：请重新登录该帐套")
                      .arg(m_session->accountSet, ID);
        return false;
    }
    return openDatabase(ADOConnectionComm, ID);
}

bool TKHGL_FWQ::Sting(const QString& str)
{
    return transactionWord(ADOConnectionComm, str);
}

bool TKHGL_FWQ::StingBaseZT(const QString& str)
{
    return transactionWord(ADOConnectionBase, str);
}

bool TKHGL_FWQ::ConnectBaseZT()
{
    // The base is opened as account set "0" through the same path as any other set.
    return openDatabase(ADOConnectionBase, QStringLiteral("0"));
}

bool TKHGL_FWQ::FreeBaseZT()
{
    // Always succeeds, including when nothing was open.
    closeDatabase(ADOConnectionBase);
    return true;
}

bool TKHGL_FWQ::ListZT(QCborValue* result)
{
    QCborArray sets;
    if (!accounts::listAccountSets(*m_state, &sets, &m_error))
        return false;
    *result = sets;
    return true;
}

bool TKHGL_FWQ::Login(const QString& number, const QString& user, const QString& password, QCborValue* result)
{
    // Refused once the operator confirmed shutting down, before any attempt is counted.
    if (m_state->isTimeOver()) {
        m_error = QStringLiteral("服务器即将关闭，不再接受登录");
        return false;
    }
    int wait = 0;
    // Attempts are throttled per peer address, shared across connections through the login
    // registry.
    if (!m_state->logins().mayTry(m_peerAddress, &wait)) {
        m_error = QStringLiteral("这台电脑登录失败的次数太多，请 %1 秒后再试").arg(wait);
        return false;
    }
    const QString n = normalizedAccountSetNumber(number);
    const accounts::LoginOutcome outcome = accounts::logIn(*m_state, n, user, password);
    QCborMap answer;
    using Status = accounts::LoginOutcome::Status;
    // Only LoggedIn starts a session. Only WrongPassword counts as a failure for throttling. The
    // other outcomes return true with a status map, so the workstation reads the outcome from the
    // result rather than from an error.
    switch (outcome.status) {
    case Status::LoggedIn:
        return startSession({ n, outcome.userCode, outcome.userName }, result);
    case Status::WrongPassword:
        m_state->logins().noteFailure(m_peerAddress);
        answer.insert(QStringLiteral("status"), QStringLiteral("wrong"));
        break;
    case Status::NoAccountSet:
        answer.insert(QStringLiteral("status"), QStringLiteral("noset"));
        break;
    case Status::Unreadable:
        answer.insert(QStringLiteral("status"), QStringLiteral("broken"));
        break;
    }
    // A failed login leaves an earlier one of this connection as it was.
    answer.insert(QStringLiteral("message"), outcome.message);
    *result = answer;
    return true;
}

bool TKHGL_FWQ::LoginTicket(const QString& ticket, QCborValue* result)
{
    // A ticket lets another connection take over a session without the password; one that is
    // unknown or expired is refused.
    const std::optional<LoginSession> session = m_state->logins().redeem(ticket);
    if (!session) {
        m_error = QStringLiteral("登录凭据无效或已过期：请重新登录");
        return false;
    }
    return startSession(*session, result);
}

// The session is recorded only when its account set opened, and the answer carries a fresh ticket
// issued to this object, which the registry forgets when this object ends.
bool TKHGL_FWQ::startSession(const LoginSession& session, QCborValue* result)
{
    if (!openDatabase(ADOConnectionComm, session.accountSet))
        return false;
    m_session = session;
    QCborMap answer;
    answer.insert(QStringLiteral("status"), QStringLiteral("ok"));
    answer.insert(QStringLiteral("code"), session.userCode);
    answer.insert(QStringLiteral("name"), session.userName);
    answer.insert(QStringLiteral("ticket"), m_state->logins().issueTicket(this, session));
    *result = answer;
    return true;
}

bool TKHGL_FWQ::AddUser(const QString& name, const QString& password, QCborValue* result)
{
    qint64 code = 0;
    // The name is trimmed, the password is passed as given, and the new user's code becomes the
    // result.
    if (!accounts::addUser(*m_state, m_session->accountSet, name.trimmed(), password, &code, &m_error))
        return false;
    *result = code;
    return true;
}

bool TKHGL_FWQ::ChangePassword(
    const QString& name, const QString& oldPassword, const QString& newPassword, QCborValue* result)
{
    int wait = 0;
    // Throttled per peer address like Login; only a wrong old password counts as a failure.
    if (!m_state->logins().mayTry(m_peerAddress, &wait)) {
        m_error = QStringLiteral("这台电脑密码错误的次数太多，请 %1 秒后再试").arg(wait);
        return false;
    }
    using Change = accounts::PasswordChange;
    // Every outcome but Failed answers success with a word; Failed leaves the reason that
    // changePassword put in m_error and ends in an error response.
    switch (
        accounts::changePassword(*m_state, m_session->accountSet, name, oldPassword, newPassword, &m_error)) {
    case Change::Changed:
        *result = QStringLiteral("ok");
        return true;
    case Change::NoSuchUser:
        *result = QStringLiteral("nouser");
        return true;
    case Change::WrongPassword:
        m_state->logins().noteFailure(m_peerAddress);
        *result = QStringLiteral("wrong");
        return true;
    case Change::Failed:
        break;
    }
    return false;
}

bool TKHGL_FWQ::DeleteLog(const QString& from, const QString& to, QCborValue* result)
{
    qint64 affected = 0;
    // The result is the number of log rows deleted.
    if (!m_state->deleteLogDays(from, to, &affected, &m_error))
        return false;
    *result = affected;
    return true;
}

bool TKHGL_FWQ::CreateZT(const QString& ID)
{
    // Creating and deleting account-set files work through the shared state, with the reason in
    // m_error on failure.
    return createAccountSetFile(*m_state, ID, &m_error);
}

bool TKHGL_FWQ::DelZT(const QString& ZTName)
{
    return deleteAccountSetFile(*m_state, ZTName, &m_error);
}

bool TKHGL_FWQ::GetClient(const QString& Name, const QString& InOut)
{
    // A name that is blank after trimming, or longer than 100 characters counted untrimmed, is
    // refused before the list is touched.
    if (Name.trimmed().isEmpty() || Name.size() > kMaxWorkstationName) {
        m_error = QStringLiteral("工作站名称无效：不能为空，最长 %1 个字符").arg(kMaxWorkstationName);
        return false;
    }
    // False only when this connection already registered the most names allowed per owner.
    if (!m_state->updateClientList(Name, InOut, this)) {
        m_error = QStringLiteral("一个连接最多登记 %1 个工作站名称").arg(ServerState::kMaxNamesPerOwner);
        return false;
    }
    return true;
}

bool TKHGL_FWQ::GetDir(QCborValue* result)
{
    // The folder is created when missing, then its path is the result.
    if (!m_store.ensureFolder(&m_error))
        return false;
    *result = m_store.folder();
    return true;
}

bool TKHGL_FWQ::SendFile(const QString& PathName, QCborValue* result)
{
    QByteArray bytes;
    // The whole file is read into memory and returned as one byte array.
    if (!m_store.read(PathName, &bytes, &m_error))
        return false;
    *result = bytes;
    return true;
}

bool TKHGL_FWQ::SaveFileHw(const QByteArray& HwStream, const QString& EName)
{
    // No result value; only success or the store's error.
    return m_store.save(EName, HwStream, &m_error);
}

// Copies the document manager's error into m_error, so a failed document call reaches handle()
// like any other failure.
bool TKHGL_FWQ::documentResult(bool ok)
{
    if (!ok)
        m_error = m_documents.errorString();
    return ok;
}

bool TKHGL_FWQ::NextBillNo(const QString& key, qint64 mode, const QString& yyyymmdd, QCborValue* result)
{
    // Checked in order: key, then date, then mode; the first failure is reported.
    if (key.isEmpty()) {
        m_error = QStringLiteral("编号的键不能为空");
        return false;
    }
    // An empty date is allowed; otherwise it must be eight characters that name a real day, so
    // month 13 or day 32 are refused.
    if (!yyyymmdd.isEmpty()
        && (yyyymmdd.size() != 8 || !QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")).isValid())) {
        m_error = QStringLiteral("日期“%1”无效，应为 yyyymmdd").arg(yyyymmdd);
        return false;
    }
    if (mode < 0 || mode > 2) {
        m_error = QStringLiteral("编号方式 %1 无效（只能是 0、1 或 2）").arg(mode);
        return false;
    }
    QString number;
    // The cast to int cannot overflow because mode was just limited to 0..2.
    if (!ADOConnectionComm.nextBillNo(key, int(mode), yyyymmdd, &number))
        return failWith(ADOConnectionComm);
    *result = number;
    return true;
}

} // namespace qxd
