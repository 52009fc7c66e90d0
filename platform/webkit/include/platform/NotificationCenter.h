#pragma once
// Synchronous notifications: a post reaches every matching observer on the posting thread,
// before the post returns.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

struct Notification {
    std::string name;
    const Object* object = nullptr;  // the sender
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // sender none: notifications of that name from any sender.
    Token addObserver(std::string name, const Object* sender, Handler handler);
    void removeObserver(Token token);
    void post(std::string_view name, const Object* sender);

private:
    struct Entry {
        Token token;
        std::string name;
        const Object* sender;
        Handler handler;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace platform
