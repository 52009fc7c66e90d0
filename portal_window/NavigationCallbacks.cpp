// Page progress, new-window links and the diagnostic output(item:).

#include "ActivityLog.h"
#include "Config.h"
#include "VistapaneController.h"
#include "platform/Console.h"
#include "platform/Workspace.h"

namespace cfg = vistapane::config;

// The line is appended before the announcement, so that whoever reacts to it can already find the
// text. The other progress callbacks keep this order.
void VistapaneController::didStartProvisionalNavigation(platform::WebView&, const platform::Navigation&)
{
    appendToLog(cfg::kProvisionalStarted);
    announceLog();
}

void VistapaneController::didCommitNavigation(platform::WebView&, const platform::Navigation&)
{
    appendToLog(cfg::kCommitted);
    announceLog();
}

void VistapaneController::didFinishNavigation(platform::WebView& webView, const platform::Navigation&)
{
    // The web view may have no URL; the line is then logged with nothing between its two fixed
    // parts.
    const auto url = webView.url();
    appendToLog(std::string(cfg::kFinishedBefore) + (url ? url->absoluteString() : std::string()) +
                std::string(cfg::kFinishedAfter));
    announceLog();
}

void VistapaneController::webContentProcessDidTerminate(platform::WebView&)
{
    appendToLog(cfg::kProcessTerminated);
    announceLog();
}

// Reports a failure after the page was committed; an earlier one arrives at
// didFailProvisionalNavigation. Only fixed text is logged, not the error's details.
void VistapaneController::didFailNavigation(platform::WebView&, const platform::Navigation&, const platform::Error&)
{
    appendToLog(cfg::kFailed);
    announceLog();
}

void VistapaneController::didFailProvisionalNavigation(platform::WebView&, const platform::Navigation&,
                                                       const platform::Error&)
{
    appendToLog(cfg::kProvisionalFailed);
    announceLog();
}

void VistapaneController::didReceiveServerRedirectForProvisionalNavigation(platform::WebView&,
                                                                           const platform::Navigation&)
{
    appendToLog(cfg::kServerRedirect);
    announceLog();
}

// Returns null on every path, so the web view never gets a second view to load into; a link that
// qualifies is handed to openSafari() instead.
std::shared_ptr<platform::WebView> VistapaneController::createWebView(platform::WebView&,
                                                                      const platform::WebViewConfiguration&,
                                                                      const platform::NavigationAction& navigationAction,
                                                                      const platform::WindowFeatures&)
{
    appendToLog(cfg::kNewNavigation);
    // An action with a target frame already has a place to load. The line appended above is not
    // announced on this path and waits for the next announceLog().
    if (navigationAction.targetFrame()) return nullptr;

    const std::string action = navigationAction.description();
    const auto& url = navigationAction.request().url();
    appendToLog(cfg::kBlankWindow);
    appendToLog(std::string(cfg::kActionBefore) + action + std::string(cfg::kActionAfter));
    appendToLog(std::string(cfg::kNewActionBefore) + action + std::string(cfg::kNewActionAfter));
    appendToLog(std::string(cfg::kNewURLBefore) + (url ? url->absoluteString() : std::string(cfg::kNoValue)) +
                std::string(cfg::kNewURLAfter));
    announceLog();
    // Checked only after logging, so a request without a URL still leaves its trace.
    if (!url) return nullptr;
    // One user action hands at most one URL to the browser: a page that opens a thousand
    // windows from one click starts the opener once.
    const auto& input = navigationAction.userInput();
    // Input values must rise. If 7 was opened last, another 7 or a 5 is refused and 8 is let
    // through. Before the first opening any input value passes, but an action without user input
    // is refused even then.
    if (!input || (lastInputOpened_ && *input <= *lastInputOpened_)) {
        platform::console::printErrorLine(std::string(cfg::kNewWindowRefused) + url->absoluteString());
        return nullptr;
    }
    // Recorded before the attempt, so an input is used up even if the browser does not open.
    lastInputOpened_ = input;
    openSafari(*url);
    return nullptr;
}

// The result only selects the log line; a failed opening is not retried or passed back to the
// caller.
void VistapaneController::openSafari(const platform::URL& link)
{
    const bool opened = platform::Workspace::shared().openURL(link);
    appendToLog(opened ? cfg::kOpenedInBrowser : cfg::kNotOpenedInBrowser);
    announceLog();
}

// A value the item cannot describe is logged as kNoValue, and one announcement covers both lines.
void VistapaneController::output(const platform::Object& item)
{
    const std::string none(cfg::kNoValue);
    appendToLog(std::string(cfg::kScrollViewBefore) + item.describeValue("scrollView").value_or(none));
    appendToLog(std::string(cfg::kServerTrustBefore) + item.describeValue("serverTrust").value_or(none));
    announceLog();
}
