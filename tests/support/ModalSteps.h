#pragma once
// Answers to modal dialogs: a modal dialog blocks the test until something
// answers it, so the answer is scheduled before the click that opens it.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qxd {

// Runs `step` on the next modal dialog of type T as soon as it is shown; gives
// up after 20 seconds.
template <class T> void whenModal(std::function<void(T*)> step)
{
    auto* poll = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && waited->elapsed() < 20000)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (dialog)
            step(dialog);
    });
    poll->start(5);
}

// Runs `steps` inside the next modal T. Whatever the steps left open is closed
// afterwards, so a failed check never leaves the test waiting on a dialog.
template <class T> void insideModal(std::function<void(T*)> steps)
{
    whenModal<T>([steps](T* dialog) {
        QPointer<T> open(dialog);
        steps(dialog);
        if (open && open->isVisible())
            open->done(QDialog::Rejected);
    });
}

} // namespace qxd
