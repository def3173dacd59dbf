#pragma once
#include "client/main/MainEntry.h"
#include "client/main/pattern.h"

#include <QHash>
#include <QPointer>

#include <functional>

class QAction;
class QTcpSocket;

namespace qxd {

class KeHuMessage;

// The client's main window: menus and tab panels that open every module, the
// login state in the status bar, the due-appointment check on activation, the
// server's shut-down notice, and the reminder thread.
class TfrmCustomerManagement : public TfrmPattern {
    Q_OBJECT
public:
    using Opener = std::function<void(QWidget* parent)>;

    // Builds the menus and the shortcut panels from `entries`, in their order.
    explicit TfrmCustomerManagement(const QList<MainEntry>& entries, QWidget* parent = nullptr);
    ~TfrmCustomerManagement() override;
    static TfrmCustomerManagement* instance();

    // Replaces what an entry opens (tests); an entry without one is shown disabled.
    void setOpener(const QString& item, MainEntry::Open open);
    QAction* menuItem(const QString& item) const;
    QWidget* shortcut(const QString& item) const; // the panel shortcut, if the entry has one
    void open(const QString& item);

    // The list of due appointments, shown when the activation check finds some.
    void setDueAppointmentsHandler(Opener handler) { m_dueHandler = std::move(handler); }
    // Runs the due-appointment query; true when it found rows (and the list was shown).
    bool CheckDueAppointments();
    // The appointment reminder condition for user code U, with the server time T
    // fetched once per place it stands.
    static QString appointmentReminderCondition(
        const QString& userCode, const std::function<QString()>& serverTime);

    // After login or switch user: status panels 0..3 and the reminder thread's user.
    void showLoginState(bool serverDate);
    // Opens the notification socket and starts the reminder thread.
    void startServices();
    KeHuMessage* reminderThread() const { return m_reminder; }
    QTcpSocket* notificationSocket() const { return CS; }

Q_SIGNALS:
    void countdownStarted(QWidget* dialog);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Entry {
        QAction* action = nullptr;
        QWidget* shortcut = nullptr;
        MainEntry::Open open;
    };
    void addEntry(const MainEntry& entry);
    class QMenu* menuFor(const QStringList& path);
    void addShortcut(const MainEntry& entry);
    void updateEnabled(const QString& item);
    void readNotification();
    void showCountdown();
    void showReminder(const QString& text);

    QTcpSocket* CS = nullptr;
    KeHuMessage* m_reminder = nullptr;
    QHash<QString, Entry> m_entries;
    QHash<QString, class QMenu*> m_menus; // by path joined with '/'
    QHash<QWidget*, int> m_shortcutCount; // tiles placed on each panel
    Opener m_dueHandler;
    bool m_skipNextCheck = false;
    bool m_checking = false;
    bool m_shown = false;
};

} // namespace qxd
