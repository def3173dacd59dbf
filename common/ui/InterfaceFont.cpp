#include "common/ui/InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace qxd {

void useChineseInterfaceFont()
{
    const QStringList families = QFontDatabase::families();
    for (const char* wanted :
        { "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Microsoft YaHei" }) {
        if (families.contains(QLatin1String(wanted))) {
            QFont font = QApplication::font();
            font.setFamily(QLatin1String(wanted));
            QApplication::setFont(font);
            return;
        }
    }
}

} // namespace qxd
