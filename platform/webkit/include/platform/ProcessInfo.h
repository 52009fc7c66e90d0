/*
 * Holds the process's arguments behind one access point; the mutex is mutable so that the const
 * readers can lock it too.
 */
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ProcessInfo {
public:
    static ProcessInfo& processInfo();

    std::vector<std::string> arguments() const;
    std::optional<std::string> argument(std::size_t index) const;
    void setArguments(std::vector<std::string> arguments);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> arguments_;
};

}  // namespace platform
