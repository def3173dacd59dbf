#include "common/kit/FormHelp.h"

#include "common/commfunc/CommFuncUi.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qxd {

namespace {

// Sees F1 when no control took it: key presses a control ignores go up to its form.
class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            if (m_action)
                m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void installHelpKey(QWidget* form)
{
    installHelpKey(form, [] { OpenHelpPage(); });
}

void installHelpKey(QWidget* form, std::function<void()> action)
{
    // One filter per form; a later call replaces what F1 does.
    const QString name = QStringLiteral("qxdHelpKey");
    if (auto* existing
        = static_cast<HelpKeyFilter*>(form->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))) {
        existing->setAction(std::move(action));
        return;
    }
    auto* filter = new HelpKeyFilter(form, std::move(action));
    filter->setObjectName(name);
    form->installEventFilter(filter);
}

} // namespace qxd
