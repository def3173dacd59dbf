#pragma once
// The plug-in side of the calling contract. Each library keeps the host's data
// module and login values in its own library-wide variables (LoginState.h,
// frmDataModule): every export call overwrites them, and they are emptied when
// the library is unloaded, so nothing of the host outlives the library.
#include <QString>

class QApplication;

namespace qxd {

class TfrmDataModule;

// Takes the host's data module from the address of the host's variable.
// False (and nothing taken) when the host passed no data module.
bool takeHostDataModule(QApplication* application, TfrmDataModule** hostDataModule);

// Empties the library-wide values; run when the library is unloaded.
void releaseHost();

} // namespace qxd
