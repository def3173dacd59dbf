/*
 * Builds the client's main window on the template. Each entry becomes a menu action and,
 * optionally, a picture tile on a panel, and both are recorded in m_entries under the entry's item
 * name. Every click goes through open(item), and an entry with no opener is disabled. Each time
 * the window becomes active it runs the due-appointment query. startServices opens a notification
 * socket, and a "Stop" message from it shows a shut-down countdown that ends the program. It also
 * starts a reminder thread, which is stopped on close and again in the destructor.
 */
#include "client/main/CustomerManagement.h"

#include "client/main/ApplicationEvents.h"
#include "client/main/CloseMessage.h"
#include "client/main/PluginCall.h"

#include "client/reminder/KeHuMessageThrd.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/net/ServerIni.h"
#include "common/ui/Artwork.h"
#include "common/ui/Dialogs.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QMenuBar>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace qxd {

namespace {
// Set by each constructor, so instance() returns the most recently built window.
TfrmCustomerManagement* g_instance = nullptr;
} // namespace

TfrmCustomerManagement::TfrmCustomerManagement(const QList<MainEntry>& entries, QWidget* parent)
    : TfrmPattern(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("frmCustomerManagement"));
    setWindowTitle(QStringLiteral("Varnok客户关系管理软件"));
    setAttribute(Qt::WA_DeleteOnClose);
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // Each of the four panels gets a grid that addShortcut later casts panel->layout() to. The
    // stretch on row 3 and column 4 packs the tiles into the top-left four columns.
    for (QWidget* panel : { PnlAdd, PnlQuery, PnlSet, PanelStat }) {
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        grid->setRowStretch(3, 1);
        grid->setColumnStretch(4, 1);
    }
    for (const MainEntry& entry : entries)
        addEntry(entry);
    ShowTab(0);
}

TfrmCustomerManagement::~TfrmCustomerManagement()
{
    // requestStop alone does not end the thread. wait() blocks until it has finished, so it cannot
    // emit to a destroyed window.
    if (m_reminder) {
        m_reminder->requestStop();
        m_reminder->wait();
    }
    // This is cleared only when still registered to this window, so destroying an older window
    // keeps a newer one's registration.
    if (g_instance == this)
        g_instance = nullptr;
}

TfrmCustomerManagement* TfrmCustomerManagement::instance()
{
    return g_instance;
}

// Each prefix of the path, joined with '/', is looked up in m_menus and created once. For example,
// {"A","B"} yields key "A" as a menu-bar menu, then "A/B" as its submenu, and a later {"A","C"}
// reuses "A". The reference into the hash stores a newly created menu under its key. An empty path
// returns nullptr, but addEntry only calls this with a non-empty path.
QMenu* TfrmCustomerManagement::menuFor(const QStringList& path)
{
    QMenu* menu = nullptr;
    for (int depth = 1; depth <= path.size(); ++depth) {
        const QString key = path.mid(0, depth).join(u'/');
        QMenu*& found = m_menus[key];
        if (!found)
            found = menu ? menu->addMenu(path[depth - 1]) : menuBar()->addMenu(path[depth - 1]);
        menu = found;
    }
    return menu;
}

void TfrmCustomerManagement::addEntry(const MainEntry& entry)
{
    QAction* action = nullptr;
    if (entry.menu.isEmpty()) {
        action = menuBar()->addAction(entry.caption);
    } else {
        QMenu* menu = menuFor(entry.menu);
        if (entry.separatorBefore)
            menu->addSeparator();
        action = menu->addAction(entry.caption);
    }
    action->setObjectName(entry.item);
    action->setVisible(!entry.hidden);
    const QString item = entry.item;
    connect(action, &QAction::triggered, this, [this, item] { open(item); });
    // A repeated item name replaces the stored action and opener. The earlier action stays in its
    // menu and still opens the item.
    m_entries[item].action = action;
    m_entries[item].open = entry.open;
    if (entry.panel != EntryPanel::None)
        addShortcut(entry);
    // This runs after addShortcut so that a missing opener disables the tile as well as the
    // action.
    updateEnabled(item);
}

