#include "FormToolBar.h"

#include <QStyle>
#include <QToolButton>

namespace qxd {

FormToolBar::FormToolBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(22, 22));
}

QToolButton* FormToolBar::addButton(const QString& name, const QString& caption, int standardIcon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(standardIcon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

}  // namespace qxd
