#include "TempFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace platform::tempfiles {
namespace {

struct Held {
    std::mutex mutex;
    std::set<std::string> names;
};

// Kept while the process exits: the exit step below uses it after static objects are gone.
Held& held()
{
    static auto* h = new Held;
    return *h;
}

// At exit: removes what is still held. The lock is never given back, so the transfer thread,
// which may still run, makes or renames no file after this point.
void removeHeldNames()
{
    held().mutex.lock();
    for (const auto& name : held().names) ::unlink(name.c_str());
    held().names.clear();
}

}  // namespace

int create(std::string& path, const std::function<int(std::string& path)>& make)
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(removeHeldNames); });
    std::lock_guard lock(held().mutex);
    const int fd = make(path);
    if (fd >= 0) held().names.insert(path);
    return fd;
}

bool remove(const std::string& path)
{
    std::lock_guard lock(held().mutex);
    held().names.erase(path);
    return ::unlink(path.c_str()) == 0;
}

bool renameTo(const std::string& path, const std::string& to)
{
    std::lock_guard lock(held().mutex);
    held().names.erase(path);
    const bool renamed = std::rename(path.c_str(), to.c_str()) == 0;
    if (!renamed) {
        const int number = errno;  // the rename's reason, for the caller
        ::unlink(path.c_str());
        errno = number;
    }
    return renamed;
}

}  // namespace platform::tempfiles
