/*
 * Serves a host program's data requests from a JetDatabase held in this process. Queries and
 * statements go straight to it, whatever provider is named. call() answers three server methods by
 * name. Every database failure is copied into m_error, so errorString() reports it.
 */
#include "server/engine/EngineConnection.h"

#include "common/core/DateText.h"

#include <QDate>

namespace qxd {

EngineConnection::EngineConnection(QObject* parent)
    : DataConnection(parent)
{
}

bool EngineConnection::openDatabase(const QString& path)
{
    if (m_db.open(path))
        return true;
    return failWithDatabase();
}

bool EngineConnection::failWithDatabase()
{
    m_error = m_db.errorString();
    return false;
}

bool EngineConnection::open(const QString&, const QString& sql, RowSet& rows)
{
    // The database's error is copied only when the query fails; failWithDatabase() always returns
    // false, so the result is the query's own.
    return m_db.query(sql, rows) || failWithDatabase();
}

bool EngineConnection::exec(const QString&, const QString& sql, qint64* affected)
{
    return m_db.execute(sql, affected) || failWithDatabase();
}

bool EngineConnection::call(const QString& method, const QCborArray& args, QCborValue* result)
{
    QCborValue value;
    // The word comes in args[0]. Any word other than the three transaction words leaves ok true
    // and is answered true without touching the database.
    if (method == QLatin1String("Sting")) {
        const QString word = args.at(0).toString();
        bool ok = true;
        if (word == QLatin1String("BeginTrans"))
            ok = m_db.beginTrans();
        else if (word == QLatin1String("CommitTrans"))
            ok = m_db.commitTrans();
        else if (word == QLatin1String("RollbackTrans"))
            ok = m_db.rollbackTrans();
        if (!ok)
            return failWithDatabase();
        value = true;
    } else if (method == QLatin1String("GetTime")) {
        value = nowText();
    } else if (method == QLatin1String("NextBillNo")) {
        const QString key = args.at(0).toString();
        // toInteger(-1) turns a missing or non-integer mode into -1, so it fails the range check
        // below like any mode outside 0..2.
        const qint64 mode = args.at(1).toInteger(-1);
        QString date = args.at(2).toString();
        if (key.isEmpty() || mode < 0 || mode > 2) {
            m_error = QStringLiteral("编号的键或方式无效");
            return false;
        }
        // An empty date becomes today's date as eight digits, which nextBillNo() uses as the day
        // prefix.
        if (date.isEmpty())
            date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QString number;
        if (!m_db.nextBillNo(key, int(mode), date, &number))
            return failWithDatabase();
        value = number;
    } else {
        m_error = QStringLiteral("本地数据库没有方法 %1").arg(method);
        return false;
    }
    if (result)
        *result = value;
    return true;
}

} // namespace qxd
