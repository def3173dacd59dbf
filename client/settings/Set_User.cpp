/*
 * Builds the two-tab user dialog: the first tab registers a new user in table YH, the second
 * changes a user's password. Each tab's OK button runs a handler that checks every box through
 * allFilled, looks the name up in YH through the shared ADOQryComm data set, and then calls the
 * server. The server work runs inside RunShowingFailure with its own failure caption, and every
 * outcome is reported in an information box. Both close buttons close the dialog.
 */
#include "client/settings/Set_User.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/kit/FormHelp.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qxd {

namespace {

// Pairs a box with the UTF-8 message shown when it is empty. The message becomes a QString only
// when it is shown.
struct Required {
    LabeledEdit* edit;
    const char* message;
};

// The message of the first box that is empty after trimming; focuses it. False then.
bool allFilled(QWidget* form, std::initializer_list<Required> boxes)
{
    // Boxes are checked in list order, which both handlers give as top to bottom on their tab. For
    // example, with the user name filled and the real name blank, only "请填入真实姓名！" appears, and the
    // real-name box gets focus.
    for (const Required& box : boxes) {
        if (box.edit->text().trimmed().isEmpty()) {
            Dialogs::information(form, QString::fromUtf8(box.message));
            box.edit->setFocus();
            return false;
        }
    }
    return true;
}

// Adds one tab with the edits as label/edit rows in the given order, each at least 200 wide. A
// stretch pushes the OK and close buttons to the bottom right. The page passes to the tab widget
// through addTab and is also returned so the caller can keep it.
QWidget* buildPage(QTabWidget* pages, const char* name, const QString& caption,
    std::initializer_list<LabeledEdit*> edits, QPushButton* ok, QPushButton* close)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* fields = new QFormLayout;
    for (LabeledEdit* edit : edits) {
        edit->setMinimumWidth(200);
        fields->addRow(edit->EditLabel(), edit);
    }
    auto* buttons = rightAlignedButtons({ ok, close });
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    pages->addTab(page, caption);
    return page;
}

// A LabeledEdit that masks what is typed, used for every password box on both tabs.
LabeledEdit* passwordEdit(const char* name, const QString& caption)
{
    auto* edit = new LabeledEdit(QLatin1String(name), caption);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton* button(const char* name, const QString& caption)
{
    auto* result = new QPushButton(caption);
    result->setObjectName(QLatin1String(name));
    return result;
}

} // namespace

TfrmSet_User::TfrmSet_User(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmSet_User"));
    setWindowTitle(QStringLiteral("用户设置"));

    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("*用  户 名："));
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("*真实姓名："));
    LabeledEdit3 = passwordEdit("LabeledEdit3", QStringLiteral("*密        码："));
    LabeledEdit4 = passwordEdit("LabeledEdit4", QStringLiteral("*重复密码："));
    BitBtn1 = button("BitBtn1", QStringLiteral("确定"));
    BitBtn2 = button("BitBtn2", QStringLiteral("关闭"));
    LabeledEdit5 = new LabeledEdit(QStringLiteral("LabeledEdit5"), QStringLiteral("*用  户 名："));
    LabeledEdit6 = passwordEdit("LabeledEdit6", QStringLiteral("*原  密  码："));
    LabeledEdit7 = passwordEdit("LabeledEdit7", QStringLiteral("*新  密  码："));
    LabeledEdit8 = passwordEdit("LabeledEdit8", QStringLiteral("*重复密码："));
    BitBtn3 = button("BitBtn3", QStringLiteral("确定"));
    BitBtn4 = button("BitBtn4", QStringLiteral("关闭"));

    // Tab order follows the buildPage calls: 申请用户 first, 修改密码 second.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildPage(PageControl1, "TabSheet1", QStringLiteral("申请用户"),
        { LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4 }, BitBtn1, BitBtn2);
    TabSheet2 = buildPage(PageControl1, "TabSheet2", QStringLiteral("修改密码"),
        { LabeledEdit5, LabeledEdit6, LabeledEdit7, LabeledEdit8 }, BitBtn3, BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSet_User::addUser);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSet_User::changePassword);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    installHelpKey(this);
}

