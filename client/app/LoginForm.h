#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxd {

class DataError;
struct AccountSetEntry;
struct LoginAnswer;

// What the login and the switch-user dialogs share: their controls and look,
// the remembered login of ServerIP.ini, the account-set list, the checks of the
// typed values and the user lookup in table YH.
class LoginFormBase : public QDialog {
    Q_OBJECT
public:
    QComboBox* ComboBox2; // 帐套名：the account sets, ZTBH + "." + ZTMC
    QComboBox* ComboBox1; // 用户名：
    QLineEdit* Edit1; // 密  码：
    QCheckBox* CheckBoxP; // 记 住 密 码
    QLabel* Label5; // the caption of CheckBoxP; a click toggles it
    QLabel* Label3; // 默认密码为：530726
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    LoginFormBase(const QString& caption, QWidget* parent);

    // The user name and remembered password of ServerIP.ini into the boxes.
    void showRememberedLogin();
    // One entry per account set, in order; then the stored position, none when outside the list.
    void fillAccountSets(const QList<AccountSetEntry>& accountSets);
    // The "提示" messages for an empty account set, user name or password; focuses the box.
    bool checkInputs(const QString& noAccountSetMessage);
    // The number of the chosen account set: its text before the first ".".
    QString chosenAccountSetNumber() const;

    // Logs this client's connection in to account set `number` with the typed
    // user and password; the server checks them. On any failure but a wrong
    // password the message is shown here.
    LoginAnswer logInTo(const QString& number);
    // The user the server accepted and the chosen account set become the login state.
    void takeLoginState(const LoginAnswer& answer);
    // [user] id, [data] id and the remembered password, as the login left them.
    void rememberLogin();
    void reportWrongPassword();
    void reportError(const DataError& error);

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
};

} // namespace qxd
