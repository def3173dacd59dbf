/*
 * Builds the server's fixed-size dialog: the connected-client list, the title labels, and buttons
 * for the log viewer, backup and close. A two-item menu doubles as the tray icon's context menu.
 * The ServerState's clientListChanged signal keeps the list and count label current. When a tray
 * exists, closing only hides the window. Otherwise closing, like the menu's exit item, runs
 * exitServer, which drives OrderlyShutdown and a countdown dialog. endProgram finally emits
 * programEnd so the program can leave its event loop.
 */
#include "server/window/frmDorva.h"

#include "server/window/ServerBackup.h"
#include "server/window/ServerCloseMessage.h"

#include "common/ui/Artwork.h"
#include "common/ui/Dialogs.h"
#include "server/core/OrderlyShutdown.h"
#include "server/core/ServerState.h"
#include "server/window/LogViewerData.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace qxd {

namespace {
const QString kCaption = QStringLiteral("Varnok客户管理服务器");
} // namespace

TDorva::TDorva(ServerState* state, OrderlyShutdown* shutdown, Tray tray, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_shutdown(shutdown)
{
    setObjectName(QStringLiteral("Dorva"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(artwork::icon(QStringLiteral("icon_server"), 64)));
    buildWindow();
    buildMenu();
    // buildMenu must run before buildTray, which hands PopupMenu1 to the icon. Without a tray
    // m_trayIcon stays null, and that is exactly what hasTray tests.
    if (tray == Tray::Use)
        buildTray();

    // The server objects change the list on their own threads; the queued
    // signal brings each change to this window's thread in order.
    connect(m_state, &ServerState::clientListChanged, this, &TDorva::showClients);
    // Fills the list once at start, since the signal only reports later changes; the count text
    // comes from the current list's size.
    showClients(m_state->clientList(), ServerState::clientCountText(m_state->clientList().size()));
}

TDorva::~TDorva()
{
    // endProgram hides the icon too; this covers a window destroyed without endProgram.
    if (m_trayIcon)
        m_trayIcon->hide();
}

void TDorva::buildWindow()
{
    GroupBox1 = new QGroupBox(QStringLiteral("连接中的客户机"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListBoxClient = new QListWidget(GroupBox1);
    ListBoxClient->setObjectName(QStringLiteral("ListBoxClient"));
    // The list takes the group box title as its accessible name, so screen readers announce the
    // list by it.
    ListBoxClient->setAccessibleName(GroupBox1->title());
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(ListBoxClient);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(artwork::icon(QStringLiteral("icon_server"), 48));
    Label2 = new QLabel(QStringLiteral("Varnok客户关系管理软件"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = new QLabel(QStringLiteral("网络版 V2.00.000.0000"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    LabelNum = new QLabel(this);
    LabelNum->setObjectName(QStringLiteral("LabelNum"));
    SpeedButton2 = new QPushButton(QStringLiteral("查看系统操作日志"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1 = new QPushButton(QStringLiteral("关闭"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    BtnBackup = new QPushButton(QStringLiteral("备份数据"), this);
    BtnBackup->setObjectName(QStringLiteral("BtnBackup"));
    // With auto-default off, none of the three buttons becomes the dialog's default, so Enter
    // presses none of them.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);
    BtnBackup->setAutoDefault(false);
    connect(
        BtnBackup, &QPushButton::clicked, this, [this] { backupFromWindow(this, m_state->programFolder()); });
    connect(SpeedButton2, &QPushButton::clicked, this,
        [this] { showServerLogViewer(m_state->programFolder(), this); });
    // The close button goes through closeEvent, so it hides or exits exactly as the close box
    // does.
    connect(SpeedButton1, &QPushButton::clicked, this, &TDorva::close);

    auto* right = new QVBoxLayout;
    right->addWidget(Image1, 0, Qt::AlignHCenter);
    right->addWidget(Label2, 0, Qt::AlignHCenter);
    right->addWidget(Label3, 0, Qt::AlignHCenter);
    right->addStretch(1);
    right->addWidget(LabelNum);
    right->addWidget(SpeedButton2);
    right->addWidget(BtnBackup);
    right->addWidget(SpeedButton1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(right);

    // A fixed dialog frame of 361 x 248, larger only where the fonts need it.
    setFixedSize(QSize(361, 248).expandedTo(sizeHint()));
}

void TDorva::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Nshow = PopupMenu1->addAction(QStringLiteral("显示"));
    Nshow->setObjectName(QStringLiteral("Nshow"));
    NExit = PopupMenu1->addAction(QStringLiteral("退出"));
    NExit->setObjectName(QStringLiteral("NExit"));
    connect(Nshow, &QAction::triggered, this, &TDorva::showWindow);
    // The lambda uses exitServer's default, so the menu item always asks before shutting down
    // while workstations are connected.
    connect(NExit, &QAction::triggered, this, [this] { exitServer(); });
}

void TDorva::buildTray()
{
    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    m_trayIcon->setToolTip(kCaption);
    m_trayIcon->setContextMenu(PopupMenu1); // right button
    // Only a left click (Trigger) shows the window; the right button is handled by the context
    // menu.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showWindow(); // left button
    });
    m_trayIcon->show();
}

void TDorva::showClients(const QStringList& clients, const QString& countText)
{
    // The whole list is rebuilt from the full client list on each change, not updated item by
    // item.
    ListBoxClient->clear();
    ListBoxClient->addItems(clients);
    LabelNum->setText(countText);
}

void TDorva::showWindow()
{
    // showNormal restores a hidden or minimized window before it is raised and activated.
    showNormal();
    raise();
    activateWindow();
}

void TDorva::exitServer(bool ask)
{
    // Once a shutdown is under way, further calls do nothing, so repeated menu clicks or signals
    // cannot open a second countdown.
    if (m_shutdown->isUnderWay())
        return;
    // With no workstations there is nobody to warn, so the program ends at once without the
    // question.
    if (!m_shutdown->hasWorkstations()) {
        endProgram();
        return;
    }
    if (ask
        && !Dialogs::question(this, QStringLiteral("服务器正在运行中,若退出则会导致其它连接机器运行出错!"),
            QStringLiteral("警告")))
        return;
    if (m_shutdown->isUnderWay())
        return; // a signal started it while the question was open
    m_shutdown->announce();
    // Modal, without a nested event loop: a signal or a socket may have called
    // this, and the server keeps serving while it waits.
    auto* wait = new TfrmServerCloseMessage(OrderlyShutdown::waitSeconds(), this);
    // Nothing else keeps this pointer, so the dialog deletes itself once closed.
    wait->setAttribute(Qt::WA_DeleteOnClose);
    wait->setModal(true);
    // finished is emitted whatever the result, so closing the countdown early also ends the
    // program.
    connect(wait, &QDialog::finished, this, &TDorva::endProgram);
    wait->show();
}

void TDorva::endProgram()
{
    if (m_trayIcon)
        m_trayIcon->hide();
    Q_EMIT programEnd();
}

void TDorva::closeEvent(QCloseEvent* event)
{
    // The event is always ignored, so Qt never closes the window by itself; the window either
    // hides or starts the exit.
    event->ignore();
    if (hasTray()) {
        hide(); // the server goes on in the tray
        return;
    }
    exitServer();
}

void TDorva::reject()
{
    // Sending Escape through close() gives it the tray-or-exit handling instead of QDialog's plain
    // rejection.
    close(); // Escape does what the close box does
}

} // namespace qxd
