#include "client/customers/ServicePick.h"

#include "common/ui/Dialogs.h"

namespace qxd {

std::optional<ServiceChoice> pickService(QWidget* parent)
{
    Dialogs::information(parent, QStringLiteral("服务选择功能尚未提供"));
    return std::nullopt;
}

} // namespace qxd
