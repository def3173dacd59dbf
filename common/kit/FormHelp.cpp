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
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            OpenHelpPage();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installHelpKey(QWidget* form)
{
    const QString name = QStringLiteral("qxdHelpKey");
    if (form->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new HelpKeyFilter(form);
    filter->setObjectName(name);
    form->installEventFilter(filter);
}

} // namespace qxd
