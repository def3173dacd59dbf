/*
 * Implements JetDatabase on a DatabaseEngine chosen for each location: the "postgresql:" prefix
 * selects PgEngine, anything else SqliteEngine. Settings stored on the connection are handed to
 * the engine when it is selected and again whenever they change. Two flags track transactions:
 * m_wanted is set by beginTrans(), and m_active is set once ensureTransactionStarted() has really
 * begun one, from the first statement's beforeSteps callback or from nextBillNo(). Statements go
 * through run(); failures go through failWithEngine(), which clears both flags when the backend
 * has ended the transaction by itself. nextBillNo() advances counters in table DH on top of
 * query(), execute() and the same flags.
 */
#include "server/engine/JetDatabase.h"

#include "server/engine/PgEngine.h"
#include "server/engine/SqliteEngine.h"

#include "common/core/SqlQuote.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace qxd {

namespace {
const QLatin1String kPostgresPrefix("postgresql:");
} // namespace

// The prefix test is case-sensitive; any other location is treated as a SQLite file path.
bool isPostgresLocation(const QString& location)
{
    return location.startsWith(kPostgresPrefix);
}

QString postgresConnectionSettings(const QString& location)
{
    // A non-PostgreSQL location yields an empty string, not the path.
    return isPostgresLocation(location) ? location.mid(kPostgresPrefix.size()) : QString();
}

QString postgresLocation(const QString& connectionSettings)
{
    return kPostgresPrefix + connectionSettings;
}

JetDatabase::JetDatabase() = default;

bool JetDatabase::exists(const QString& location)
{
    return isPostgresLocation(location) ? PgEngine::databaseExists(location) : QFileInfo::exists(location);
}

bool JetDatabase::copyDatabase(const QString& from, const QString& to, QString* error)
{
    // An existing target is refused on either backend, so a copy never overwrites a database.
    if (exists(to)) {
        *error = QStringLiteral("数据库 %1 已经存在").arg(displayName(to));
        return false;
    }
    // A PostgreSQL target is copied by PgEngine. For a file target, the source is opened on
    // whichever backend its own location names, and that engine writes the copy.
    if (isPostgresLocation(to))
        return PgEngine::copyDatabase(from, to, error);
    JetDatabase source;
    if (source.open(from) && source.copyTo(to))
        return true;
    *error = source.errorString();
    return false;
}

bool JetDatabase::dropDatabase(const QString& location, QString* error)
{
    if (isPostgresLocation(location))
        return PgEngine::dropDatabase(location, error);
    // The database first: while it stays, its journal files must stay too.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        QFile file(location + suffix);
        // A missing file among the three is skipped. The first one that cannot be removed stops
        // the loop and leaves the later ones in place.
        if (QFileInfo::exists(file.fileName()) && !file.remove()) {
            *error = QStringLiteral("无法删除 %1：%2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}

QString JetDatabase::displayName(const QString& location)
{
    return isPostgresLocation(location) ? PgEngine::databaseName(location) : location;
}

JetDatabase::~JetDatabase()
{
    close();
}

// Replaces any previous engine and hands it the four stored settings. Setters called before open()
// therefore still take effect.
void JetDatabase::selectEngine(const QString& location)
{
    if (isPostgresLocation(location))
        m_engine = std::make_unique<PgEngine>();
    else
        m_engine = std::make_unique<SqliteEngine>();
    m_engine->setLimits(m_limits);
    m_engine->setGuarded(m_guarded);
    m_engine->setDeferredFlush(m_deferFlush);
    m_engine->setInterruptCheck(m_interruptCheck);
}

bool JetDatabase::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool JetDatabase::failWithEngine()
{
    // With no engine there is no backend message to take.
    m_error = m_engine ? m_engine->errorString() : QStringLiteral("数据库连接没有打开");
    // The backend ended a transaction that JetDatabase still counted as active. Both flags are
    // reset so a new beginTrans() is accepted, and the message tells the caller the work was
    // rolled back.
    if (m_engine && m_active && !m_engine->inTransaction()) {
        m_active = false;
        m_wanted = false;
        m_error += QStringLiteral("（事务已回滚）");
    }
    return false;
}

bool JetDatabase::open(const QString& location)
{
    close();
    m_error.clear();
    selectEngine(location);
    if (!m_engine->open(location)) {
        m_error = m_engine->errorString();
        // The engine is dropped on failure, so isOpen() stays false and later calls report the
        // connection as not open.
        m_engine.reset();
        return false;
    }
    m_path = location;
    return true;
}

bool JetDatabase::create(const QString& location)
{
    close();
    m_error.clear();
    selectEngine(location);
    if (!m_engine->create(location)) {
        m_error = m_engine->errorString();
        m_engine.reset();
        return false;
    }
    m_path = location;
    return true;
}

void JetDatabase::close()
{
    if (m_engine)
        m_engine->close();
    m_engine.reset();
    m_path.clear();
    // Both flags are reset, so the next database starts with no wanted transaction.
    m_wanted = m_active = false;
}

bool JetDatabase::isOpen() const
{
    return m_engine && m_engine->isOpen();
}

void JetDatabase::setLimits(const Limits& limits)
{
    // Kept while closed as well, so selectEngine() applies it at the next open.
    m_limits = limits;
    if (m_engine)
        m_engine->setLimits(limits);
}

void JetDatabase::setGuarded(bool guarded)
{
    m_guarded = guarded;
    if (m_engine)
        m_engine->setGuarded(guarded);
}

void JetDatabase::setDeferredFlush(bool deferred)
{
    m_deferFlush = deferred;
    if (m_engine)
        m_engine->setDeferredFlush(deferred);
}

void JetDatabase::setInterruptCheck(std::function<QString()> check)
{
    m_interruptCheck = std::move(check);
    if (m_engine)
        m_engine->setInterruptCheck(m_interruptCheck);
}

bool JetDatabase::flushDeferredCommits()
{
    // A closed connection has nothing to flush, which counts as success.
    if (!isOpen())
        return true;
    return m_engine->flushDeferredCommits() || failWithEngine();
}

bool JetDatabase::executeScript(const QString& nativeSql)
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    m_error.clear();
    return m_engine->executeScript(nativeSql) || failWithEngine();
}

bool JetDatabase::upgradeSchema()
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    return m_engine->upgradeSchema() || failWithEngine();
}

bool JetDatabase::installTypeGuards()
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    return m_engine->installTypeGuards() || failWithEngine();
}

