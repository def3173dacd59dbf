#pragma once
#include <QMainWindow>

class QLabel;

namespace qxd {

// The window shown after login until the customer-management main window
// exists: the status bar of the login and the switch-user menu item.
class PlaceholderMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlaceholderMainWindow(QWidget* parent = nullptr);

    // Account set, user and today's date from the login state.
    void showLoginState();

protected:
    // Signs this workstation off at the server.
    void closeEvent(QCloseEvent* event) override;

private:
    void switchUser();

    QLabel* m_accountSetPanel;
    QLabel* m_userPanel;
    QLabel* m_datePanel;
};

} // namespace qxd
