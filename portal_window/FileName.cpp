/*
 * Accepts a link's last path component only if it can name one entry inside a folder.
 */
#include "FileName.h"

std::optional<std::string> fileNameOf(const platform::URL& link)
{
    std::string name = link.lastPathComponent();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}