bool JetDatabase::copyTo(const QString& path)
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    return m_engine->copyTo(path) || failWithEngine();
}

bool JetDatabase::autoNumberCounter(const QString& table, const QString& column, qint64* last)
{
    *last = 0;
    // *last is already 0, so a closed connection or a failed call reports 0.
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    return m_engine->autoNumberCounter(table, column, last) || failWithEngine();
}

bool JetDatabase::setAutoNumberCounter(const QString& table, const QString& column, qint64 last)
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    return m_engine->setAutoNumberCounter(table, column, last) || failWithEngine();
}

bool JetDatabase::rollBackStrayTransaction()
{
    // While a beginTrans() transaction is active, nothing counts as stray and nothing is rolled
    // back; false then means none was.
    if (!isOpen() || m_active)
        return false;
    return m_engine->rollBackStrayTransaction();
}

bool JetDatabase::ensureTransactionStarted()
{
    // Nothing wanted, or already begun: no BEGIN. Only the first statement after beginTrans()
    // reaches begin().
    if (!m_wanted || m_active)
        return true;
    if (!m_engine->begin())
        return failWithEngine();
    m_active = true;
    return true;
}

bool JetDatabase::beginTrans()
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    // A second beginTrans() fails and leaves the first transaction as it was.
    if (m_wanted)
        return fail(QStringLiteral("事务已经开始，不支持嵌套事务"));
    m_error.clear();
    m_wanted = true;
    return true;
}

bool JetDatabase::commitTrans()
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    if (!m_wanted)
        return fail(QStringLiteral("没有活动的事务，无法提交"));
    m_error.clear();
    // When no statement has run since beginTrans(), m_active is false and the commit only clears
    // the wanted mark, without calling the backend.
    if (m_active && !m_engine->commit()) {
        // A failed commit leaves nothing half-written: roll back and report.
        const QString message = m_engine->errorString();
        // rollbackTrans() clears m_error and resets both flags, so the commit's message is saved
        // first and reported instead.
        rollbackTrans();
        return fail(message);
    }
    m_wanted = m_active = false;
    return true;
}

bool JetDatabase::rollbackTrans()
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    if (!m_wanted)
        return fail(QStringLiteral("没有活动的事务，无法回滚"));
    m_error.clear();
    // Succeeds without a backend call when no statement began the transaction or the backend has
    // already ended it. The flags are reset even when the rollback fails.
    const bool ok = !m_active || !m_engine->inTransaction() || m_engine->rollback();
    if (!ok)
        m_error = m_engine->errorString();
    m_wanted = m_active = false;
    return ok;
}

bool JetDatabase::query(const QString& jetSql, RowSet& result)
{
    // Cleared first, so a failure never leaves an earlier result's rows in place.
    result = {};
    return run(jetSql, true, &result, nullptr, nullptr);
}

bool JetDatabase::queryEncoded(const QString& jetSql, QByteArray& wire, ResultParts* parts)
{
    wire.clear();
    RowSetEncoder encoder;
    RowSet header; // the columns only
    if (parts) {
        // Reset, so that the checks below reflect only this statement.
        parts->sent = false;
        parts->stopAsked = false;
    }
    if (!run(jetSql, true, &header, &encoder, nullptr, parts))
        return false;
    // When parts went ahead, the columns go into parts and wire carries only the rows left plus
    // their count in lastCount; otherwise wire holds the whole encoded result.
    if (parts && parts->sent) {
        parts->columns = RowSetEncoder::encodeColumns(header.columns);
        wire = encoder.takeRows(&parts->lastCount);
    } else {
        wire = encoder.finish(header.columns);
    }
    return true;
}

