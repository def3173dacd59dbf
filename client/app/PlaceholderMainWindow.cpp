/*
 * Builds the window shown after login: a menu with help and switch user, a quit action, a centred
 * welcome text and a status bar whose three panels showLoginState fills from the global login
 * state and today's date. Switching user opens a TfrmLogin_c over this window, and the panels are
 * refreshed only when that dialog is accepted. However the window closes, closeEvent reports the
 * workstation's exit to the server with GetClient and "Out" and ignores a DataError there.
 */
#include "PlaceholderMainWindow.h"

#include "login_c.h"

#include <CommFunc.h>
#include <DataErrors.h>
#include <DataModule.h>
#include <LoginState.h>

#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qxd {

PlaceholderMainWindow::PlaceholderMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_accountSetPanel(new QLabel)
    , m_userPanel(new QLabel)
    , m_datePanel(new QLabel)
{
    setObjectName(QStringLiteral("frmMainPlaceholder"));
    setWindowTitle(QStringLiteral("Varnok客户关系管理软件"));
    // Qt deletes the window once it is closed, so whoever created it must not use the pointer
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("辅助功能"));
    QAction* help = tools->addAction(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("N4"));
    connect(help, &QAction::triggered, this, [] { OpenHelpPage(); });
    tools->addSeparator();
    QAction* switchUser = tools->addAction(QStringLiteral("切换用户"));
    switchUser->setObjectName(QStringLiteral("N14"));
    connect(switchUser, &QAction::triggered, this, &PlaceholderMainWindow::switchUser);
    QAction* quit = menuBar()->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("N25"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto* welcome = new QLabel(QStringLiteral("欢迎使用 Varnok 客户关系管理软件"));
    welcome->setAlignment(Qt::AlignCenter);
    QFont large = welcome->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    welcome->setFont(large);
    welcome->setStyleSheet(QStringLiteral("color: #173f73;"));
    setCentralWidget(welcome);

    // The panels sit in the status bar in this order (account set, user, date), each at least 180
    // pixels wide.
    for (QLabel* panel : { m_accountSetPanel, m_userPanel, m_datePanel }) {
        panel->setMinimumWidth(180);
        statusBar()->addWidget(panel);
    }
    m_accountSetPanel->setObjectName(QStringLiteral("StatusAccountSet"));
    m_userPanel->setObjectName(QStringLiteral("StatusUser"));
    m_datePanel->setObjectName(QStringLiteral("StatusDate"));
    // Shows the login made before the window was built; after that, switchUser calls it again when
    // a switch succeeds.
    showLoginState();
    resize(900, 600);
}

void PlaceholderMainWindow::showLoginState()
{
    m_accountSetPanel->setText(QStringLiteral("帐套：") + LoginAccountSet);
    m_userPanel->setText(QStringLiteral("当前用户：") + LoginUserName);
    // The date is read at each refresh, so it shows the day of the last refresh, not a live clock.
    m_datePanel->setText(
        QStringLiteral("操作日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void PlaceholderMainWindow::switchUser()
{
    auto* dialog = new TfrmLogin_c(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->openAccountSets()) {
        // The dialog was never shown, so it is deleted here instead of by closing.
        delete dialog;
        close(); // the base database is out of reach: the program ends
        return;
    }
    // A rejected switch leaves the login state as it was, so the panels stay as they are.
    if (dialog->exec() == QDialog::Accepted)
        showLoginState();
}

void PlaceholderMainWindow::closeEvent(QCloseEvent* event)
{
    try {
        // Without the data module there is no connection on which to report the exit.
        if (frmDataModule)
            frmDataModule->callServer(
                QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("Out") });
    } catch (const DataError&) {
        // The program ends either way.
    }
    // The close goes ahead whether or not the server heard the sign-off.
    event->accept();
}

} // namespace qxd
