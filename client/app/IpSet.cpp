/*
 * Implements the connection-settings dialog. Typing a computer name starts an asynchronous host
 * lookup that fills the address field with the first IPv4 answer. Picking a tree node copies its
 * name into that field and so starts the same lookup. The radio buttons decide which of the two
 * fields is editable and which one is saved. 确定 fills a local name when both fields are empty,
 * test-connects SocketConnectionSetIP to the chosen host, and only after that succeeds rewrites
 * the server section of the ini file, writes a log entry and accepts.
 */
#include "client/app/IpSet.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/LoginState.h"
#include "common/net/RemoteConnection.h"
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qxd {

namespace {

// Built once on first use and shown one label per note, in this order.
const QStringList& notes()
{
    static const QStringList texts = {
        QStringLiteral("1、电脑名称连接：单机时选择此种方式；当连接方式为空时，则连接本机。"),
        QStringLiteral("2、局域网内的服务器可在左侧网络中选择，或直接输入服务器的电脑名称；"
                       "用电脑名称连接不上时，请选择“内网或固定IP”并输入服务器的IP地址"
                       "（从外网连接时输入服务器的外网地址）。"),
        QStringLiteral("3、如果总是连接失败，请先在服务器上启动一次服务器程序 QXD_ZIDE_Ser。"),
        QStringLiteral("4、请确认服务器程序正在运行并监听连接端口（默认 211，可在 ServerIP.ini 的 [server] "
                       "port 中更改），并把它设为开机自动启动。"),
        QStringLiteral("5、仍无法解决时，请先把服务器的 data 数据文件夹复制到别处保存，重新安装服务器程序后，"
                       "再把数据文件夹复制回来。"),
    };
    return texts;
}

// Returns an empty string on a lookup error or when no IPv4 address came back, so a host with only
// IPv6 addresses leaves the address field empty.
QString firstIPv4(const QHostInfo& info)
{
    if (info.error() != QHostInfo::NoError)
        return {};
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return {};
}

} // namespace

// The window flags leave out the maximise and minimise buttons.
TFrmIpSet::TFrmIpSet(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , SocketConnectionSetIP(new RemoteConnection(this))
{
    setObjectName(QStringLiteral("FrmIpSet"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    SocketConnectionSetIP->setObjectName(QStringLiteral("SocketConnectionSetIP"));
    buildControls();
    // Choosing a node writes Edit2, and that edit fires textChanged, so a tree choice also starts
    // a lookup.
    connect(STreeView, &QTreeWidget::currentItemChanged, this, &TFrmIpSet::networkNodeChosen);
    connect(Edit2, &QLineEdit::textChanged, this, &TFrmIpSet::resolveComputerName);
    connect(RadioButton1, &QRadioButton::toggled, this, &TFrmIpSet::connectionKindChanged);
    connect(BitBtn2, &QPushButton::clicked, this, [] { OpenHelpPage(); });
    connect(BitBtnOK, &QPushButton::clicked, this, &TFrmIpSet::okClicked);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFrmIpSet::reject);
    // toggled fires only on a change, so the call here makes the read-only states match the
    // initial choice of RadioButton1.
    connectionKindChanged();
    Edit2->setFocus();
}

void TFrmIpSet::buildControls()
{
    STreeView = new QTreeWidget;
    STreeView->setObjectName(QStringLiteral("STreeView"));
    STreeView->setAccessibleName(QStringLiteral("选择网络"));
    STreeView->setHeaderHidden(true);
    STreeView->setRootIsDecorated(true);
    STreeView->setMinimumSize(200, 190);
    // Said inside the empty tree, so that it does not look broken.
    auto* noNetwork
        = new QLabel(QStringLiteral("未发现网络邻居。\n\n请在右侧输入服务器的\n电脑名称或IP地址。"));
    noNetwork->setAlignment(Qt::AlignCenter);
    noNetwork->setStyleSheet(QStringLiteral("color: #8a96a3;"));
    // A layout set directly on the viewport centres the label inside the tree's visible area.
    auto* hintLayout = new QVBoxLayout(STreeView->viewport());
    hintLayout->addWidget(noNetwork);
    auto* network = new QGroupBox(QStringLiteral("选择网络"));
    auto* networkLayout = new QVBoxLayout(network);
    networkLayout->addWidget(STreeView);

    RadioButton1 = new QRadioButton(QStringLiteral("电脑名称连接："));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("电脑名称连接："));
    RadioButton2 = new QRadioButton(QStringLiteral("内网或固定IP："));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("内网或固定IP："));
    Edit1->setPlaceholderText(QStringLiteral("例如 192.168.1.10"));
    Edit2->setPlaceholderText(QStringLiteral("空白时连接本机"));
    for (QLineEdit* edit : { Edit2, Edit1 })
        edit->setMinimumWidth(190);
    auto* kind = new QGroupBox(QStringLiteral(" 连接方式 "));
    auto* kindLayout = new QGridLayout(kind);
    kindLayout->setVerticalSpacing(14);
    kindLayout->addWidget(RadioButton1, 0, 0);
    kindLayout->addWidget(Edit2, 0, 1);
    kindLayout->addWidget(RadioButton2, 1, 0);
    kindLayout->addWidget(Edit1, 1, 1);
    // The empty third row takes the spare height, keeping both rows at the top of the group.
    kindLayout->setRowStretch(2, 1);

    auto* help = new QGroupBox(QStringLiteral("使用说明-解决故障"));
    auto* helpLayout = new QVBoxLayout(help);
    for (const QString& note : notes()) {
        auto* label = new QLabel(note);
        label->setWordWrap(true);
        helpLayout->addWidget(label);
    }

    BitBtn2 = new QPushButton(QStringLiteral("帮助"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtnOK = new QPushButton(QStringLiteral("确定"));
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setToolTip(QStringLiteral("测试并确认连接"));
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton(QStringLiteral("关闭"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);

    auto* right = new QVBoxLayout;
    right->addWidget(kind, 1);
    right->addWidget(help, 2);
    auto* columns = new QHBoxLayout;
    columns->addWidget(network);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(680);
}

// node is null when the current item goes away. The named container nodes are skipped, so only the
// other nodes copy their name into Edit2.
void TFrmIpSet::networkNodeChosen(QTreeWidgetItem* node)
{
    static const QStringList containers = { QStringLiteral("Microsoft Windows Network"),
        QStringLiteral("整个网络"), QStringLiteral("网上邻居") };
    if (node && !containers.contains(node->text(0)))
        Edit2->setText(node->text(0));
}

// Blank or whitespace-only input clears the address at once and starts no lookup. With this as the
// context object, the answer is dropped if the dialog is gone. The captured untrimmed text is
// compared with Edit2, so a late answer for "ab" that arrives after "abc" was typed is ignored.
void TFrmIpSet::resolveComputerName(const QString& name)
{
    const QString host = name.trimmed();
    if (host.isEmpty()) {
        Edit1->clear();
        return;
    }
    QHostInfo::lookupHost(host, this, [this, name](const QHostInfo& info) {
        if (Edit2->text() == name) // not typed on since
            Edit1->setText(firstIPv4(info));
    });
}

// A read-only field gets the dialog's ToolTipBase colour as its background, and a writable one
// gets the normal Base colour.
void TFrmIpSet::connectionKindChanged()
{
    const bool byName = RadioButton1->isChecked();
    const auto writable = [this](QLineEdit* edit, bool on) {
        edit->setReadOnly(!on);
        QPalette colours = edit->palette();
        colours.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::ToolTipBase));
        edit->setPalette(colours);
    };
    writable(Edit2, byName);
    writable(Edit1, !byName);
}

void TFrmIpSet::okClicked()
{
    // Only when both fields are blank does it fall back to connecting by name: LocalComputerName
    // if set, otherwise this machine's host name.
    if (Edit2->text().trimmed().isEmpty() && Edit1->text().trimmed().isEmpty()) {
        RadioButton1->setChecked(true);
        Edit2->setText(LocalComputerName.isEmpty() ? QSysInfo::machineHostName() : LocalComputerName);
    }
    const bool byName = RadioButton1->isChecked();
    QLineEdit* chosen = byName ? Edit2 : Edit1;
    const QString host = chosen->text().trimmed();

    ServerIni ini;
    // The connection is closed before and after the attempt, so the test never leaves it open. The
    // port comes from the same ini file.
    SocketConnectionSetIP->close();
    // An empty host short-circuits, so no connection is attempted.
    const bool reached = !host.isEmpty() && SocketConnectionSetIP->connectToServer(host, serverPort(ini));
    SocketConnectionSetIP->close();
    if (!reached) {
        Dialogs::information(this, QStringLiteral("数据库连接有误,请重新连接!"));
        return;
    }

    // Both keys are removed and only the chosen one is written back, so after saving the section
    // holds at most one of computer and IP.
    ini.remove(QStringLiteral("server"), QStringLiteral("computer"));
    if (byName)
        ini.setValue(QStringLiteral("server"), QStringLiteral("computer"), host);
    ini.remove(QStringLiteral("server"), QStringLiteral("IP"));
    if (!byName)
        ini.setValue(QStringLiteral("server"), QStringLiteral("IP"), host);
    // If the file cannot be written, a message names its path and the dialog stays open with
    // nothing logged.
    if (!ini.sync()) {
        Dialogs::information(this,
            QStringLiteral("无法保存设置文件 %1，请检查该文件夹的写入权限！").arg(ServerIni::defaultPath()));
        return;
    }
    // Keeps the untrimmed text of the chosen field, and the log remark uses it.
    NameInputResult = chosen->text();

    LogRemark = QStringLiteral("连接计算机：") + NameInputResult;
    WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("数据库链接设置"));
    Dialogs::information(this, QStringLiteral("设置成功，重启后生效！"));
    accept();
}

} // namespace qxd
