/*
 * Sets the application font to the first installed Chinese family from a fixed preference list,
 * then installs Qt's Chinese translations for its own dialogs; useChineseInterface runs both steps
 * in that order.
 */
#include "common/ui/InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace qxd {

namespace {

void useChineseFont()
{
    const QStringList families = QFontDatabase::families();
    // Families are tried in list order and the first one the font database reports wins; when none
    // is installed the application font is left unchanged.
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

// Qt's translations of its standard dialogs; without them they stay English.
void useChineseQtTexts()
{
    // The application parents the translator, so an installed one lives as long as the program;
    // one whose file fails to load is deleted at once.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void useChineseInterface()
{
    useChineseFont();
    useChineseQtTexts();
}

} // namespace qxd
