#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace qxd {

// The countdown shown when the server announces its shut-down: 30 seconds,
// then the program ends. The close box only hides the dialog; the countdown
// goes on.
class TfrmCloseMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCloseMessage(QWidget* parent = nullptr);

    // Tests shorten the countdown.
    static void setDefaults(int startCount, int tickMs);
    int counter() const { return m_counter; }

    QLabel* Label1;
    QLabel* Label6;
    QPushButton* SpeedButton1;
    QTimer* Timer1;

Q_SIGNALS:
    void counted(int counter); // after each tick
    void endProgram(); // "是(Yes)" or the counter reached -1

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void tick();
    int m_counter;
};

} // namespace qxd