void TfrmCustomerManagement::addShortcut(const MainEntry& entry)
{
    // Any value but Add, Query or Set lands on PanelStat. addEntry never calls this for None.
    QWidget* panel = entry.panel == EntryPanel::Add ? PnlAdd
        : entry.panel == EntryPanel::Query          ? PnlQuery
        : entry.panel == EntryPanel::Set            ? PnlSet
                                                    : PanelStat;
    const QString caption = entry.panelCaption.isEmpty() ? entry.caption : entry.panelCaption;
    const QString item = entry.item;
    auto* tile = new QWidget(panel);
    tile->setObjectName(QStringLiteral("Shortcut_") + item);
    tile->setFixedSize(130, 110);
    auto* picture = new PictureLabel(tile);
    picture->setPixmap(artwork::icon(entry.picture, 56));
    picture->setAlignment(Qt::AlignCenter);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setAccessibleName(caption);
    auto* label = new PictureLabel(caption, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #233a52; font-size: 14px;"));
    auto* layout = new QVBoxLayout(tile);
    layout->addWidget(picture, 1);
    layout->addWidget(label);
    for (PictureLabel* p : { picture, label })
        connect(p, &PictureLabel::clicked, this, [this, item] { open(item); });
    // Tiles fill four columns per row, so index 5 goes to row 1, column 1.
    const int index = m_shortcutCount[panel]++;
    static_cast<QGridLayout*>(panel->layout())
        ->addWidget(tile, index / 4, index % 4, Qt::AlignTop | Qt::AlignLeft);
    m_entries[item].shortcut = tile;
}

void TfrmCustomerManagement::setOpener(const QString& item, MainEntry::Open open)
{
    m_entries[item].open = std::move(open);
    updateEnabled(item);
}

void TfrmCustomerManagement::updateEnabled(const QString& item)
{
    // operator[] inserts an empty entry for an unknown item. Its null action and tile leave
    // nothing to update, but setOpener can still give it an opener that open() will run.
    const Entry& e = m_entries[item];
    const bool enabled = bool(e.open);
    if (e.action)
        e.action->setEnabled(enabled);
    if (e.shortcut) {
        e.shortcut->setEnabled(enabled);
        e.shortcut->setToolTip(enabled ? QString() : QStringLiteral("该功能尚未提供"));
    }
}

QAction* TfrmCustomerManagement::menuItem(const QString& item) const
{
    return m_entries.value(item).action;
}

QWidget* TfrmCustomerManagement::shortcut(const QString& item) const
{
    return m_entries.value(item).shortcut;
}

void TfrmCustomerManagement::open(const QString& item)
{
    // value() returns a copy of the opener, and an unknown item gives an empty one, so the call is
    // skipped.
    const MainEntry::Open open = m_entries.value(item).open;
    if (open)
        open(*this);
}

// serverTime is called once for each place the time appears. The clause matches unsigned (or
// null-status) appointments with a nonzero repeat. It selects the appointment day itself, or days
// within I_TX_DAY of it whose distance has the same remainder modulo I_TX_PL. With I_TX_DAY 7 and
// I_TX_PL 3, days 7, 4 and 1 before it match, plus the day itself. Rows with B_CURRENT set are
// limited to the logged-in user, and the others show to all users.
QString TfrmCustomerManagement::appointmentReminderCondition(
    const QString& userCode, const std::function<QString()>& serverTime)
{
    const QString t1 = sqlQuote(serverTime());
    const QString t2 = sqlQuote(serverTime());
    const QString t3 = sqlQuote(serverTime());
    return QStringLiteral("(((n_QS_ID_FK = '未签收' or n_QS_ID_FK is null) and I_TX_PL <> 0)")
        + QStringLiteral(" and (datediff('d',") + t1 + QStringLiteral(",D_YY_DATE) = 0")
        + QStringLiteral(" or (datediff('d',") + t2 + QStringLiteral(",D_YY_DATE) <= I_TX_DAY")
        + QStringLiteral(" AND datediff('d',") + t3
        + QStringLiteral(",D_YY_DATE) mod I_TX_PL = I_TX_DAY mod I_TX_PL)))")
        + QStringLiteral(" AND ((B_CURRENT = true and N_REG_ID_FK = ") + sqlQuote(userCode)
        + QStringLiteral(") or (B_CURRENT = false))");
}

bool TfrmCustomerManagement::CheckDueAppointments()
{
    // m_checking blocks a second query while the handler runs and activation changes call back in.
    // The scope guard resets it on every return.
    if (m_checking || !frmDataModule)
        return false;
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    const QString sql = QStringLiteral("select * from T_KH_YUYUE where ")
        + appointmentReminderCondition(LoginUserCode, [] { return ServerNow(); });
    OpenSQLText(*frmDataModule->ADOQryComm, sql);
    if (frmDataModule->ADOQryComm->IsEmpty())
        return false;
    // m_skipNextCheck is set only when a handler showed the list. Without one, the next activation
    // checks again.
    if (m_dueHandler) {
        m_dueHandler(this);
        // Closing the list makes this window active again; do not reopen it at once.
        m_skipNextCheck = true;
    }
    return true;
}

void TfrmCustomerManagement::changeEvent(QEvent* event)
{
    TfrmPattern::changeEvent(event);
    // Only becoming active triggers the check; losing focus does not.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (m_skipNextCheck) {
        m_skipNextCheck = false;
        return;
    }
    CheckDueAppointments();
}

