/*
 * Ends the process in steps: once no listed window is visible and the delegate agrees, a closed
 * window leads to terminate(), which tells the delegate before the backend is asked to exit.
 */
#include "platform/Application.h"

#include <cstdio>

#include "platform/Window.h"
#include "../Backend.h"

namespace platform {

Application& Application::shared()
{
    // Kept until the process ends.
    static auto* app = new std::shared_ptr<Application>(std::make_shared<Application>());
    return **app;
}

void Application::activate(bool ignoringOtherApps) { backend::activateApplication(ignoringOtherApps); }

void Application::terminate()
{
    if (delegate_) delegate_->applicationWillTerminate(Notification{"ApplicationWillTerminate", this});
    // A null stream flushes all open output streams, before the process may end.
    std::fflush(nullptr);
    backend::exitProcess(0);
}

void Application::windowDidClose(Window&)
{
    for (const auto& w : windows_)
        if (w->isVisible()) return;
    if (delegate_ && delegate_->applicationShouldTerminateAfterLastWindowClosed(*this)) terminate();
}

}  // namespace platform
