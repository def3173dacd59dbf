#pragma once
class QWidget;

namespace qxd {

// "服务维护": loads the service-item plug-in (libsvcset.so from the program
// folder, then the library path), calls its export Show_Product with the
// application, the data module reference and the login values, shows the
// returned form modally and frees it. Does nothing when the library or the
// export is missing.
void callServicePlugin(QWidget* parent);

} // namespace qxd
