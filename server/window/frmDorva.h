#pragma once
#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace qxd {

class OrderlyShutdown;
class ServerState;

// The server's window "Varnok客户管理服务器": the connected workstations, the
// operation-log viewer and the orderly shut-down. It lives in the tray and is
// shown from there; where no tray exists it is shown at start, and closing it
// exits the server, since nothing else could.
class TDorva : public QDialog {
    Q_OBJECT
public:
    enum class Tray { Use, None };
    TDorva(ServerState* state, OrderlyShutdown* shutdown, Tray tray, QWidget* parent = nullptr);
    ~TDorva() override;

    bool hasTray() const { return m_trayIcon != nullptr; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // "显示": the window in front.
    void showWindow();
    // "退出": ends at once when no workstation is connected; otherwise, after
    // the operator's Yes (asked only when `ask`), refuses logins, tells every
    // workstation "Stop" and opens the shut-down dialog; the end follows when
    // the dialog has counted down.
    void exitServer(bool ask = true);

    QGroupBox* GroupBox1 = nullptr;
    QListWidget* ListBoxClient = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LabelNum = nullptr;
    QPushButton* SpeedButton2 = nullptr; // 查看系统操作日志
    QPushButton* SpeedButton1 = nullptr; // 关闭
    QPushButton* BtnBackup = nullptr; // 备份数据
    QMenu* PopupMenu1 = nullptr;
    QAction* Nshow = nullptr;
    QAction* NExit = nullptr;

Q_SIGNALS:
    // The server is to end now; the program quits its event loop.
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void buildMenu();
    void buildTray();
    void showClients(const QStringList& clients, const QString& countText);
    void endProgram();

    ServerState* m_state;
    OrderlyShutdown* m_shutdown;
    QSystemTrayIcon* m_trayIcon = nullptr;
};

} // namespace qxd
