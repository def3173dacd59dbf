#pragma once
#include <QToolBar>

class QToolButton;

namespace qxd {

// The tool bar of the entry and query forms: captions under standard icons, buttons
// found by their object names.
class FormToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit FormToolBar(QWidget* parent = nullptr);
    QToolButton* addButton(const QString& name, const QString& caption, int standardIcon);
};

}  // namespace qxd
