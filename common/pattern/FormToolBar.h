#pragma once
#include <QIcon>
#include <QToolBar>

class QToolButton;

namespace qxd {

// The tool bar of the entry and query forms: captions under standard icons, buttons
// found by their object names.
class FormToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit FormToolBar(QWidget* parent = nullptr);
    // Without a standard icon: the icon every form uses for this caption ("新增", "保存", "关闭", ...).
    QToolButton* addButton(const QString& name, const QString& caption, int standardIcon = -1);
    // Shows or hides a button of this bar (a tool bar shows its widgets through their actions).
    void setButtonVisible(QToolButton* button, bool visible);

private:
    QIcon uniformIcon(const QIcon& icon) const;
};

} // namespace qxd
