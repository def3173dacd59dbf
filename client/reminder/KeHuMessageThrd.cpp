/*
 * Runs the reminder polling on its own thread. run connects, logs in with the ticket, then calls
 * pollOnce and waits m_pollMs, over and over, until a stop is requested or a call fails. pollOnce
 * asks the server for its time, selects the active main reminders for everybody or the current
 * user dated after the last look up to that time, and emits their text. It then blocks until
 * acknowledge or requestStop releases the semaphore. The user name is shared with the UI thread
 * under m_mutex, and m_stop and m_acknowledged carry the stop request and the acknowledgement
 * between threads.
 */
#include "client/reminder/KeHuMessageThrd.h"

#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"
#include "common/net/RemoteConnection.h"

namespace qxd {

KeHuMessage::KeHuMessage(const Target& target, const QString& userName, QObject* parent)
    : QThread(parent)
    , m_target(target)
    , m_userName(userName)
{
}

KeHuMessage::~KeHuMessage()
{
    // The flag plus the semaphore release ends a wait in waitOrStop or in pollOnce, so wait()
    // returns before the members are destroyed.
    requestStop();
    wait();
}

void KeHuMessage::setUserName(const QString& userName)
{
    QMutexLocker lock(&m_mutex);
    m_userName = userName;
}

QString KeHuMessage::userName() const
{
    QMutexLocker lock(&m_mutex);
    return m_userName;
}

void KeHuMessage::acknowledge()
{
    m_acknowledged.release();
}

void KeHuMessage::requestStop()
{
    m_stop = true;
    m_acknowledged.release(); // wakes a wait for the box or for the next second
}

bool KeHuMessage::waitOrStop(int ms)
{
    // The semaphore doubles as the wake-up for a stop request.
    m_acknowledged.tryAcquire(1, ms);
    // The result tells run whether to go on: false once a stop was requested.
    return !m_stop;
}

QString KeHuMessage::reminderText(const QList<Reminder>& due)
{
    QString text;
    // For example, two rows give "1. 提醒对象:…" and "2. 提醒对象:…", with an empty line between them.
    for (qsizetype i = 0; i < due.size(); ++i) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QString::number(i + 1) + QStringLiteral(". 提醒对象:") + due[i].object + u'\n'
            + QStringLiteral("   客户名称：") + due[i].customer + u'\n' + QStringLiteral("   提醒内容：")
            + due[i].content;
    }
    return text;
}

bool KeHuMessage::pollOnce(RemoteConnection& connection, QString& lastChecked)
{
    QCborValue time;
    // A failed call returns false, and run then reports connection.errorString() through failed.
    if (!connection.call(QStringLiteral("GetTime"), {}, &time))
        return false;
    const QString now = time.toString();
    const DateValue nowValue = parseDateText(now);
    // A time that does not parse closes the connection and ends the thread like a failed call.
    if (!nowValue.isValid()) {
        connection.close();
        return false;
    }
    // The seconds after the last look up to the server's current second.
    if (lastChecked.isEmpty())
        lastChecked = formatDateText({ nowValue.value.addSecs(-1), true });
    const QString sql = QStringLiteral(
        "select T_KH_ACTION.*,N_KH_S_NAME from T_KH_ACTION left join T_KH_INFO on T_KH_INFO.N_ID = "
        "T_KH_ACTION.N_KH_ID_FK WHERE T_KH_ACTION.N_LOG = '主'  and N_ACCPET = '是'"
        "  and D_DATE > %1 and D_DATE <= %2  and (N_OBJECT = '全体人员' or N_OBJECT = %3) "
        "order by D_DATE")
                            .arg(sqlQuote(lastChecked), sqlQuote(now), sqlQuote(userName()));
    RowSet rows;
    if (!connection.open(QStringLiteral("DataSetProvider1"), sql, rows))
        return false;
    // The next window starts at this second. Because it is set before the box is shown, reminders
    // falling due while the box is open go into the next look.
    lastChecked = now;
    QList<Reminder> due;
    const int object = rows.columnIndex(QStringLiteral("N_OBJECT"));
    const int customer = rows.columnIndex(QStringLiteral("N_KH_S_NAME"));
    const int content = rows.columnIndex(QStringLiteral("N_CONTET"));
    for (const Row& row : rows.rows)
        due.append(
            { valueText(row.value(object)), valueText(row.value(customer)), valueText(row.value(content)) });
    if (due.isEmpty())
        return true;
    Q_EMIT reminderDue(reminderText(due));
    // Wait until the box is closed (or a stop is asked for).
    while (!m_stop && !m_acknowledged.tryAcquire(1, 200)) { }
    return true;
}

void KeHuMessage::run()
{
    RemoteConnection connection;
    if (!connection.connectToServer(m_target.host, m_target.port)
        || !connection.call(QStringLiteral("LoginTicket"), { m_target.loginTicket })) {
        Q_EMIT failed(connection.errorString());
        return;
    }
    QString lastChecked;
    while (!m_stop) {
        if (!pollOnce(connection, lastChecked)) {
            // A failure that follows a stop request is not reported.
            if (!m_stop)
                Q_EMIT failed(connection.errorString());
            return;
        }
        if (!waitOrStop(m_pollMs))
            break;
    }
}

} // namespace qxd
