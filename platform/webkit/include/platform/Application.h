#pragma once
// The application: its delegate, its windows and its run loop.

#include <functional>
#include <memory>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Object.h"

namespace platform {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(const Notification&) {}
    virtual void applicationWillTerminate(const Notification&) {}
    virtual bool applicationShouldTerminateAfterLastWindowClosed(Application&) { return false; }
};

class Application : public Object {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationDelegate* delegate() const { return delegate_.get(); }

    // Brings the application's windows to the front.
    void activate(bool ignoringOtherApps);
    // Tells the delegate, then ends the process with status 0.
    void terminate();

    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

private:
    friend class Window;
    void addWindow(std::shared_ptr<Window> window) { windows_.push_back(std::move(window)); }
    void windowDidClose(Window& window);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
};

// What a program's main interface description does: make the delegate, the windows and the
// controllers that fill them.
using MainInterface = std::function<void(Application&)>;

// Keeps the arguments, builds the main interface, tells the delegate that launching has
// finished and runs the event loop. Does not return while the application runs; returns a
// status other than 0 when the application cannot start (no display to show it on).
int ApplicationMain(int argc, char** argv, const MainInterface& mainInterface);

}  // namespace platform
