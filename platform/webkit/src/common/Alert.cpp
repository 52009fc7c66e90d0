#include "platform/Alert.h"

#include "platform/URL.h"
#include "platform/Workspace.h"
#include "../Backend.h"

namespace platform {

ModalResponse Alert::runModal() const { return backend::runAlert(*this); }

Workspace& Workspace::shared()
{
    static Workspace workspace;
    return workspace;
}

bool Workspace::openURL(const URL& url)
{
    // Links come from web pages: only web URLs go to the browser, nothing that the opener
    // would run or open as a local file.
    const std::string scheme = url.scheme();  // lower case, as the URL layer gives it
    bool web = false;
    for (auto s : config::kBrowserSchemes) web = web || scheme == s;
    if (!web || !url.hasAuthority() || url.host().empty()) return false;
    return backend::openInBrowser(url);
}

}  // namespace platform
