#pragma once
class QWidget;

namespace qxd {

// "服务维护": loads the service-item plug-in (libsvcset.so beside the
// executable, in the program folder, then on the library path), calls its
// export Show_Product with the application, the data module reference and the
// login values, shows the returned form modally and frees it. A missing library
// or export is told to the user, naming both.
void callServicePlugin(QWidget* parent);

} // namespace qxd
