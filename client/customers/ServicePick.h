#pragma once
// The service a feedback row names, chosen from the item master through the
// service picker.
#include <QString>

#include <optional>

class QWidget;

namespace qxd {

struct ServiceChoice {
    QString name; // WZMC
    QString unit; // WZDW
    QString price; // WZDJ
};

std::optional<ServiceChoice> pickService(QWidget* parent);

} // namespace qxd
