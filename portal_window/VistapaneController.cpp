// View set-up and react().

#include "VistapaneController.h"

#include "ActivityLog.h"
#include "Config.h"
#include "platform/DispatchQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"

namespace cfg = vistapane::config;

VistapaneController::VistapaneController(std::optional<std::string> nibName, const platform::Bundle* bundle)
    : platform::ViewController(std::move(nibName), bundle)
{
}

VistapaneController::VistapaneController(const platform::Coder& coder) : platform::ViewController(coder) {}

std::shared_ptr<VistapaneController> VistapaneController::fromArchive(const platform::Coder& coder)
{
    // The constructor reports a bad archive by throwing; callers of this function test for null
    // instead.
    try {
        return std::make_shared<VistapaneController>(coder);
    } catch (const platform::ArchiveError&) {
        return nullptr;
    }
}

void VistapaneController::viewWillAppear() { platform::ViewController::viewWillAppear(); }

void VistapaneController::appendToLog(std::string_view text) { appendToActivityLog(text); }

// Passes this controller along with the notification, so every announcement from this class names
// the same object.
void VistapaneController::announceLog() { postLogNotification(this); }

void VistapaneController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto root = view();
    if (platform::Window* window = root->window()) window->setTitle(std::string(cfg::kVistapaneControllerTitle));

    appendToLog(cfg::kViewLoaded);
    announceLog();

    auto configuration = std::make_shared<platform::WebViewConfiguration>();
    // The empty frame is only a start; the edge constraints below give the web view its size.
    myVistapane = platform::WebView::create(platform::Rect{0, 0, 0, 0}, configuration);
    myVistapane->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto self = sharedAs<VistapaneController>();
    // This controller owns the web view through myVistapane, so strong references back would form
    // a cycle and keep both alive. Both delegates are set before load(), so that the first
    // navigation already reaches the policy and progress callbacks.
    myVistapane->setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate>(self));
    myVistapane->setUIDelegate(std::weak_ptr<platform::UIDelegate>(self));
    // Must come before the constraints are activated, since they tie the web view to root.
    root->addSubview(myVistapane);

    const std::shared_ptr<platform::LayoutConstraint> constraints[] = {
        myVistapane->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        myVistapane->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        myVistapane->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
        myVistapane->rightAnchor().constraintEqualToAnchor(root->rightAnchor()),
    };
    for (const auto& c : constraints) c->setActive(true);

    // main() has checked argument 1; without a usable one no page is loaded.
    const auto text = platform::ProcessInfo::processInfo().argument(cfg::kPortalURLArgument);
    const auto url = text ? platform::URL::fromString(*text) : std::nullopt;
    if (url) myVistapane->load(platform::URLRequest(*url));
}

// The greeting is logged even without a live delegate, but it is not announced here.
void VistapaneController::react()
{
    appendToLog(cfg::kReactGreeting);
    // The block captures the locked shared_ptr, so the owner stays alive until output() has run.
    // Being queued, output() does not run inside react(): when viewDidLoad() calls this on the
    // main thread, it finishes first.
    if (auto owner = delegate.lock()) platform::DispatchQueue::main().async([owner] { owner->output(); });
}
