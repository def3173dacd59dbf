#include "common/pattern/FormToolBar.h"

#include <QHash>
#include <QStyle>
#include <QToolButton>

namespace qxd {

namespace {

// One icon per caption, so a button looks the same on every form.
QStyle::StandardPixmap iconFor(const QString& caption)
{
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        { QStringLiteral("查询"), QStyle::SP_FileDialogContentsView },
        { QStringLiteral("新增"), QStyle::SP_FileIcon },
        { QStringLiteral("同级"), QStyle::SP_FileIcon },
        { QStringLiteral("子级"), QStyle::SP_FileDialogNewFolder },
        { QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView },
        { QStringLiteral("删除"), QStyle::SP_TrashIcon },
        { QStringLiteral("保存"), QStyle::SP_DialogSaveButton },
        { QStringLiteral("取消"), QStyle::SP_DialogCancelButton },
        { QStringLiteral("选择"), QStyle::SP_DialogApplyButton },
        { QStringLiteral("帮助"), QStyle::SP_DialogHelpButton },
        { QStringLiteral("关闭"), QStyle::SP_DialogCloseButton },
    };
    return icons.value(caption, QStyle::SP_FileIcon);
}

} // namespace

QIcon FormToolBar::uniformIcon(const QIcon& icon) const
{
    // Every picture drawn at the bar's size: a style's small pictures (16
    // pixels) are scaled up, so captions line up under pictures of one size.
    QPixmap picture = icon.pixmap(iconSize());
    if (picture.size() != iconSize())
        picture
            = icon.pixmap(QSize(64, 64)).scaled(iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(picture); // the disabled look is derived from this picture
}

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
    // No fixed accessible name: screen readers then read the caption, also
    // after a form gives the button another one.
    button->setText(caption);
    button->setIcon(uniformIcon(
        style()->standardIcon(standardIcon < 0 ? iconFor(caption) : QStyle::StandardPixmap(standardIcon))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

void FormToolBar::setButtonVisible(QToolButton* button, bool visible)
{
    for (QAction* action : actions()) {
        if (widgetForAction(action) == button)
            action->setVisible(visible);
    }
}

} // namespace qxd
