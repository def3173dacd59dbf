#include "common/grid/ArrivalProgress.h"

#include "common/data/ClientDataSet.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

namespace qxd {

ArrivalProgress::ArrivalProgress(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
}

ArrivalProgress::~ArrivalProgress()
{
    delete m_dialog;
}

void ArrivalProgress::partArrived(ClientDataSet* dataSet)
{
    if (!m_since.isValid())
        m_since.start();
    m_dataSet = dataSet;
    if (!m_dialog && m_since.elapsed() >= m_delayMs) {
        m_dialog = new QProgressDialog(m_owner->window());
        m_dialog->setObjectName(QStringLiteral("arrivalProgress"));
        m_dialog->setWindowTitle(QStringLiteral("读取查询结果"));
        m_dialog->setMinimumWidth(420); // the title in full beside the program's name
        m_dialog->setCancelButtonText(QStringLiteral("停止读取"));
        m_dialog->setRange(0, 0); // the size of the result is not known ahead
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        // Input to the forms waits: a click there must not start another
        // call on the connection that is receiving.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        connect(m_dialog, &QProgressDialog::canceled, this, [this] {
            if (m_dataSet)
                m_dataSet->stopArriving();
        });
        m_dialog->show();
    }
    // Once stopped, the few parts on their way come without taking input.
    if (!m_dialog || m_dialog->wasCanceled())
        return;
    m_dialog->setLabelText(
        QStringLiteral("正在读取查询结果：已读取 %1 行").arg(QLocale().toString(dataSet->RecordCount())));
    // The connection's own socket is read by waiting, not by the event loop;
    // other sockets (notices) wait until the result is in.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

void ArrivalProgress::finish()
{
    m_since.invalidate();
    m_dataSet = nullptr;
    delete m_dialog;
}

} // namespace qxd
