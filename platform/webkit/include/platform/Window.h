#pragma once

#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/Object.h"

namespace platform {

class View;
class ViewController;

class Window : public Object {
public:
    // A window whose content area has the given size; made by the toolkit in use and listed
    // by the application.
    static std::shared_ptr<Window> create(const Rect& contentRect, std::string title);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // The controller's view (loaded here) becomes the content view and fills the window.
    void setContentViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& contentViewController() const { return controller_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    // Shows the window; the content controller gets its appear step first.
    void makeKeyAndOrderFront();
    bool isVisible() const { return visible_; }
    // Closes the window as its close box does.
    void performClose();

protected:
    Window(const Rect& contentRect, std::string title) : contentRect_(contentRect), title_(std::move(title)) {}
    // Toolkit hooks.
    virtual void titleDidChange() {}
    virtual void contentViewDidChange() {}
    virtual void show() {}
    virtual void closeNative() { didClose(); }
    // The toolkit reports a closed window here.
    void didClose();
    // A new window is listed by the application; the toolkit's create() calls this.
    static void registerWindow(const std::shared_ptr<Window>& window);
    Rect contentRect_;

private:
    std::string title_;
    std::shared_ptr<ViewController> controller_;
    std::shared_ptr<View> contentView_;
    bool visible_ = false;
};

}  // namespace platform
