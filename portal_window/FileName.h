#pragma once
// The name under which the downloader stores a link's body.

#include <optional>
#include <string>

#include "platform/URL.h"

// The last component of the link's path, taken after the whole path has been decoded. A name
// that would reach outside the folder ("", ".", ".."), or that no file can have, is none.
std::optional<std::string> fileNameOf(const platform::URL& link);
