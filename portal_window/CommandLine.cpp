#include "CommandLine.h"

#include "Config.h"
#include "platform/ProcessInfo.h"

namespace cfg = vistapane::config;

std::optional<std::string> commandLineProblem(int argc, char** argv)
{
    if (argc <= static_cast<int>(cfg::kPortalURLArgument)) return std::string(cfg::kMissingPortalURL);
    const std::string text = argv[cfg::kPortalURLArgument];
    const auto url = platform::URL::fromString(text);
    if (!url || url->scheme().empty() || text.size() == url->scheme().size() + 1)
        return std::string(cfg::kBadPortalURL) + text;
    return std::nullopt;
}

std::optional<platform::URL> folderURLForKind(const std::string& kind)
{
    const cfg::LinkKind* match = nullptr;
    for (const auto& k : cfg::kLinkKinds)
        if (k.downloadType == kind) match = &k;
    const auto folder = platform::ProcessInfo::processInfo().argument(cfg::kAddonFolderArgument);
    // Argument 2 is used as it is, in URL-path form: an absolute path that forms the whole
    // path of the folder URL (no query or fragment) and names no impossible file.
    if (!match || !folder || folder->empty() || (*folder)[0] != '/') return std::nullopt;
    const std::string text = std::string(cfg::kFileURLPrefix) + *folder + std::string(match->folderSuffix);
    // Strictly read: a "%" that begins no escape makes argument 2 no URL path.
    auto url = platform::URL::fromString(text, false);
    if (!url || url->query() || url->fragment() || url->path().find('\0') != std::string::npos)
        return std::nullopt;
    return url;
}
