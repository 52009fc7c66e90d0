// The navigation-policy callback: portal exports and markers are downloaded, not followed.

#include <locale>

#include "Config.h"
#include "Downloader.h"
#include "VistapaneController.h"
#include "platform/Alert.h"
#include "platform/Console.h"

namespace cfg = vistapane::config;

namespace {

// The first link kind whose pattern the URL text holds, ASCII letter case ignored; none for an
// ordinary navigation. Lower-cased by the classic locale, whatever locale the toolkit has set:
// elsewhere "I" need not become "i".
const cfg::LinkKind* linkKindOf(const std::string& urlText)
{
    std::string lower = urlText;
    std::use_facet<std::ctype<char>>(std::locale::classic()).tolower(lower.data(), lower.data() + lower.size());
    for (const auto& kind : cfg::kLinkKinds)
        if (lower.find(kind.pattern) != std::string::npos) return &kind;
    return nullptr;
}

}  // namespace

void VistapaneController::decidePolicyForNavigationAction(platform::WebView&,
                                                          const platform::NavigationAction& navigationAction,
                                                          platform::DecisionHandler decisionHandler)
{
    const auto& url = navigationAction.request().url();
    const cfg::LinkKind* kind = url ? linkKindOf(url->absoluteString()) : nullptr;
    if (kind == nullptr) {
        decisionHandler(platform::NavigationActionPolicy::allow);
        return;
    }
    decisionHandler(platform::NavigationActionPolicy::cancel);
    if (kind->confirmFirst) {
        // The alert runs a nested main loop, in which the web view asks about further links. One
        // confirmation at a time: an export link that comes while it is open is not followed and
        // not downloaded, and is not asked about later either.
        static bool confirmationOpen = false;
        if (confirmationOpen) {
            platform::console::printErrorLine(std::string(cfg::kExportWhileConfirming) + url->absoluteString());
            return;
        }
        confirmationOpen = true;
        const bool confirmed = dialogOKCancel(std::string(cfg::kConfirmQuestion), std::string(cfg::kConfirmText));
        confirmationOpen = false;
        if (!confirmed) return;
    }

    downloadType = std::string(kind->downloadType);
    auto downloader = std::make_shared<Downloader>(std::make_shared<platform::StringObject>(url->absoluteString()));
    if (kind->confirmFirst)
        downloader->download(*url);
    else
        downloader->download2(*url);
}

bool VistapaneController::dialogOKCancel(const std::string& question, const std::string& text)
{
    platform::Alert alert;
    alert.messageText = question;
    alert.informativeText = text;
    alert.alertStyle = platform::AlertStyle::warning;
    alert.addButton(std::string(cfg::kOK));
    alert.addButton(std::string(cfg::kCancel));
    return alert.runModal() == platform::ModalResponse::firstButton;
}
