#pragma once
#include "client/app/LoginForm.h"

namespace qxd {

// The login dialog of the program's start. Accepted: a user is logged in and
// the login state is filled. Rejected: the program ends.
class TfrmLogin : public LoginFormBase {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    enum class StartResult {
        Ready, // connected, the account sets are listed
        ServerUnreachable, // the connection settings must be shown, then the program ends
        AccountSetTableBroken, // reported; the program ends
    };
    // Connects to the server, registers this workstation, selects the base
    // database and lists its account sets.
    StartResult connectToServer();

private:
    void okClicked();
    void cancelClicked();
};

} // namespace qxd
