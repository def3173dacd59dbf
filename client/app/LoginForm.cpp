/*
 * Provides LoginFormBase, a fixed-size login dialog with account set, user name, password and a
 * remember-password box under a banner it paints itself. Its helpers fit a login flow:
 * fillAccountSets and showRememberedLogin prefill the fields from ServerIni, and checkInputs
 * refuses empty ones. chosenAccountSetNumber and logInTo then send the login over the data
 * module's connection. On success takeLoginState copies the answer into the login globals and
 * rememberLogin writes the choices back; reportWrongPassword and reportError cover failures.
 */
#include "client/app/LoginForm.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
#include "common/net/RemoteConnection.h"
#include "common/net/ServerIni.h"
#include "common/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace qxd {

namespace {

// The top margin of the layout and paintEvent both use this height, so the painted banner and the
// fields below it stay apart.
constexpr int kBannerHeight = 92;
constexpr int kFieldWidth = 230;

// The buddy lets the caption move focus to its field. The field's accessible name is set to the
// same text.
QLabel* captionFor(QWidget* field, const QString& caption)
{
    auto* label = new QLabel(caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    return label;
}

} // namespace

LoginFormBase::LoginFormBase(const QString& caption, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    buildControls();
}

void LoginFormBase::buildControls()
{
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The user combo is editable, so a name not in its list can be typed and a remembered one set
    // with setEditText.
    ComboBox1->setEditable(true);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    CheckBoxP = new QCheckBox;
    CheckBoxP->setObjectName(QStringLiteral("CheckBoxP"));
    CheckBoxP->setAccessibleName(QStringLiteral("记 住 密 码"));
    Label5 = new QLabel(QStringLiteral("记 住 密 码"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    // eventFilter turns a click on this label into a toggle of CheckBoxP.
    Label5->installEventFilter(this);
    Label3 = new QLabel(QStringLiteral("默认密码为：530726"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: #5a6b7d;"));
    BtnOK = new QPushButton(QStringLiteral("确定"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // The casts give the braced list a single element type, QWidget*, which it needs when the
    // fields are of different kinds.
    for (QWidget* field :
        { static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Edit1) })
        field->setFixedWidth(kFieldWidth);
    for (QPushButton* button : { BtnOK, BtnCancel })
        button->setMinimumWidth(88);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(12);
    fields->addWidget(captionFor(ComboBox2, QStringLiteral("帐套名：")), 0, 0);
    fields->addWidget(ComboBox2, 0, 1);
    fields->addWidget(captionFor(ComboBox1, QStringLiteral("用户名：")), 1, 0);
    fields->addWidget(ComboBox1, 1, 1);
    fields->addWidget(captionFor(Edit1, QStringLiteral("密  码：")), 2, 0);
    fields->addWidget(Edit1, 2, 1);
    auto* remember = new QHBoxLayout;
    remember->setSpacing(4);
    remember->addWidget(CheckBoxP);
    remember->addWidget(Label5);
    remember->addStretch();
    remember->addWidget(Label3);
    fields->addLayout(remember, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    // The top margin of kBannerHeight + 22 leaves the painted banner free of widgets.
    layout->setContentsMargins(44, kBannerHeight + 22, 44, 18);
    layout->setSpacing(18);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(ComboBox2, ComboBox1);
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, CheckBoxP);
    setTabOrder(CheckBoxP, BtnOK);
    setTabOrder(BtnOK, BtnCancel);
}

// The box is ticked only when the stored password is non-blank after trimming, so a
// whitespace-only entry fills Edit1 but leaves the box clear.
void LoginFormBase::showRememberedLogin()
{
    const ServerIni ini;
    const QString password = ini.value(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    Edit1->setText(password);
    CheckBoxP->setChecked(!password.trimmed().isEmpty());
    ComboBox1->setEditText(ini.value(QStringLiteral("user"), QStringLiteral("id")));
}

// Items read "number.name". The saved position comes from [data] id: text that is not a number
// counts as 0, and a position outside the list selects nothing (-1), which checkInputs then
// refuses. An empty list therefore also ends at -1.
void LoginFormBase::fillAccountSets(const QList<AccountSetEntry>& accountSets)
{
    ComboBox2->clear();
    for (const AccountSetEntry& set : accountSets)
        ComboBox2->addItem(set.number + u'.' + set.name);
    bool isNumber = false;
    const int position
        = ServerIni().value(QStringLiteral("data"), QStringLiteral("id")).trimmed().toInt(&isNumber);
    const int stored = isNumber ? position : 0;
    ComboBox2->setCurrentIndex(stored >= 0 && stored < ComboBox2->count() ? stored : -1);
}

// Checks run in the order account set, user, password. The first failure shows its message, moves
// focus to its field and returns false. The emptiness checks do not trim, so a user name of spaces
// passes.
bool LoginFormBase::checkInputs(const QString& noAccountSetMessage)
{
    const auto refuse = [this](QWidget* field, const QString& message) {
        Dialogs::information(this, message);
        field->setFocus();
        return false;
    };
    if (ComboBox2->currentIndex() < 0)
        return refuse(ComboBox2, noAccountSetMessage);
    if (ComboBox1->currentText().isEmpty())
        return refuse(ComboBox1, QStringLiteral("请输入用户名！"));
    if (Edit1->text().isEmpty())
        return refuse(Edit1, QStringLiteral("请输入密码！"));
    return true;
}

// Returns the text before the first '.', so "3.总公司" gives "3"; with nothing selected it is empty.
QString LoginFormBase::chosenAccountSetNumber() const
{
    return ComboBox2->currentText().section(u'.', 0, 0);
}

// Returns the answer in every case. It shows a message itself for the failure kinds but not for
// LoggedIn or WrongPassword, which are left to the caller.
LoginAnswer LoginFormBase::logInTo(const QString& number)
{
    const LoginAnswer answer
        = logIn(*frmDataModule->SocketConnection1, number, ComboBox1->currentText(), Edit1->text());
    switch (answer.status) {
    case LoginAnswer::Status::LoggedIn:
    case LoginAnswer::Status::WrongPassword:
        break;
    case LoginAnswer::Status::NoAccountSet:
        Dialogs::information(this, QStringLiteral("该帐套无效，缺少数据文件！"));
        break;
    case LoginAnswer::Status::Unreadable:
        Dialogs::information(this, QStringLiteral("数据库文件损坏，请登录其它帐套进行恢复！"));
        break;
    case LoginAnswer::Status::Failed:
        Dialogs::message(
            this, answer.message, QStringLiteral("错误"), QMessageBox::Ok, Dialogs::Icon::Critical);
        break;
    }
    return answer;
}

// LoginAccountSet keeps the full combo text, number and name together.
void LoginFormBase::takeLoginState(const LoginAnswer& answer)
{
    LoginUserName = answer.userName;
    LoginUserCode = answer.userCode;
    LoginTicket = answer.ticket;
    LoginAccountSet = ComboBox2->currentText();
}

// The account set is stored as a position in the list, not as its number, and fillAccountSets
// reads it back the same way. The old password is always removed and written again only when the
// box is ticked. The result of sync() is not checked.
void LoginFormBase::rememberLogin()
{
    ServerIni ini;
    ini.setValue(QStringLiteral("user"), QStringLiteral("id"), ComboBox1->currentText());
    ini.setValue(QStringLiteral("data"), QStringLiteral("id"), QString::number(ComboBox2->currentIndex()));
    ini.remove(QStringLiteral("RememberPassword"), QStringLiteral("Password"));
    if (CheckBoxP->isChecked())
        ini.setValue(QStringLiteral("RememberPassword"), QStringLiteral("Password"), Edit1->text());
    ini.sync();
}

// The password is cleared, so a retry must type it again.
void LoginFormBase::reportWrongPassword()
{
    Dialogs::information(this, QStringLiteral("用户名或密码有误，请确认！"));
    Edit1->clear();
    Edit1->setFocus();
}

void LoginFormBase::reportError(const DataError& error)
{
    Dialogs::message(this, error.message(), QStringLiteral("错误"), QMessageBox::Ok, Dialogs::Icon::Critical);
}

bool LoginFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // The release is consumed after toggling, so the label does nothing else with it.
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        CheckBoxP->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoginFormBase::showEvent(QShowEvent* event)
{
    // Centring follows the base showEvent, once the dialog's size is known, and only for a
    // parentless dialog with a screen.
    QDialog::showEvent(event);
    if (!parentWidget() && screen())
        move(screen()->availableGeometry().center() - rect().center());
}

// The background picture: a banner with the product name over a soft body.
void LoginFormBase::paintEvent(QPaintEvent*)
{
    // Drawing order matters: the body gradient fills the whole dialog first and the banner is
    // painted over its top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient body(0, kBannerHeight, 0, height());
    body.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    body.setColorAt(1, QColor(0xe3, 0xea, 0xf3));
    painter.fillRect(rect(), body);

    const QRect banner(0, 0, width(), kBannerHeight);
    QLinearGradient bannerFill(banner.topLeft(), banner.bottomRight());
    bannerFill.setColorAt(0, QColor(0x17, 0x3f, 0x73));
    bannerFill.setColorAt(1, QColor(0x2b, 0x7b, 0xc4));
    painter.fillRect(banner, bannerFill);

    // Two faint rings on the right of the banner.
    painter.save();
    painter.setClipRect(banner);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 10));
    painter.drawEllipse(QPoint(width() - 40, 10), 70, 70);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 6));
    painter.drawEllipse(QPoint(width() - 110, kBannerHeight), 46, 46);
    painter.restore();

    // A 3-pixel stripe directly under the banner.
    painter.fillRect(QRect(0, kBannerHeight, width(), 3), QColor(0xf2, 0xa3, 0x2c));

    QFont brand = font();
    // Both fonts are scaled from the dialog's own point size: 2.1 times for the title and 0.95
    // times for the tagline.
    brand.setPointSizeF(font().pointSizeF() * 2.1);
    brand.setBold(true);
    painter.setFont(brand);
    painter.setPen(Qt::white);
    const QRect textArea = banner.adjusted(28, 14, -20, -30);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Varnok 客户关系管理"));

    QFont tagline = font();
    tagline.setPointSizeF(font().pointSizeF() * 0.95);
    painter.setFont(tagline);
    painter.setPen(QColor(255, 255, 255, 210));
    painter.drawText(banner.adjusted(30, 0, -20, -12), Qt::AlignLeft | Qt::AlignBottom,
        QStringLiteral("客户 · 销售 · 服务  一体化管理（网络版）"));
}

} // namespace qxd
