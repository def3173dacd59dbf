#include "client/main/CustomerManagement.h"

#include "client/main/ApplicationEvents.h"
#include "client/main/CloseMessage.h"
#include "client/main/PluginCall.h"

#include "common/ui/Artwork.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "client/reminder/KeHuMessageThrd.h"
#include "common/data/LoginState.h"
#include "common/net/ServerIni.h"
#include "common/core/SqlQuote.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QMenuBar>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace qxd {

namespace {
TfrmCustomerManagement* g_instance = nullptr;
}  // namespace

TfrmCustomerManagement::TfrmCustomerManagement(QWidget* parent)
    : TfrmPattern(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("frmCustomerManagement"));
    setWindowTitle(QStringLiteral("Varnok客户关系管理软件"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildMenus();
    buildShortcuts();
    ShowTab(0);

    // Entries that work without a form of their own.
    setOpener(QStringLiteral("N4"), [](QWidget*) { OpenHelpPage(); });
    setOpener(QStringLiteral("NChanPinSet"), [](QWidget* parent) { callServicePlugin(parent); });
    setOpener(QStringLiteral("N25"), [this](QWidget*) { close(); });
}

TfrmCustomerManagement::~TfrmCustomerManagement()
{
    if (m_reminder) {
        m_reminder->requestStop();
        m_reminder->wait();
    }
    if (g_instance == this)
        g_instance = nullptr;
}

TfrmCustomerManagement* TfrmCustomerManagement::instance()
{
    return g_instance;
}

QAction* TfrmCustomerManagement::addEntry(QMenu* menu, const QString& item, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(item);
    connect(action, &QAction::triggered, this, [this, item] { open(item); });
    m_entries[item].item = item;
    m_entries[item].action = action;
    action->setEnabled(false);
    return action;
}

void TfrmCustomerManagement::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* entry = bar->addMenu(QStringLiteral("信息登记"));
    QMenu* customers = entry->addMenu(QStringLiteral("客户管理"));
    addEntry(customers, QStringLiteral("N19"), QStringLiteral("集团客户"));
    addEntry(customers, QStringLiteral("N34"), QStringLiteral("个人客户"));
    QMenu* business = entry->addMenu(QStringLiteral("业务管理"));
    addEntry(business, QStringLiteral("NReserve"), QStringLiteral("客户预约"));
    addEntry(business, QStringLiteral("N35"), QStringLiteral("客户提醒"));
    addEntry(entry, QStringLiteral("N28"), QStringLiteral("内部文档管理"));

    QMenu* query = bar->addMenu(QStringLiteral("信息查询"));
    addEntry(query, QStringLiteral("NCustomerQry"), QStringLiteral("客户信息查询"));
    addEntry(query, QStringLiteral("NBusinessQry"), QStringLiteral("客户预约查询"));
    addEntry(query, QStringLiteral("N27"), QStringLiteral("客户联系查询"));

    QMenu* stat = bar->addMenu(QStringLiteral("统计分析"));
    addEntry(stat, QStringLiteral("N31"), QStringLiteral("流失客户分析"));
    addEntry(stat, QStringLiteral("N32"), QStringLiteral("客户统计分析"));
    addEntry(stat, QStringLiteral("N1"), QStringLiteral("律师业务分析"));

    QMenu* settings = bar->addMenu(QStringLiteral("维护设置"));
    addEntry(settings, QStringLiteral("NCustomerTypeSet"), QStringLiteral("基础设置"));
    settings->addSeparator();
    addEntry(settings, QStringLiteral("N18"), QStringLiteral("部门设置"));
    addEntry(settings, QStringLiteral("N21"), QStringLiteral("员工设置"));
    addEntry(settings, QStringLiteral("NChanPinSet"), QStringLiteral("服务维护"));

    QMenu* tools = bar->addMenu(QStringLiteral("辅助功能"));
    addEntry(tools, QStringLiteral("N24"), QStringLiteral("系统操作日志"));
    addEntry(tools, QStringLiteral("N4"), QStringLiteral("帮助"));
    tools->addSeparator();
    addEntry(tools, QStringLiteral("N17"), QStringLiteral("用户设置"));
    addEntry(tools, QStringLiteral("N14"), QStringLiteral("切换用户"));
    tools->addSeparator();
    addEntry(tools, QStringLiteral("N26"), QStringLiteral("设置帐套"));
    addEntry(tools, QStringLiteral("N13"), QStringLiteral("数据库连接设置"))->setVisible(false);

    QAction* exit = bar->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("N25"));
    m_entries[QStringLiteral("N25")] = {QStringLiteral("N25"), exit, nullptr, {}};
    connect(exit, &QAction::triggered, this, [this] { open(QStringLiteral("N25")); });
}

void TfrmCustomerManagement::addShortcut(QWidget* panel, int index, const QString& item, const QString& caption,
                                         const QString& icon)
{
    auto* tile = new QWidget(panel);
    tile->setObjectName(QStringLiteral("Shortcut_") + item);
    tile->setFixedSize(130, 110);
    auto* picture = new PictureLabel(tile);
    picture->setPixmap(artwork::icon(icon, 56));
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
    for (PictureLabel* p : {picture, label})
        connect(p, &PictureLabel::clicked, this, [this, item] { open(item); });
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    grid->addWidget(tile, index / 4, index % 4, Qt::AlignTop | Qt::AlignLeft);
    m_entries[item].shortcut = tile;
    tile->setEnabled(false);
}

