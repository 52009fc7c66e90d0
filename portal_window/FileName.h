#pragma once
// The name under which the downloader stores a link's body.

#include <optional>
#include <string>

#include "platform/URL.h"

// The link's last path component, decoded. A name that would reach outside the folder, or
// that no file can have, is none.
std::optional<std::string> fileNameOf(const platform::URL& link);
