#pragma once
// The web view, its navigation delegate and its user-interface delegate.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/URL.h"
#include "platform/View.h"

namespace platform {

class WebView;

class WebViewConfiguration : public Object {
public:
    std::string description() const override { return "<WebViewConfiguration: defaults>"; }
};

// One page load of a web view.
class Navigation : public Object {};

struct FrameInfo {
    bool isMainFrame = true;
};

enum class NavigationType { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };

class NavigationAction : public Object {
public:
    NavigationAction(URLRequest request, std::optional<FrameInfo> targetFrame, NavigationType type,
                     bool userGesture, std::optional<std::uint64_t> userInput = std::nullopt)
        : request_(std::move(request)), targetFrame_(targetFrame), type_(type), userGesture_(userGesture),
          userInput_(userInput)
    {
    }
    const URLRequest& request() const { return request_; }
    // None when the navigation asks for a new window.
    const std::optional<FrameInfo>& targetFrame() const { return targetFrame_; }
    NavigationType navigationType() const { return type_; }
    // For an action that comes from a user gesture: the number of the user's input (a key or
    // button press in one of the application's windows, counted from 1) that it came after, so
    // that actions of one and the same press can be told apart from those of a later one. None
    // for an action without a user gesture.
    const std::optional<std::uint64_t>& userInput() const { return userInput_; }
    std::string description() const override;

private:
    URLRequest request_;
    std::optional<FrameInfo> targetFrame_;
    NavigationType type_;
    bool userGesture_;
    std::optional<std::uint64_t> userInput_;
};

class WindowFeatures : public Object {};

struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
};

enum class NavigationActionPolicy { cancel, allow };

// Takes the answer to one navigation action. The first answer counts; an action left
// unanswered when the last copy of its handler goes away is allowed.
class DecisionHandler {
public:
    explicit DecisionHandler(std::function<void(NavigationActionPolicy)> answer);
    void operator()(NavigationActionPolicy policy) const;
    bool answered() const;
    // Every call counts here, also those after the first; policy(): the first answer given.
    std::size_t calls() const;
    std::optional<NavigationActionPolicy> policy() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(WebView&, const NavigationAction&, DecisionHandler decide)
    {
        decide(NavigationActionPolicy::allow);
    }
    virtual void didStartProvisionalNavigation(WebView&, const Navigation&) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView&, const Navigation&) {}
    virtual void didCommitNavigation(WebView&, const Navigation&) {}
    virtual void didFinishNavigation(WebView&, const Navigation&) {}
    virtual void didFailProvisionalNavigation(WebView&, const Navigation&, const Error&) {}
    virtual void didFailNavigation(WebView&, const Navigation&, const Error&) {}
    virtual void webContentProcessDidTerminate(WebView&) {}
};

class UIDelegate {
public:
    virtual ~UIDelegate() = default;
    // The web view that shows a new window, or none: no window opens.
    virtual std::shared_ptr<WebView> createWebView(WebView&, const WebViewConfiguration&,
                                                   const NavigationAction&, const WindowFeatures&)
    {
        return nullptr;
    }
};

class WebView : public View {
public:
    // Made by the toolkit in use.
    static std::shared_ptr<WebView> create(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration);

    // Delegates are not owned.
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> d) { navigationDelegate_ = std::move(d); }
    void setUIDelegate(std::weak_ptr<UIDelegate> d) { uiDelegate_ = std::move(d); }
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    std::shared_ptr<UIDelegate> uiDelegate() const { return uiDelegate_.lock(); }

    const std::shared_ptr<WebViewConfiguration>& configuration() const { return configuration_; }

    virtual std::shared_ptr<Navigation> load(const URLRequest& request) = 0;
    virtual std::optional<URL> url() const = 0;

    std::optional<std::string> describeValue(std::string_view key) const override;

protected:
    WebView(const Rect& frame, std::shared_ptr<WebViewConfiguration> configuration)
        : View(frame), configuration_(std::move(configuration))
    {
    }

private:
    std::shared_ptr<WebViewConfiguration> configuration_;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
    std::weak_ptr<UIDelegate> uiDelegate_;
};

}  // namespace platform
