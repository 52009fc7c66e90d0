#pragma once

#include <functional>

namespace platform {

class DispatchQueue {
public:
    static DispatchQueue& main();
    // Runs the block on a later turn of the main loop; may be called from any thread.
    void async(std::function<void()> block);
};

}  // namespace platform
