#pragma once
#include <QApplication>

#include <functional>

namespace qxd {

// The application-wide error hook. An error that no handler caught ends up
// here: a lost server connection shows one message and ends this program;
// any other error is dropped, abandoning the interrupted action.
class ApplicationEvents {
public:
    static void connectionLost();
    static bool hasReacted();
    // What ending the program means (tests replace it); default: leave the event loops with code 1.
    static void setEndProgram(std::function<void(int)> end);
    static void endProgram(int code);
    static void reset(); // for tests
};

// The client's application object: routes exceptions out of event handlers to
// the error hook instead of terminating the process.
class QxdApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace qxd