void TfrmCustomerManagement::buildShortcuts()
{
    for (QWidget* panel : {PnlAdd, PnlQuery, PnlSet, PanelStat}) {
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        grid->setRowStretch(3, 1);
        grid->setColumnStretch(4, 1);
    }
    struct Shortcut {
        QWidget* panel;
        const char* item;
        QString caption;
        const char* icon;
    };
    const Shortcut shortcuts[] = {
        {PnlAdd, "N19", QStringLiteral("集团客户"), "icon_company"},
        {PnlAdd, "N34", QStringLiteral("个人客户"), "icon_person"},
        {PnlAdd, "NReserve", QStringLiteral("客户预约"), "icon_calendar"},
        {PnlAdd, "N35", QStringLiteral("客户提醒"), "icon_bell"},
        {PnlAdd, "N28", QStringLiteral("内部文档管理"), "icon_folder"},
        {PnlQuery, "NCustomerQry", QStringLiteral("客户信息查询"), "tab_query"},
        {PnlQuery, "NBusinessQry", QStringLiteral("客户预约查询"), "icon_calendar"},
        {PnlQuery, "N27", QStringLiteral("客户联系查询"), "icon_contact"},
        {PanelStat, "N31", QStringLiteral("流失客户分析"), "icon_loss"},
        {PanelStat, "N32", QStringLiteral("客户统计分析"), "tab_stat"},
        {PanelStat, "N1", QStringLiteral("律师业务分析"), "icon_service"},
        {PnlSet, "NCustomerTypeSet", QStringLiteral("基础设置"), "icon_dictionary"},
        {PnlSet, "N18", QStringLiteral("部门设置"), "icon_department"},
        {PnlSet, "N21", QStringLiteral("员工设置"), "icon_staff"},
        {PnlSet, "NChanPinSet", QStringLiteral("服务项维护"), "icon_service"},
    };
    QHash<QWidget*, int> count;
    for (const Shortcut& s : shortcuts)
        addShortcut(s.panel, count[s.panel]++, QLatin1String(s.item), s.caption, QLatin1String(s.icon));
}

void TfrmCustomerManagement::setOpener(const QString& item, Opener opener)
{
    m_entries[item].item = item;
    m_entries[item].opener = std::move(opener);
    updateEnabled(item);
}

void TfrmCustomerManagement::updateEnabled(const QString& item)
{
    const Entry& e = m_entries[item];
    const bool enabled = bool(e.opener);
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
    const Opener opener = m_entries.value(item).opener;
    if (opener)
        opener(this);
}

QString TfrmCustomerManagement::appointmentReminderCondition(const QString& userCode,
                                                             const std::function<QString()>& serverTime)
{
    const QString t1 = sqlQuote(serverTime());
    const QString t2 = sqlQuote(serverTime());
    const QString t3 = sqlQuote(serverTime());
    return QStringLiteral("(((n_QS_ID_FK = '未签收' or n_QS_ID_FK is null) and I_TX_PL <> 0)")
           + QStringLiteral(" and (datediff('d',") + t1 + QStringLiteral(",D_YY_DATE) = 0")
           + QStringLiteral(" or (datediff('d',") + t2 + QStringLiteral(",D_YY_DATE) <= I_TX_DAY")
           + QStringLiteral(" AND datediff('d',") + t3 + QStringLiteral(",D_YY_DATE) mod I_TX_PL = I_TX_DAY mod I_TX_PL)))")
           + QStringLiteral(" AND ((B_CURRENT = true and N_REG_ID_FK = ") + sqlQuote(userCode)
           + QStringLiteral(") or (B_CURRENT = false))");
}

bool TfrmCustomerManagement::CheckDueAppointments()
{
    if (m_checking || !frmDataModule)
        return false;
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    const QString sql = QStringLiteral("select * from T_KH_YUYUE where ")
                        + appointmentReminderCondition(LoginUserCode, [] { return ServerNow(); });
    OpenSQLText(*frmDataModule->ADOQryComm, sql);
    if (frmDataModule->ADOQryComm->IsEmpty())
        return false;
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
    if (serverDate) {
        try {
            date = ServerDateText(QStringLiteral("Date"));
        } catch (const DataError&) {
            // The workstation's date stands in; a lost connection shows elsewhere.
        }
    }
    setStatusText(2, QStringLiteral("操作日期：") + date);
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
    connect(CS, &QTcpSocket::errorOccurred, this, [](QAbstractSocket::SocketError) {
        ApplicationEvents::connectionLost();
    });
    CS->connectToHost(host, notifyPort(ini));

    m_reminder = new KeHuMessage({host, serverPort(ini), LoginAccountSetNo}, LoginUserName);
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
    if (text == "Stop")
        showCountdown();
}

void TfrmCustomerManagement::showCountdown()
{
    // Shown modally without a nested event loop, so that a second notice still
    // arrives and opens a second countdown.
    auto* dialog = new TfrmCloseMessage(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(dialog, &TfrmCloseMessage::counted, this, [this](int counter) {
        setStatusText(4, QStringLiteral("倒计时：%1 秒 关闭系统").arg(counter));
    });
    connect(dialog, &TfrmCloseMessage::endProgram, this, [] { ApplicationEvents::endProgram(0); });
    dialog->setModal(true);
    dialog->show();
    Q_EMIT countdownStarted(dialog);
}

void TfrmCustomerManagement::closeEvent(QCloseEvent* event)
{
    if (frmDataModule && frmDataModule->SocketConnection1->isConnected()) {
        try {
            frmDataModule->callServer(QStringLiteral("GetClient"), {LocalComputerName, QStringLiteral("Out")});
        } catch (const DataError&) {
            // Leaving anyway.
        }
    }
    if (m_reminder)
        m_reminder->requestStop();
    if (CS)
        CS->disconnect(this);  // a closing socket is not a lost connection
    TfrmPattern::closeEvent(event);
}

}  // namespace qxd
