/*
 * Wraps message boxes, file and folder pickers and URL opening so that, in test mode, none of them
 * appears: each call is logged and answered from queues that tests fill in advance. All this state
 * lives in one function-local Script guarded by its mutex; the setters append to the queues, each
 * scripted call takes the first entry, and clearShown() empties the log and every queue. Outside
 * test mode the calls go to QMessageBox, QFileDialog and QDesktopServices, with the standard
 * buttons relabelled in Chinese.
 */
#include "common/ui/Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMutex>
#include <QPushButton>

namespace qxd {

namespace {

struct Script {
    QMutex mutex;
    // Read by every public call through testMode(); off until setTestMode(true).
    bool testMode = false;
    // Each queue is first in, first out, so a test queues answers in the order its dialogs will
    // come up.
    QList<Dialogs::Button> answers;
    QList<QString> fileNames;
    QList<bool> openResults;
    // Every scripted call in call order, read back by shown() and lastShown().
    QList<Dialogs::Shown> shown;
};

Script& script()
{
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static Script s;
    return s;
}

void record(const QString& kind, const QString& text, const QString& caption, Dialogs::Buttons buttons = {})
{
    QMutexLocker lock(&script().mutex);
    script().shown.append({ kind, text, caption, buttons });
}

QString scriptedFileName(const QString& kind, const QString& caption, const QString& filter)
{
    // record() takes and releases the mutex itself, so the lock below must come after it: QMutex
    // is not recursive, and locking it twice in one thread would deadlock.
    record(kind, filter, caption);
    QMutexLocker lock(&script().mutex);
    // An empty queue answers with an empty name, as a cancelled picker does.
    return script().fileNames.isEmpty() ? QString() : script().fileNames.takeFirst();
}

// Chinese captions on the standard buttons.
void labelButtons(QMessageBox& box)
{
    static const QList<QPair<QMessageBox::StandardButton, QString>> labels = {
        { QMessageBox::Ok, QStringLiteral("确定") },
        { QMessageBox::Cancel, QStringLiteral("取消") },
        { QMessageBox::Yes, QStringLiteral("是") },
        { QMessageBox::No, QStringLiteral("否") },
        { QMessageBox::Close, QStringLiteral("关闭") },
        { QMessageBox::Retry, QStringLiteral("重试") },
    };
    // Only buttons the box has are relabelled; box.button() returns null for the others.
    for (const auto& [button, label] : labels)
        if (QAbstractButton* b = box.button(button))
            b->setText(label);
}

} // namespace

Dialogs::Button Dialogs::message(QWidget* parent, const QString& text, const QString& caption,
    Buttons buttons, Icon icon, Button defaultButton)
{
    if (testMode()) {
        // Logged before the lock is taken, for the same reason as in scriptedFileName().
        record(QStringLiteral("message"), text, caption, buttons);
        QMutexLocker lock(&script().mutex);
        // Fallback order: a queued answer, then the given default, then Ok or Yes if offered, else
        // NoButton. Example: question() with nothing queued and no default offers Yes and No and
        // gets Yes; mayClose() passes No, so unsaved data then answers "do not close".
        if (!script().answers.isEmpty())
            return script().answers.takeFirst();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        for (Button b : { QMessageBox::Ok, QMessageBox::Yes })
            if (buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    }
    const QMessageBox::Icon boxIcon = icon == Icon::Warning ? QMessageBox::Warning
        : icon == Icon::Critical                            ? QMessageBox::Critical
        : icon == Icon::Question                            ? QMessageBox::Question
                                                            : QMessageBox::Information;
    QMessageBox box(boxIcon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    labelButtons(box);
    // For standard buttons exec() returns the clicked StandardButton value, so it converts
    // straight to Button.
    return Button(box.exec());
}

void Dialogs::information(QWidget* parent, const QString& text, const QString& caption)
{
    message(parent, text, caption, QMessageBox::Ok, Icon::Information);
}

void Dialogs::warning(QWidget* parent, const QString& text, const QString& caption)
{
    message(parent, text, caption, QMessageBox::Ok, Icon::Warning);
}

bool Dialogs::question(QWidget* parent, const QString& text, const QString& caption, Button defaultButton)
{
    return message(parent, text, caption, QMessageBox::Yes | QMessageBox::No, Icon::Question, defaultButton)
        == QMessageBox::Yes;
}

bool Dialogs::mayClose(QWidget* parent, bool unsaved, const QString& question)
{
    // With no unsaved data nothing is asked; otherwise No is the default, so pressing Enter keeps
    // the form open.
    return !unsaved || Dialogs::question(parent, question, QString(), QMessageBox::No);
}

bool Dialogs::confirm(QWidget* parent, const QString& text, const QString& caption)
{
    return message(
               parent, text, caption, QMessageBox::Ok | QMessageBox::Cancel, Icon::Question, QMessageBox::Ok)
        == QMessageBox::Ok;
}

QString Dialogs::openFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (testMode())
        return scriptedFileName(QStringLiteral("open-file"), caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString Dialogs::saveFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (testMode())
        return scriptedFileName(QStringLiteral("save-file"), caption, filter);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString Dialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    // For a folder, the start folder is logged in the text slot where the file pickers log their
    // filter.
    if (testMode())
        return scriptedFileName(QStringLiteral("folder"), caption, folder);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool Dialogs::openUrl(const QUrl& url)
{
    if (testMode()) {
        record(QStringLiteral("open-url"), url.toString(), {});
        QMutexLocker lock(&script().mutex);
        // With no queued result a URL counts as opened.
        return script().openResults.isEmpty() ? true : script().openResults.takeFirst();
    }
    return QDesktopServices::openUrl(url);
}

void Dialogs::setTestMode(bool on)
{
    QMutexLocker lock(&script().mutex);
    script().testMode = on;
}

bool Dialogs::testMode()
{
    QMutexLocker lock(&script().mutex);
    return script().testMode;
}

void Dialogs::setNextAnswer(Button answer)
{
    QMutexLocker lock(&script().mutex);
    script().answers.append(answer);
}

void Dialogs::setNextFileName(const QString& fileName)
{
    QMutexLocker lock(&script().mutex);
    script().fileNames.append(fileName);
}

void Dialogs::setNextOpenResult(bool opened)
{
    QMutexLocker lock(&script().mutex);
    script().openResults.append(opened);
}

QList<Dialogs::Shown> Dialogs::shown()
{
    QMutexLocker lock(&script().mutex);
    return script().shown;
}

Dialogs::Shown Dialogs::lastShown()
{
    QMutexLocker lock(&script().mutex);
    return script().shown.isEmpty() ? Shown {} : script().shown.last();
}

void Dialogs::clearShown()
{
    QMutexLocker lock(&script().mutex);
    // The queues are emptied as well, so answers one test left unused cannot answer the next
    // test's dialogs.
    script().shown.clear();
    script().answers.clear();
    script().fileNames.clear();
    script().openResults.clear();
}

} // namespace qxd
