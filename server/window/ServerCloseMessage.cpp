/*
 * Shows a tool window that counts down the shut-down wait. Timer1 lowers m_counter once a second,
 * shows it in Label1 and accepts the dialog at 0. Until then, closeEvent and reject refuse any
 * earlier close.
 */
#include "server/window/ServerCloseMessage.h"

#include "common/ui/Artwork.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace qxd {

TfrmServerCloseMessage::TfrmServerCloseMessage(int seconds, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_counter(qMax(0, seconds))
{
    setObjectName(QStringLiteral("frmCloseMessage"));
    setWindowTitle(QStringLiteral("提示"));

    auto* picture = new QLabel(this);
    picture->setPixmap(artwork::icon(QStringLiteral("icon_bell"), 48, QColor(0xc0, 0x39, 0x2b)));
    auto* waiting = new QLabel(QStringLiteral("正在等待客户端退出请稍候、、、"), this);
    QFont bold = waiting->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    waiting->setFont(bold);
    Label1 = new QLabel(QString::number(m_counter), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("color: #c0392b;"));
    auto* after = new QLabel(QStringLiteral("秒后服务器将自动关闭！"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(waiting, 0, 1, 1, 2);
    layout->addWidget(Label1, 1, 1);
    layout->addWidget(after, 1, 2);
    layout->setColumnStretch(2, 1);
    resize(360, 120);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmServerCloseMessage::tick);
    Timer1->start();
    // With 0 seconds the dialog accepts as soon as the event loop runs, so exec returns at once.
    if (m_counter == 0)
        QTimer::singleShot(0, this, &QDialog::accept);
}

void TfrmServerCloseMessage::tick()
{
    // From 3 the label shows 2, then 1, then 0 after three seconds, when the timer stops and the
    // dialog accepts. qMax keeps the count from going below 0.
    m_counter = qMax(0, m_counter - 1);
    Label1->setText(QString::number(m_counter));
    if (m_counter == 0) {
        Timer1->stop();
        accept();
    }
}

void TfrmServerCloseMessage::closeEvent(QCloseEvent* event)
{
    // The workstations are still saving: only the count ends the wait.
    if (m_counter > 0)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmServerCloseMessage::reject()
{
    // Escape and calls to reject() are ignored while the count runs.
    if (m_counter == 0)
        QDialog::reject();
}

} // namespace qxd
