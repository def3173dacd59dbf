#pragma once

namespace qxd {

class TfrmCustomerManagement;

// Connects the main window's entries to the forms of the client.
void registerClientForms(TfrmCustomerManagement* window);

// The client's start: one copy only, the data module, the login (or the
// connection settings when the server is out of reach), then the main window
// and the event loop. Returns the program's exit code.
int runClientProgram();

} // namespace qxd
