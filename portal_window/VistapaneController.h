#pragma once
// The view controller whose view shows the portal page in a web view that covers it whole.
// It is the web view's navigation and user-interface delegate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "feedBack.h"
#include "platform/ViewController.h"
#include "platform/WebView.h"

class VistapaneController : public platform::ViewController,
                            public platform::UIDelegate,
                            public platform::NavigationDelegate {
public:
    // By nib name and bundle (each may be none); the plain initialiser passes none, none.
    explicit VistapaneController(std::optional<std::string> nibName = std::nullopt,
                                 const platform::Bundle* bundle = nullptr);
    // From an archive; throws platform::ArchiveError when the archive cannot be decoded.
    explicit VistapaneController(const platform::Coder& coder);
    // From an archive; none when it cannot be decoded.
    static std::shared_ptr<VistapaneController> fromArchive(const platform::Coder& coder);

    // Back reference to the owner that react() calls.
    std::weak_ptr<feedBack> delegate;
    // The web view, made when the view loads.
    std::shared_ptr<platform::WebView> myVistapane;

    void viewWillAppear() override;

    // Diagnostic: describes an object's scroll view and server trust in the log.
    void output(const platform::Object& item);

    // Page progress.
    void didStartProvisionalNavigation(platform::WebView& webView, const platform::Navigation& navigation) override;
    void didCommitNavigation(platform::WebView& webView, const platform::Navigation& navigation) override;
    void didFinishNavigation(platform::WebView& webView, const platform::Navigation& navigation) override;
    void webContentProcessDidTerminate(platform::WebView& webView) override;
    void didFailNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                           const platform::Error& error) override;
    void didFailProvisionalNavigation(platform::WebView& webView, const platform::Navigation& navigation,
                                      const platform::Error& error) override;
    void didReceiveServerRedirectForProvisionalNavigation(platform::WebView& webView,
                                                          const platform::Navigation& navigation) override;

    // New-window links go to the default browser; no second window opens.
    std::shared_ptr<platform::WebView> createWebView(platform::WebView& webView,
                                                     const platform::WebViewConfiguration& configuration,
                                                     const platform::NavigationAction& navigationAction,
                                                     const platform::WindowFeatures& windowFeatures) override;
    void openSafari(const platform::URL& link);

    void react();
    void viewDidLoad() override;

    // Portal links: exports and markers are downloaded, not followed.
    void decidePolicyForNavigationAction(platform::WebView& webView, const platform::NavigationAction& navigationAction,
                                         platform::DecisionHandler decisionHandler) override;

private:
    // The user input whose new-window link went to the browser last.
    std::optional<std::uint64_t> lastInputOpened_;

    bool dialogOKCancel(const std::string& question, const std::string& text);
    void appendToLog(std::string_view text);
    void announceLog();
};
