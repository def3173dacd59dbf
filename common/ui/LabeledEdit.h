#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace qxd {

// A line edit that carries its caption, like the forms' "LabeledEdit" boxes: the
// caption label is the edit's buddy and its text the edit's accessible name.
// The form places EditLabel() beside the edit (e.g. as a QFormLayout row label).
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    LabeledEdit(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
    ~LabeledEdit() override;

    QLabel* EditLabel() const { return m_label; }
    // The "info" colour of a box the user fills through a picker, not by typing.
    void setInfoColor();

protected:
    // A read-only box looks read-only (greyed like a disabled list box), so a
    // card in its browse state does not look like it invites typing.
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QPointer<QLabel> m_label;
    bool m_infoColor = false;
};

} // namespace qxd
