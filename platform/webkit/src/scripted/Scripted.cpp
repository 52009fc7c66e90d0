// The scripted toolkit: everything a test needs to play the window and web layer without a
// display. Views and windows are plain records; web views play what a test tells them.

#include "platform/scripted/Scripted.h"

#include <deque>
#include <mutex>

#include "platform/Application.h"
#include "platform/ProcessInfo.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "../Backend.h"

namespace platform::scripted {
namespace {

// The queue mutex guards mainQueue alone, so other threads may post blocks; the remaining fields
// are read and written without a lock and belong to one thread.
struct State {
    std::mutex queueMutex;
    std::deque<std::function<void()>> mainQueue;
    std::function<ModalResponse(const Alert&)> alertHandler;
    std::vector<ShownAlert> alerts;
    bool openerAnswer = true;
    std::vector<std::string> opened;
    std::size_t activations = 0;
    std::size_t terminations = 0;
    std::uint64_t userInputs = 0;
    // Points at the handler on the stack of decide() and is set only while its delegate call runs;
    // runAlert() reads it to note whether the policy was already answered.
    const DecisionHandler* pendingDecision = nullptr;
};

State& state()
{
    // Allocated once and never deleted, so code that runs during static destruction can still
    // reach it.
    static auto* s = new State;
    return *s;
}

class ScriptedView : public View {
public:
    explicit ScriptedView(const Rect& frame) : View(frame) {}
};

class ScriptedWindow : public Window {
public:
    ScriptedWindow(const Rect& contentRect, std::string title) : Window(contentRect, std::move(title)) {}
};

}  // namespace

std::size_t pendingMainQueueBlocks()
{
    std::lock_guard lock(state().queueMutex);
    return state().mainQueue.size();
}

// Runs blocks in posting order until the queue is empty, including those posted meanwhile: with
// two queued and the first posting a third, it returns 3.
std::size_t drainMainQueue()
{
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> block;
        {
            // The lock ends with this scope, before the block runs; a block that posts another
            // would otherwise lock the same non-recursive mutex twice.
            std::lock_guard lock(state().queueMutex);
            if (state().mainQueue.empty()) return ran;
            block = std::move(state().mainQueue.front());
            state().mainQueue.pop_front();
        }
        block();
        ++ran;
    }
}

void setAlertHandler(std::function<ModalResponse(const Alert&)> handler) { state().alertHandler = std::move(handler); }
// The reference is to the live list: later alerts show up in it and reset() empties it.
const std::vector<ShownAlert>& shownAlerts() { return state().alerts; }
void setOpenerAnswer(bool answer) { state().openerAnswer = answer; }
const std::vector<std::string>& openedURLs() { return state().opened; }
std::uint64_t playUserInput() { return ++state().userInputs; }
std::size_t activationCount() { return state().activations; }
std::size_t terminationCount() { return state().terminations; }

// Restores the defaults between tests but leaves userInputs alone, so input numbers keep rising
// and none from before a reset comes back.
void reset()
{
    state().alertHandler = nullptr;
    state().alerts.clear();
    state().openerAnswer = true;
    state().opened.clear();
    state().activations = 0;
    state().terminations = 0;
    // Blocks still queued are dropped without running.
    std::lock_guard lock(state().queueMutex);
    state().mainQueue.clear();
}

// Only records the request and makes a fresh navigation; no delegate hears of it until the test
// calls the play methods.
std::shared_ptr<Navigation> ScriptedWebView::load(const URLRequest& request)
{
    loadRequests_.push_back(request);
    current_ = std::make_shared<Navigation>();
    return current_;
}

PolicyOutcome ScriptedWebView::decide(const URLRequest& request, std::optional<FrameInfo> targetFrame)
{
    // The callback does nothing because the outcome is read from the handler itself below.
    DecisionHandler handler([](NavigationActionPolicy) {});
    const NavigationAction action(request, targetFrame, NavigationType::linkActivated, true);
    state().pendingDecision = &handler;
    if (auto d = navigationDelegate()) d->decidePolicyForNavigationAction(*this, action, handler);
    state().pendingDecision = nullptr;
    PolicyOutcome outcome;
    // Both counts are taken right after the delegate returns, so they are equal here.
    outcome.answersAtReturn = handler.calls();
    outcome.answers = handler.calls();
    outcome.policy = handler.policy();
    return outcome;
}

// Plays a whole link click: the policy question first, then start, commit and finish in that
// order, but only if the answer is allow. On any other answer current_ and url_ stay as they were.
PolicyOutcome ScriptedWebView::navigate(const std::string& text)
{
    const auto url = URL::fromString(text);
    // Text that does not parse still goes to the delegate, as a request without a URL.
    const URLRequest request = url ? URLRequest(*url) : URLRequest();
    PolicyOutcome outcome = decide(request);
    if (outcome.policy == NavigationActionPolicy::allow) {
        current_ = std::make_shared<Navigation>();
        playStarted();
        playCommitted(url);
        playFinished();
    }
    return outcome;
}

