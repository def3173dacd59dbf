/*
 * Runs the product picker and repacks the chosen item's name, unit and price as a ServiceChoice,
 * or nothing when none is chosen.
 */
#include "client/customers/ServicePick.h"

#include "client/sales/select_Product2.h"
#include "common/kit/Picker.h"

namespace qxd {

std::optional<ServiceChoice> pickService(QWidget* parent)
{
    const auto service = pick<TfrmSelect_Product2>(parent);
    if (!service)
        return std::nullopt;
    return ServiceChoice { service->name, service->unit, service->price };
}

} // namespace qxd
