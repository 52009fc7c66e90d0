#pragma once
// Control of the scripted toolkit, for tests: web views whose navigations a test plays, an
// alert with a set answer, an opener that records, a main queue that a test drains.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Alert.h"
#include "platform/URL.h"
#include "platform/WebView.h"

namespace platform::scripted {

// Main queue.
std::size_t pendingMainQueueBlocks();
std::size_t drainMainQueue();  // runs the queued blocks (and those they queue); their number

// Alerts: every alert shown is recorded; the answer comes from the handler (default: first button).
struct ShownAlert {
    std::string messageText, informativeText;
    AlertStyle style;
    std::vector<std::string> buttons;
    // Shown while a web view asked for a decision: whether that decision was already answered.
    std::optional<bool> decisionAnswered;
};
void setAlertHandler(std::function<ModalResponse(const Alert&)> handler);
const std::vector<ShownAlert>& shownAlerts();

// Opener: records every URL handed to the default browser and answers as set (default yes).
void setOpenerAnswer(bool answer);
const std::vector<std::string>& openedURLs();

// The user presses a key or a button: the number of that input, counted from 1.
std::uint64_t playUserInput();

// Application activation requests.
std::size_t activationCount();
// How often the application asked to end the process (the scripted toolkit does not end it).
std::size_t terminationCount();

// Clears the records above and restores the default answers.
void reset();

// Navigation of a scripted web view.
struct PolicyOutcome {
    std::size_t answers = 0;            // how often the decision handler was called
    std::size_t answersAtReturn = 0;    // ... by the time the delegate returned
    std::optional<NavigationActionPolicy> policy;  // the first answer
};

class ScriptedWebView : public WebView {
public:
    ScriptedWebView(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
        : WebView(frame, std::move(configuration))
    {
    }

    std::shared_ptr<Navigation> load(const URLRequest& request) override;
    std::optional<URL> url() const override { return url_; }

    const std::vector<URLRequest>& loadRequests() const { return loadRequests_; }

    // Asks the navigation delegate about an action in the main frame (or, with
    // targetFrame none, about one that asks for a new window).
    PolicyOutcome decide(const URLRequest& request, std::optional<FrameInfo> targetFrame = FrameInfo{});
    // A full page load: policy, then (when allowed) started, committed and finished; the
    // current URL becomes the request's.
    PolicyOutcome navigate(const std::string& url);
    void playStarted();
    void playRedirect();
    void playCommitted(const std::optional<URL>& newURL);
    void playFinished();
    void playProvisionalFailure(const Error& error);
    void playFailure(const Error& error);
    void playWebProcessTerminated();
    // A request for a new window; the UI delegate's answer. Without a user input given, the
    // request comes after a new press of its own (as a click on a link).
    std::shared_ptr<WebView> requestNewWindow(const URLRequest& request, std::optional<FrameInfo> targetFrame);
    std::shared_ptr<WebView> requestNewWindow(const URLRequest& request, std::optional<FrameInfo> targetFrame,
                                              std::optional<std::uint64_t> userInput);

private:
    std::optional<URL> url_;
    std::vector<URLRequest> loadRequests_;
    std::shared_ptr<Navigation> current_ = std::make_shared<Navigation>();
};

}  // namespace platform::scripted