void TfrmCustomerManagement::showLoginState(bool serverDate)
{
    setStatusText(0, QStringLiteral("帐套：") + LoginAccountSet);
    setStatusText(1, QStringLiteral("当前用户：") + LoginUserName);
    QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // When the server date is not asked for, or the call fails, the local date is shown.
    if (serverDate) {
        try {
            date = ServerDateText(QStringLiteral("Date"));
        } catch (const DataError&) {
            // The workstation's date stands in; a lost connection shows elsewhere.
        }
    }
    setStatusText(2, QStringLiteral("操作日期：") + date);
    // The server's computer name is preferred, and the IP address is used when it is empty.
    setStatusText(3, QStringLiteral("服务器：") + (ServerComputer.isEmpty() ? ServerIP : ServerComputer));
    if (m_reminder)
        m_reminder->setUserName(LoginUserName);
}

void TfrmCustomerManagement::startServices()
{
    const ServerIni ini;
    const QString host = serverHostFor(ServerComputer, ServerIP, LocalComputerName);

    CS = new QTcpSocket(this);
    CS->setObjectName(QStringLiteral("CS"));
    connect(CS, &QTcpSocket::connected, this, [this] { CS->write("IMOK"); });
    connect(CS, &QTcpSocket::readyRead, this, &TfrmCustomerManagement::readNotification);
    // Any socket error counts as a lost connection. closeEvent removes this connection before the
    // socket closes.
    connect(CS, &QTcpSocket::errorOccurred, this,
        [](QAbstractSocket::SocketError) { ApplicationEvents::connectionLost(); });
    CS->connectToHost(host, notifyPort(ini));

    m_reminder = new KeHuMessage({ host, serverPort(ini), LoginTicket }, LoginUserName);
    connect(m_reminder, &KeHuMessage::reminderDue, this, &TfrmCustomerManagement::showReminder);
    m_reminder->start();
}

void TfrmCustomerManagement::showReminder(const QString& text)
{
    Dialogs::message(this, text, QStringLiteral("提醒"));
    if (m_reminder)
        m_reminder->acknowledge();
}

void TfrmCustomerManagement::readNotification()
{
    const QByteArray text = CS->readAll();
    // The whole of one read must equal "Stop". Other bytes arriving in the same read do not open
    // the countdown.
    if (text == "Stop")
        showCountdown();
}

void TfrmCustomerManagement::showCountdown()
{
    // Shown modally without a nested event loop, so that a second notice still
    // arrives and opens a second countdown.
    auto* dialog = new TfrmCloseMessage(this);
    // The dialog is parented to this window and never deleted on close (its closeEvent only hides
    // it), so it lives until the window is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Status panel 4 shows the remaining seconds after each tick.
    connect(dialog, &TfrmCloseMessage::counted, this,
        [this](int counter) { setStatusText(4, QStringLiteral("倒计时：%1 秒 关闭系统").arg(counter)); });
    connect(dialog, &TfrmCloseMessage::endProgram, this, [] { ApplicationEvents::endProgram(0); });
    dialog->setModal(true);
    dialog->show();
    Q_EMIT countdownStarted(dialog);
}

void TfrmCustomerManagement::closeEvent(QCloseEvent* event)
{
    // The server is told this computer is leaving only while the data connection is up. A failure
    // does not stop the window from closing.
    if (frmDataModule && frmDataModule->SocketConnection1->isConnected()) {
        try {
            frmDataModule->callServer(
                QStringLiteral("GetClient"), { LocalComputerName, QStringLiteral("Out") });
        } catch (const DataError&) {
            // Leaving anyway.
        }
    }
    if (m_reminder)
        m_reminder->requestStop();
    if (CS)
        CS->disconnect(this); // a closing socket is not a lost connection
    TfrmPattern::closeEvent(event);
}

} // namespace qxd
