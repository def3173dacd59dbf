#include "common/ui/LabeledEdit.h"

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
    QPalette colors = palette();
    colors.setColor(QPalette::Base, colors.color(QPalette::ToolTipBase));
    colors.setColor(QPalette::Text, colors.color(QPalette::ToolTipText));
    setPalette(colors);
}

} // namespace qxd
