#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qxd {

class ClientDataSet;
class DataError;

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
    // One entry per row of ZT, in order; then the stored position, none when outside the list.
    void fillAccountSets(ClientDataSet& accountSets);
    // The "提示" messages for an empty account set, user name or password; focuses the box.
    bool checkInputs(const QString& noAccountSetMessage);
    // The number of the chosen account set: its text before the first ".".
    QString chosenAccountSetNumber() const;

    // Selects the account set on this client's connection; false when it cannot be opened.
    static bool selectAccountSet(const QString& number);
    enum class UserLookup { Found, NotFound, Unreadable };
    // Looks the typed user and password up in YH of the selected account set;
    // the row stays on ADOQryComm.
    UserLookup lookUpUser(int* rowCount = nullptr);
    // The user found by lookUpUser and the chosen account set become the login state.
    void takeLoginState();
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
