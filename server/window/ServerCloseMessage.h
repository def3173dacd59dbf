#pragma once
#include <QDialog>

class QLabel;
class QTimer;

namespace qxd {

// The server's shut-down wait: counts down from the given seconds while the
// workstations save their work, refuses to be closed before it reaches 0, then
// closes itself.
class TfrmServerCloseMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmServerCloseMessage(int seconds, QWidget* parent = nullptr);

    int counter() const { return m_counter; }

    QLabel* Label1; // the remaining seconds
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void tick();
    int m_counter;
};

} // namespace qxd
