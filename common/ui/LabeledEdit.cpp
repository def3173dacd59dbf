/*
 * A line edit that creates its own caption label and recolours itself: the label becomes the
 * edit's buddy, and the colours are recomputed from the standard palette when the info state is
 * set and on each read-only change.
 */
#include "common/ui/LabeledEdit.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace qxd {

LabeledEdit::LabeledEdit(const QString& objectName, const QString& caption, QWidget* parent)
    : QLineEdit(parent)
    , m_label(new QLabel(caption, parent))
{
    setObjectName(objectName);
    setAccessibleName(caption);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setBuddy(this);
}

LabeledEdit::~LabeledEdit()
{
    // A label that never went into a layout has no owner but this edit.
    if (m_label && !m_label->parent())
        delete m_label;
}

void LabeledEdit::setInfoColor()
{
    m_infoColor = true;
    applyColors();
}

void LabeledEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        applyColors();
}

void LabeledEdit::applyColors()
{
    // Colours always start again from the application palette, so turning read-only off restores
    // the standard base; the info colours win over the read-only grey.
    const QPalette standard = QApplication::palette(this);
    QPalette colors = standard;
    if (m_infoColor) {
        colors.setColor(QPalette::Base, standard.color(QPalette::ToolTipBase));
        colors.setColor(QPalette::Text, standard.color(QPalette::ToolTipText));
    } else if (isReadOnly()) {
        colors.setColor(QPalette::Base, standard.color(QPalette::Window));
    }
    setPalette(colors);
}

} // namespace qxd