// The boxes must all be filled before any query runs. Inside the guarded block, a taken name is
// reported first and a password mismatch second. Only then is AddUser called.
void TfrmSet_User::addUser()
{
    if (!allFilled(this,
            { { LabeledEdit1, "请填入用户名！" }, { LabeledEdit2, "请填入真实姓名！" },
                { LabeledEdit3, "请填入密码！" }, { LabeledEdit4, "请填入重复密码！" } }))
        return;
    // The trimmed name is used for both the YH lookup and the AddUser call, so both see the same
    // text.
    const QString userName = LabeledEdit1->text().trimmed();
    ClientDataSet& comm = *frmDataModule->ADOQryComm;
    // A return inside the lambda ends only the lambda, and that is also the end of addUser.
    RunShowingFailure(this, QStringLiteral("用户申请失败！"), [&] {
        OpenSQLText(comm, QStringLiteral("select * from YH where YHMC = %1 ").arg(sqlQuote(userName)));
        if (!comm.IsEmpty()) {
            Dialogs::information(this, QStringLiteral("用户名已被占用，请重新填入！"));
            return;
        }
        // This runs after the name lookup, so a taken name is reported even when the two passwords
        // also differ.
        if (LabeledEdit3->text().trimmed() != LabeledEdit4->text().trimmed()) {
            Dialogs::information(this, QStringLiteral("密码与重复密码不相同，请重新填入！"));
            return;
        }
        // Sent as typed: blanks around a password are part of it. The server
        // draws the code and stores only a hash.
        frmDataModule->callServer(QStringLiteral("AddUser"), { userName, LabeledEdit3->text() });
        Dialogs::information(this, QStringLiteral("用户申请成功！"));
    });
}

// Unlike addUser, the new-password match is checked before any query, so a mismatch never reaches
// the database. The server's text reply then decides the message.
void TfrmSet_User::changePassword()
{
    if (!allFilled(this,
            { { LabeledEdit5, "请填入用户名！" }, { LabeledEdit6, "请填入原密码！" },
                { LabeledEdit7, "请填入新密码！" }, { LabeledEdit8, "请填入重复密码！" } }))
        return;
    if (LabeledEdit7->text().trimmed() != LabeledEdit8->text().trimmed()) {
        Dialogs::information(this, QStringLiteral("新密码与重复密码不相同，请重新填入！"));
        return;
    }
    // This holds the quoted form, used only in the SQL. The server call below gets the plain
    // trimmed name.
    const QString userName = sqlQuote(LabeledEdit5->text().trimmed());
    ClientDataSet& comm = *frmDataModule->ADOQryComm;
    RunShowingFailure(this, QStringLiteral("修改失败！"), [&] {
        OpenSQLText(comm, QStringLiteral("select * from YH where YHMC = %1 ").arg(userName));
        if (comm.IsEmpty()) {
            Dialogs::information(this, QStringLiteral("用户名不存在，请重新填入！"));
            return;
        }
        // The server checks the old password against its hash and stores the new one.
        const QString outcome = frmDataModule->callServerText(QStringLiteral("ChangePassword"),
            { LabeledEdit5->text().trimmed(), LabeledEdit6->text(), LabeledEdit7->text() });
        // A "nouser" reply gets the same message as an empty lookup, covering a user that the
        // server no longer finds.
        if (outcome == QLatin1String("nouser")) {
            Dialogs::information(this, QStringLiteral("用户名不存在，请重新填入！"));
            return;
        }
        // Any reply other than "ok" or "nouser" is shown as a wrong old password.
        if (outcome != QLatin1String("ok")) {
            Dialogs::information(this, QStringLiteral("原密码不正确，请重新填入！"));
            return;
        }
        Dialogs::information(this, QStringLiteral("修改成功！"));
    });
}

} // namespace qxd
