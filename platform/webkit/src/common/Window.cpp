/*
 * Keeps a window's title, content and visibility, and leaves the native work to hooks of the
 * toolkit's subclass. A close goes through closeNative and comes back as didClose, which informs
 * the application.
 */
#include "platform/Window.h"

#include "platform/Application.h"
#include "platform/View.h"
#include "platform/ViewController.h"

namespace platform {

void Window::setTitle(std::string title)
{
    title_ = std::move(title);
    titleDidChange();
}

void Window::setContentViewController(std::shared_ptr<ViewController> controller)
{
    controller_ = std::move(controller);
    // The controller must not be null. Its view may be loaded here, and has the content size
    // before the toolkit receives it.
    contentView_ = controller_->view();
    contentView_->window_ = this;
    contentView_->setFrame({0, 0, contentRect_.width, contentRect_.height});
    contentViewDidChange();
}

void Window::makeKeyAndOrderFront()
{
    if (visible_) return;
    if (controller_) controller_->appear();
    visible_ = true;
    show();
}

void Window::performClose()
{
    if (visible_) closeNative();
}

void Window::didClose()
{
    visible_ = false;
    Application::shared().windowDidClose(*this);
}

void Window::registerWindow(const std::shared_ptr<Window>& window) { Application::shared().addWindow(window); }

}  // namespace platform
