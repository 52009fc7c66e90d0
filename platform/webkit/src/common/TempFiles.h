#pragma once
// Names of the layer's own short-lived files (a download's temporary file, the auxiliary file
// of an atomic write). Each name is held here from its creation until it is removed or renamed
// to its destination; when the process exits, the names still held are removed, so no such
// file outlives the program, also when it ends in the middle of a download.

#include <functional>
#include <string>

namespace platform::tempfiles {

// Runs `make`, which creates a file, sets `path` and returns its descriptor (negative when it
// failed); the name is held from then on. The exit of the process never falls in between.
int create(std::string& path, const std::function<int(std::string& path)>& make);
// Gives the name up: the file is removed, or renamed to `to`. The outcome of the call.
bool remove(const std::string& path);
bool renameTo(const std::string& path, const std::string& to);

}  // namespace platform::tempfiles
