/*
 * Turns an exception that escapes an event handler into either the one-time connection-lost
 * reaction or a silent drop. g_reacted makes later losses do nothing until reset, and g_end
 * decides how the program ends.
 */
#include "client/main/ApplicationEvents.h"

#include "common/data/DataErrors.h"
#include "common/ui/Dialogs.h"

namespace qxd {

namespace {
bool g_reacted = false;
std::function<void(int)> g_end = [](int code) { QCoreApplication::exit(code); };
} // namespace

void ApplicationEvents::connectionLost()
{
    if (g_reacted)
        return;
    // Set before the message box, whose event loop can deliver further lost-connection errors that
    // must not stack another message.
    g_reacted = true;
    Dialogs::information(nullptr, QStringLiteral("服务器已经断开,请检查服务器后重新进入系统!"));
    endProgram(1);
}

bool ApplicationEvents::hasReacted()
{
    return g_reacted;
}

void ApplicationEvents::setEndProgram(std::function<void(int)> end)
{
    g_end = std::move(end);
}

void ApplicationEvents::endProgram(int code)
{
    if (g_end)
        g_end(code);
}

void ApplicationEvents::reset()
{
    g_reacted = false;
}

bool QxdApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ConnectionLostError&) {
        ApplicationEvents::connectionLost();
    } catch (const std::exception&) {
        // Dropped without a message: the interrupted action is abandoned.
    }
    return false;
}

} // namespace qxd
