#pragma once
#include "client/app/LoginForm.h"

namespace qxd {

// Switch user: logs another user, possibly into another account set, in on the
// same connection. Accepted: the login state names the new user and account
// set. Otherwise the server keeps the login the connection had.
class TfrmLogin_c : public LoginFormBase {
    Q_OBJECT
public:
    explicit TfrmLogin_c(QWidget* parent = nullptr);

    // Lists the server's account sets. False (after "数据库连接失败!") when
    // that fails: the program must end.
    bool openAccountSets();

private:
    void okClicked();
};

} // namespace qxd