bool JetDatabase::execute(const QString& jetSql, qint64* rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = 0;
    return run(jetSql, false, nullptr, nullptr, rowsAffected);
}

bool JetDatabase::run(const QString& jetSql, bool wantRows, RowSet* result, RowSetEncoder* encoder,
    qint64* rowsAffected, ResultParts* parts)
{
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    m_error.clear();
    bool beginFailed = false;
    // Passed to the engine as beforeSteps, so the wanted transaction begins only after the
    // statement is accepted. beginFailed records that a false came from the begin.
    const auto begin = [&] {
        beginFailed = !ensureTransactionStarted();
        return !beginFailed;
    };
    if (m_engine->run(jetSql, wantRows, result, encoder, rowsAffected, parts, begin))
        return true;
    // A failed begin has already recorded its error through ensureTransactionStarted(), so that
    // error is kept as it stands.
    return beginFailed ? false : failWithEngine();
}
bool JetDatabase::nextBillNo(const QString& key, int mode, const QString& yyyymmdd, QString* number)
{
    *number = QString();
    if (!isOpen())
        return fail(QStringLiteral("数据库连接没有打开"));
    if (mode < 0 || mode > 2)
        return fail(QStringLiteral("编号方式 %1 无效").arg(mode));
    const QString where = QStringLiteral("select dh from DH where tableName= ") + sqlQuote(key);
    const QString today
        = yyyymmdd.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : yyyymmdd;
    RowSet rows;
    // Mode 2 only reads: no transaction and no lock. A key with no row yet gives an empty number
    // and success.
    if (mode == 2) {
        if (!query(where, rows))
            return false;
        if (!rows.rows.isEmpty())
            *number = valueText(rows.rows.first().first());
        return true;
    }

    // The read and the write happen under one write lock: inside the caller's
    // transaction when it has one, otherwise in a transaction of their own.
    const bool ownTransaction = !m_wanted;
    // With no beginTrans() pending, the counter runs in a transaction of its own. abandon() rolls
    // it back, or the end commits it.
    if (ownTransaction && !beginTrans())
        return false;
    const auto abandon = [&] {
        // Only a transaction opened here is rolled back; a caller's transaction is left for the
        // caller to end. m_error is saved because rollbackTrans() clears it.
        if (ownTransaction) {
            const QString message = m_error;
            rollbackTrans();
            m_error = message;
        }
        return false;
    };
    // Begins the transaction before the read, so lockCounter() and both statements run inside it.
    if (!ensureTransactionStarted())
        return abandon();
    if (!m_engine->lockCounter(key)) {
        // Sets m_error from the engine; abandon() then keeps that message.
        failWithEngine();
        return abandon();
    }

    // One read of the counter: its last number, or none yet.
    if (!query(where, rows))
        return abandon();
    const bool stored = !rows.rows.isEmpty();
    const QString last = stored ? valueText(rows.rows.first().first()) : QString();
    QString next;
    if (mode == 0) {
        // The day and its count: three digits, widened to four after the 999th
        // number of a day, so that a day's numbers never run into the next day's.
        int count = 0;
        // Only a value starting with today's digits continues the count; any other value starts at
        // 1. With D for today: D041 gives count 41 and D042; D999 gives D1000; a count of 9999 is
        // refused.
        if (last.startsWith(today)) {
            bool ok = false;
            count = last.mid(today.size()).toInt(&ok);
            if (!ok) {
                m_error = QStringLiteral("编号计数器 %1 的值无效").arg(key);
                return abandon();
            }
        }
        if (count >= 9999) {
            m_error = QStringLiteral("编号 %1 今天已用完 9999 个号码，请明天再新增").arg(key);
            return abandon();
        }
        // rightJustified pads to three digits but never cuts, so 1000 stays four digits.
        next = today + QString::number(count + 1).rightJustified(3, u'0');
    } else if (!stored) {
        // Mode 1 on a key with no row starts at 00000001.
        next = QStringLiteral("00000001");
    } else {
        bool ok = false;
        const qint64 previous = last.toLongLong(&ok);
        if (!ok) {
            m_error = QStringLiteral("编号计数器 %1 的值无效").arg(key);
            return abandon();
        }
        // For example, "00000041" becomes 41 and then "00000042". Past 99999999 the number grows
        // to nine digits, because rightJustified never truncates.
        next = QString::number(previous + 1).rightJustified(8, u'0');
    }
    // A key's first number inserts its row; later numbers update it.
    const QString write = !stored
        ? QStringLiteral("insert into dh(tableName, dh) values( %1,%2)").arg(sqlQuote(key), sqlQuote(next))
        : QStringLiteral("update dh set dh= %1 where tableName= %2").arg(sqlQuote(next), sqlQuote(key));
    if (!execute(write))
        return abandon();
    // A failed commit has already rolled back inside commitTrans(), so *number stays empty. Inside
    // a caller's transaction, the number holds only if the caller commits.
    if (ownTransaction && !commitTrans())
        return false;
    *number = next;
    return true;
}

} // namespace qxd
