#pragma once
#include "client/app/LoginForm.h"

namespace qxd {

class ClientDataSet;

// Switch user: logs another user, possibly into another account set, in on the
// same connection. Accepted: the login state names the new user and account
// set. Otherwise the connection is back on the account set it was on.
class TfrmLogin_c : public LoginFormBase {
    Q_OBJECT
public:
    explicit TfrmLogin_c(QWidget* parent = nullptr);

    ClientDataSet* ClientDataSet1; // the account sets, read from the base database

    // Opens the base database beside the account set and lists its account
    // sets. False (after "数据库连接失败!") when that fails: the program must end.
    bool openAccountSets();

    // Every way of leaving without a new login releases the base database.
    void reject() override;

private:
    void okClicked();
    void returnToCurrentAccountSet();
    static void releaseBaseDatabase();
};

} // namespace qxd
