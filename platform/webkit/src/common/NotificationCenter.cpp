/*
 * Keeps observers in registration order behind a mutex and runs matching handlers on the posting
 * thread, one after another, before post() returns. The token from addObserver is what removes an
 * entry again.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Kept until the process ends, also while it exits.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const Object* sender, Handler handler)
{
    std::lock_guard lock(mutex_);
    const Token token = next_++;
    entries_.push_back({token, std::move(name), sender, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    // An unknown token matches nothing and leaves the list unchanged.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; }),
                   entries_.end());
}

void NotificationCenter::post(std::string_view name, const Object* sender)
{
    // Handlers are copied and run after the lock is released, so they can add or remove observers
    // themselves. One removed meanwhile may still run from this copy.
    std::vector<Handler> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.name == name && (e.sender == nullptr || e.sender == sender)) matching.push_back(e.handler);
    }
    const Notification note{std::string(name), sender};
    for (const auto& handler : matching) handler(note);
}

}  // namespace platform
