/*
 * Shows a server shut-down notice whose counter starts at the configured count and falls by one
 * each tick, in both number labels at once. Each tick reports the new value through counted. Once
 * the counter passes zero, the timer stops and the Yes button is clicked in code, so the automatic
 * end and the user's click both leave through endProgram. Closing or pressing Escape only hides
 * the dialog, and the timer keeps running.
 */
#include "client/main/CloseMessage.h"

#include "common/ui/Artwork.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace qxd {

namespace {
// These file-wide defaults are read only in the constructor. setDefaults therefore affects dialogs
// created after it, never one already counting.
int g_startCount = 30;
int g_tickMs = 1000;
} // namespace

void TfrmCloseMessage::setDefaults(int startCount, int tickMs)
{
    g_startCount = startCount;
    g_tickMs = tickMs;
}

// The tool-window flag gives a small, separate window owned by the parent.
TfrmCloseMessage::TfrmCloseMessage(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_counter(g_startCount)
{
    setObjectName(QStringLiteral("frmCloseMessage"));
    setWindowTitle(QStringLiteral("提示"));
    setSizeGripEnabled(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(artwork::icon(QStringLiteral("icon_bell"), 48, QColor(0xc0, 0x39, 0x2b)));
    auto* title = new QLabel(QStringLiteral("服务器即将关闭！"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    auto* before = new QLabel(QStringLiteral("关闭提示后请在"), this);
    // Label6 sits inside the sentence row and Label1 starts the explanation row. Both start at the
    // same value and tick() keeps them equal.
    Label6 = new QLabel(QString::number(m_counter), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto* after = new QLabel(QStringLiteral("秒内保存操作！"), this);
    Label1 = new QLabel(QString::number(m_counter), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* explanation
        = new QLabel(QStringLiteral("秒后系统即将自动退出，若要立即退出请点击【是(Yes)】按钮！"), this);
    explanation->setWordWrap(true);
    for (QLabel* counter : { Label1, Label6 }) {
        QFont f = counter->font();
        f.setBold(true);
        counter->setFont(f);
        counter->setStyleSheet(QStringLiteral("color: #c0392b;"));
    }
    SpeedButton1 = new QPushButton(QStringLiteral("是(Yes)"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(title, 0, 1, 1, 3);
    layout->addWidget(before, 1, 1);
    layout->addWidget(Label6, 1, 2);
    layout->addWidget(after, 1, 3);
    auto* second = new QHBoxLayout;
    second->addWidget(Label1);
    second->addWidget(explanation, 1);
    layout->addLayout(second, 2, 1, 1, 3);
    layout->addWidget(SpeedButton1, 3, 3, Qt::AlignRight);
    resize(420, 170);

    // The interval is read from the default at construction. The timer starts only after both
    // connections exist, so no timeout can be missed.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(g_tickMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmCloseMessage::tick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmCloseMessage::endProgram);
    Timer1->start();
}

void TfrmCloseMessage::tick()
{
    --m_counter;
    Label1->setText(QString::number(m_counter));
    Label6->setText(QString::number(m_counter));
    Q_EMIT counted(m_counter);
    // With a start of 30, the labels show 29 down to 0, and the 31st tick shows -1 and ends the
    // program. The timer stops first, so no further tick runs while endProgram is handled.
    if (m_counter <= -1) {
        Timer1->stop();
        SpeedButton1->click();
    }
}

void TfrmCloseMessage::closeEvent(QCloseEvent* event)
{
    // The close box hides the notice; the countdown keeps running.
    event->ignore();
    hide();
}

void TfrmCloseMessage::reject()
{
    // QDialog::reject is not called, so no rejected or finished signal is emitted and the
    // countdown continues.
    hide(); // Escape behaves like the close box
}

} // namespace qxd
