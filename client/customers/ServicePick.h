#pragma once
// The service a feedback row names, chosen from the material register. The
// service picker is not part of the program yet; until it is, choosing tells
// the user so and the boxes are typed by hand.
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
