#pragma once
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>

class QWidget;

namespace qxd {

// Every message box, question, file chooser and shell "open" of the programs
// goes through here, so tests can answer them and read back what was shown.
//
// In test mode nothing is displayed: each call takes the next scripted answer
// (or a default: the default button, else OK/Yes; an empty file name; success
// for "open") and is recorded with its text, caption and buttons.
class Dialogs {
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;
    enum class Icon { Information, Warning, Critical, Question };

    struct Shown {
        QString kind; // "message", "open-file", "save-file", "folder", "open-url"
        QString text; // message text, file filter or URL
        QString caption;
        Buttons buttons;
    };

    static Button message(QWidget* parent, const QString& text,
        const QString& caption = QStringLiteral("提示"), Buttons buttons = QMessageBox::Ok,
        Icon icon = Icon::Information, Button defaultButton = QMessageBox::NoButton);
    // The common OK box with caption "提示".
    static void information(
        QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
    static void warning(
        QWidget* parent, const QString& text, const QString& caption = QStringLiteral("警告"));
    // Yes/No question; true for Yes.
    static bool question(QWidget* parent, const QString& text,
        const QString& caption = QStringLiteral("提示"), Button defaultButton = QMessageBox::Yes);
    // Closing a form with an unsaved entry: asks `question` (Yes/No, no caption, No
    // by default) when `unsaved`; true when the form may close.
    static bool mayClose(QWidget* parent, bool unsaved, const QString& question);
    // OK/Cancel question; true for OK.
    static bool confirm(
        QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));

    static QString openFileName(
        QWidget* parent, const QString& caption, const QString& folder = {}, const QString& filter = {});
    static QString saveFileName(
        QWidget* parent, const QString& caption, const QString& folder = {}, const QString& filter = {});
    static QString existingFolder(QWidget* parent, const QString& caption, const QString& folder = {});
    // The shell's "open": a document with its program, a URL in the browser.
    static bool openUrl(const QUrl& url);

    // ---- test script ----
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(Button answer);
    static void setNextFileName(const QString& fileName);
    static void setNextOpenResult(bool opened);
    static QList<Shown> shown();
    static Shown lastShown();
    static void clearShown(); // also drops unused scripted answers
};

} // namespace qxd
