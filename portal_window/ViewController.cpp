/*
 * Connects the window's controller to a portal controller it owns. When the view loads, it
 * subscribes to a notification, makes itself the portal controller's delegate and calls react().
 * Both the notification and react() lead to output(), which does nothing here.
 */
#include "ViewController.h"

#include "ActivityLog.h"
#include "Config.h"
#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/Window.h"

namespace cfg = vistapane::config;

ViewController::ViewController(std::optional<std::string> nibName, const platform::Bundle* bundle)
    : platform::ViewController(std::move(nibName), bundle)
{
}

ViewController::ViewController(const platform::Coder& coder) : platform::ViewController(coder) {}

std::shared_ptr<ViewController> ViewController::fromArchive(const platform::Coder& coder)
{
    // Only a decoding failure becomes null; other exceptions pass through to the caller.
    try {
        return std::make_shared<ViewController>(coder);
    } catch (const platform::ArchiveError&) {
        return nullptr;
    }
}

void ViewController::viewWillAppear()
{
    platform::ViewController::viewWillAppear();
    platform::Application::shared().activate(true);
}

void ViewController::output() {}

void ViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // The view may not be in a window yet, in which case no title is set.
    if (platform::Window* window = view()->window()) window->setTitle(std::string(cfg::kViewControllerTitle));

    // The observer holds a weak reference so that the subscription does not keep this controller
    // alive; a notification after its destruction does nothing.
    std::weak_ptr<ViewController> weakSelf = sharedAs<ViewController>();
    platform::NotificationCenter::defaultCenter().addObserver(notifyKeyOutput, nullptr,
                                                              [weakSelf](const platform::Notification&) {
                                                                  if (auto self = weakSelf.lock()) self->output();
                                                              });
    // Must precede react(), which looks up the delegate at once and skips the callback if there is
    // none.
    vistapaneController_->delegate = std::weak_ptr<feedBack>(sharedAs<ViewController>());
    vistapaneController_->react();
}

std::shared_ptr<platform::Object> ViewController::representedObject() const
{
    return platform::ViewController::representedObject();
}

void ViewController::setRepresentedObject(std::shared_ptr<platform::Object> object)
{
    platform::ViewController::setRepresentedObject(std::move(object));
    // Nothing depends on the represented object.
}
