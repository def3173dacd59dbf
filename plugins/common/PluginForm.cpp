/*
 * Form helpers. An application-wide filter turns Return and Enter into a move to the next
 * focusable control of one form. twoDecimals formats price text to two decimals. makeNumberEdit
 * restricts a line edit to digits and, for decimals, reformats its text to two decimals when focus
 * leaves it.
 */
#include "plugins/common/PluginForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace qxd {

namespace {

class EnterMovesFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter's parent is the form, so keys for controls in other windows pass through
        // untouched.
        if (!widget || widget->window() != parent())
            return false;
        // The walk follows the focus chain, skipping controls in other windows and disabled,
        // hidden or non-tab controls, and stops when it returns to the start.
        for (QWidget* next = widget->nextInFocusChain(); next && next != widget;
             next = next->nextInFocusChain()) {
            if (next->window() == widget->window() && next->isEnabled() && next->isVisible()
                && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // The key is consumed even when no next control is found, so Return never reaches the
        // focused control.
        return true;
    }
};

class TwoDecimalsOnLeave : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // makeNumberEdit installs this filter only on line edits. It returns false, so the
            // edit still handles its focus-out.
            auto* edit = static_cast<QLineEdit*>(watched);
            if (!edit->isReadOnly())
                edit->setText(twoDecimals(edit->text()));
        }
        return false;
    }
};

} // namespace

void installEnterMovesFocus(QWidget* form)
{
    // Installed on the application so that it sees the key before the
    // focused control does; it acts only for controls of this form.
    qApp->installEventFilter(new EnterMovesFocus(form));
}

QString twoDecimals(const QString& text)
{
    // "" and "5." stay as they are, "5" becomes "5.00", "5.1" becomes "5.10", and "5.123" is cut
    // to "5.12" with no rounding.
    if (text.isEmpty() || text.endsWith(u'.'))
        return text;
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text + QStringLiteral(".00");
    const qsizetype digits = text.size() - dot - 1;
    if (digits == 1)
        return text + u'0';
    return text.left(dot + 3);
}

void makeNumberEdit(QLineEdit* edit, bool decimals)
{
    // Both patterns also accept an empty text, and the decimal pattern accepts a lone dot.
    const QRegularExpression pattern(
        decimals ? QStringLiteral("[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    if (decimals)
        edit->installEventFilter(new TwoDecimalsOnLeave(edit));
}

} // namespace qxd
