#pragma once
#include <QDialog>

class QPushButton;
class QTabWidget;
class QWidget;

namespace qxd {

class LabeledEdit;

// "用户设置": adds a user to the account set logged in to (table YH), or
// changes a user's password for whoever knows the old one.
class TfrmSet_User : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_User(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // 申请用户
    LabeledEdit* LabeledEdit1; // user name
    LabeledEdit* LabeledEdit2; // full name: required, not stored
    LabeledEdit* LabeledEdit3; // password
    LabeledEdit* LabeledEdit4; // repeated password
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QWidget* TabSheet2; // 修改密码
    LabeledEdit* LabeledEdit5; // user name
    LabeledEdit* LabeledEdit6; // old password
    LabeledEdit* LabeledEdit7; // new password
    LabeledEdit* LabeledEdit8; // repeated password
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

private:
    void addUser();
    void changePassword();
};

} // namespace qxd
