#pragma once
// The portal window command line: argument 1 the portal page URL, argument 2 the add-on
// folder in URL-path form.

#include <optional>
#include <string>

#include "platform/URL.h"

// The message, for a line on standard error, for a command line whose argument 1 is missing or
// no absolute URL; none when it can be used.
std::optional<std::string> commandLineProblem(int argc, char** argv);

// The URL of the folder where downloads of a link kind go: "file://" + argument 2 + the
// kind's suffix. None when argument 2 is missing or no absolute URL path, or the kind is none
// of the known ones.
std::optional<platform::URL> folderURLForKind(const std::string& kind);
