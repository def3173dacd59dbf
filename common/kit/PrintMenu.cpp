/*
 * Attaches a three-entry menu to a form's print tool button and directs every entry at one report
 * template. Clicking the button itself fires the preview action. Preview and design each build a
 * fresh ReportRunner for the stored template, let the prepare callback fill it, then open it over
 * the form. Until setTemplate has given a name, every action returns without doing anything.
 */
#include "common/kit/PrintMenu.h"

#include "common/commfunc/CommFunc.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"

#include <QMenu>
#include <QToolButton>

namespace qxd {

PrintMenu::PrintMenu(QToolButton* button, QWidget* form)
    : QObject(form)
    , m_form(form)
{
    PopupMenu1 = new QMenu(form);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NPreviewPrint = PopupMenu1->addAction(QStringLiteral("打印预览"));
    NPreviewPrint->setObjectName(QStringLiteral("NPreviewPrint"));
    NModPrint = PopupMenu1->addAction(QStringLiteral("修改打印格式"));
    NModPrint->setObjectName(QStringLiteral("NModPrint"));
    NRestorePrint = PopupMenu1->addAction(QStringLiteral("恢复默认格式"));
    NRestorePrint->setObjectName(QStringLiteral("NRestorePrint"));
    button->setMenu(PopupMenu1);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // The button's own click goes through the preview action, so the button and the menu entry
    // share one path.
    connect(button, &QToolButton::clicked, NPreviewPrint, &QAction::trigger);
    connect(NPreviewPrint, &QAction::triggered, this, &PrintMenu::preview);
    connect(NModPrint, &QAction::triggered, this, &PrintMenu::design);
    connect(NRestorePrint, &QAction::triggered, this, &PrintMenu::restoreDefault);
}

void PrintMenu::setTemplate(const QString& templateName, Prepare prepare)
{
    m_templateName = templateName;
    m_prepare = std::move(prepare);
}

void PrintMenu::preview()
{
    if (m_templateName.isEmpty())
        return;
    ReportRunner report(m_templateName);
    // With no prepare callback, the report runs with whatever its template holds. A callback that
    // returns false stops it here.
    if (m_prepare && !m_prepare(report))
        return;
    report.preview(m_form);
}

void PrintMenu::design()
{
    if (m_templateName.isEmpty())
        return;
    ReportRunner report(m_templateName);
    if (m_prepare && !m_prepare(report))
        return;
    report.design(m_form);
}

void PrintMenu::restoreDefault()
{
    // RestorePrintFormat's result picks the success or the missing-backup message.
    if (m_templateName.isEmpty() || !Dialogs::question(m_form, QStringLiteral("确定要恢复默认打印格式吗?")))
        return;
    if (RestorePrintFormat(m_templateName))
        Dialogs::information(m_form, QStringLiteral("成功恢复了默认打印格式!"));
    else
        Dialogs::information(m_form, QStringLiteral("恢复失败，找不到打印格式备份文件!"));
}

} // namespace qxd