void ScriptedWebView::playStarted()
{
    // With a delegate set, current_ is dereferenced here and in the other play methods that pass
    // it, so load() or an allowed navigate() has to come first.
    if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this, *current_);
}

void ScriptedWebView::playRedirect()
{
    if (auto d = navigationDelegate()) d->didReceiveServerRedirectForProvisionalNavigation(*this, *current_);
}

void ScriptedWebView::playCommitted(const std::optional<URL>& newURL)
{
    // The URL changes before the delegate is called, and also when there is no delegate.
    url_ = newURL;
    if (auto d = navigationDelegate()) d->didCommitNavigation(*this, *current_);
}

void ScriptedWebView::playFinished()
{
    if (auto d = navigationDelegate()) d->didFinishNavigation(*this, *current_);
}

void ScriptedWebView::playProvisionalFailure(const Error& error)
{
    if (auto d = navigationDelegate()) d->didFailProvisionalNavigation(*this, *current_, error);
}

void ScriptedWebView::playFailure(const Error& error)
{
    if (auto d = navigationDelegate()) d->didFailNavigation(*this, *current_, error);
}

void ScriptedWebView::playWebProcessTerminated()
{
    if (auto d = navigationDelegate()) d->webContentProcessDidTerminate(*this);
}

std::shared_ptr<WebView> ScriptedWebView::requestNewWindow(const URLRequest& request, std::optional<FrameInfo> targetFrame)
{
    // Each call counts as a fresh click or key press; to play several links from one press, pass
    // the same number to the other overload.
    return requestNewWindow(request, targetFrame, playUserInput());
}

std::shared_ptr<WebView> ScriptedWebView::requestNewWindow(const URLRequest& request, std::optional<FrameInfo> targetFrame,
                                                           std::optional<std::uint64_t> userInput)
{
    auto d = uiDelegate();
    if (!d) return nullptr;
    // An absent userInput marks the action as not started by the user.
    const NavigationAction action(request, targetFrame, NavigationType::linkActivated, userInput.has_value(),
                                  userInput);
    return d->createWebView(*this, WebViewConfiguration(), action, WindowFeatures());
}

}  // namespace platform::scripted

// The toolkit side of the shared code.
namespace platform {

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<scripted::ScriptedView>(frame); }

std::shared_ptr<WebView> WebView::create(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
{
    return std::make_shared<scripted::ScriptedWebView>(frame, std::move(configuration));
}

std::shared_ptr<Window> Window::create(const Rect& contentRect, std::string title)
{
    auto window = std::make_shared<scripted::ScriptedWindow>(contentRect, std::move(title));
    registerWindow(window);
    return window;
}

int ApplicationMain(int argc, char** argv, const MainInterface& mainInterface)
{
    // The arguments are stored first so that the main interface and the launch callback can
    // already read them.
    ProcessInfo::processInfo().setArguments(std::vector<std::string>(argv, argv + argc));
    Application& app = Application::shared();
    mainInterface(app);
    if (auto* d = app.delegate()) d->applicationDidFinishLaunching(Notification{"ApplicationDidFinishLaunching", &app});
    // Stands in for the event loop: returns once the queue is empty and does not wait for blocks
    // posted later.
    scripted::drainMainQueue();
    return 0;
}

namespace backend {

void postToMainThread(std::function<void()> block)
{
    std::lock_guard lock(scripted::state().queueMutex);
    scripted::state().mainQueue.push_back(std::move(block));
}

// Records the alert before calling the handler, so a handler that looks at shownAlerts() finds its
// own alert last. Without a handler the first button is pressed.
ModalResponse runAlert(const Alert& alert)
{
    const DecisionHandler* pending = scripted::state().pendingDecision;
    scripted::state().alerts.push_back({alert.messageText, alert.informativeText, alert.alertStyle, alert.buttons(),
                                        pending ? std::optional<bool>(pending->answered()) : std::nullopt});
    if (scripted::state().alertHandler) return scripted::state().alertHandler(alert);
    return ModalResponse::firstButton;
}

bool openInBrowser(const URL& url)
{
    // The URL is recorded even when the scripted answer is false.
    scripted::state().opened.push_back(url.absoluteString());
    return scripted::state().openerAnswer;
}

void activateApplication(bool) { ++scripted::state().activations; }

// Only counts the call and returns, so the caller's code after it still runs.
void exitProcess(int) { ++scripted::state().terminations; }

}  // namespace backend
}  // namespace platform
