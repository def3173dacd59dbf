#pragma once

namespace qxd {

// The client's start: one copy only, the data module, the login (or the
// connection settings when the server is out of reach), then the main window
// and the event loop. Returns the program's exit code.
int runClientProgram();

} // namespace qxd
