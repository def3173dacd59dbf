#pragma once
// mfghost: a small manufacturing host. It keeps its own database
// (data/mfg.db of the program folder) through the engine in this process,
// logs a staff member of its JCGL_YGWH in, loads libmfgset.so the way a host
// program does and offers each export from its menu.
#include "common/kit/PluginLibrary.h"

#include <QMainWindow>

namespace qxd {

class TfrmMfgHost : public QMainWindow {
    Q_OBJECT
public:
    TfrmMfgHost(const QString& userName, const QString& employeeCode, QWidget* parent = nullptr);

    // Opens the form of export `name` of libmfgset.so; false when it could not.
    bool showExport(const char* name);
    PluginLibrary& library() { return m_library; }

private:
    PluginLibrary m_library;
    QByteArray m_userName;
    QByteArray m_employeeCode;
    QStringList m_list; // item 0: the host's program, item 1: the log rows' reference
};

// The staff member logging in: chosen from JCGL_YGWH. False when cancelled or
// when the table cannot be read (the user has been told).
bool askMfgLogin(QString* userName, QString* employeeCode);

} // namespace qxd
