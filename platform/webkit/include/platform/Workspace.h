#pragma once

namespace platform {

class URL;

class Workspace {
public:
    static Workspace& shared();
    // Opens a web URL in the user's default browser; answers whether that could be started.
    bool openURL(const URL& url);
};

}  // namespace platform
