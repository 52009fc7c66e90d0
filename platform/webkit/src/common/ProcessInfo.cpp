#include "platform/ProcessInfo.h"

#include "platform/DispatchQueue.h"
#include "../Backend.h"

namespace platform {

ProcessInfo& ProcessInfo::processInfo()
{
    // Kept until the process ends: the transfer thread may still read it while the process exits.
    static auto* info = new ProcessInfo;
    return *info;
}

std::vector<std::string> ProcessInfo::arguments() const
{
    std::lock_guard lock(mutex_);
    return arguments_;
}

std::optional<std::string> ProcessInfo::argument(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    if (index >= arguments_.size()) return std::nullopt;
    return arguments_[index];
}

void ProcessInfo::setArguments(std::vector<std::string> arguments)
{
    std::lock_guard lock(mutex_);
    arguments_ = std::move(arguments);
}

DispatchQueue& DispatchQueue::main()
{
    static DispatchQueue queue;
    return queue;
}

void DispatchQueue::async(std::function<void()> block) { backend::postToMainThread(std::move(block)); }

}  // namespace platform
