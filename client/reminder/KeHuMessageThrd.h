#pragma once
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

namespace qxd {

class RemoteConnection;

// The reminder thread: on a server connection of its own it looks once a second
// for customer reminder messages that fall due and are addressed to everybody
// ("全体人员") or to the user logged in, and hands their text to the UI thread.
//
// Every second of the server's clock is examined exactly once: a reminder that
// falls due while a reminder box is open is shown when the box closes, and none
// is shown twice. The thread stops when asked to (the main window closes).
class KeHuMessage : public QThread {
    Q_OBJECT
public:
    struct Target {
        QString host;
        quint16 port = 211;
        QString loginTicket; // joins the workstation's login (its account set and user)
    };

    KeHuMessage(const Target& target, const QString& userName, QObject* parent = nullptr);
    ~KeHuMessage() override; // stops and waits

    // The user the reminders are addressed to; switch user changes it.
    void setUserName(const QString& userName);
    QString userName() const;
    // The UI thread calls this once the user has closed the reminder box.
    void acknowledge();
    void requestStop();
    // Between two looks at the table (1000 ms; tests shorten it).
    void setPollInterval(int ms) { m_pollMs = ms; }

    // The text of one box: the due rows numbered from 1, separated by an empty line.
    struct Reminder {
        QString object;
        QString customer;
        QString content;
    };
    static QString reminderText(const QList<Reminder>& due);

Q_SIGNALS:
    // Due reminders, for the UI thread to show in a box captioned "提醒".
    void reminderDue(const QString& text);
    // The thread ended by an error (its message); reminders stop.
    void failed(const QString& message);

protected:
    void run() override;

private:
    bool waitOrStop(int ms);
    bool pollOnce(RemoteConnection& connection, QString& lastChecked);

    const Target m_target;
    mutable QMutex m_mutex;
    QString m_userName;
    QSemaphore m_acknowledged;
    std::atomic_bool m_stop = false;
    std::atomic_int m_pollMs = 1000;
};

} // namespace qxd
