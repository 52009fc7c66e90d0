#include "GSRoot.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

void CHCopyC(const char* source, char* dest)
{
    if (source == nullptr || dest == nullptr) return;
    std::memmove(dest, source, std::strlen(source) + 1);
}

void CHTruncate(const char* source, char* dest, GSSize destSize)
{
    if (source == nullptr || dest == nullptr || destSize <= 0) return;
    size_t n = std::strlen(source);
    if (n > size_t(destSize - 1)) {
        n = size_t(destSize - 1);
        // Step back over continuation bytes so that no character is split.
        while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80) --n;
    }
    std::memmove(dest, source, n);
    dest[n] = 0;
}

namespace {
std::mutex sinkMutex;
std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void DBSetSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    Sink() = std::move(sink);
}

namespace {
// A format without a conversion is its own text; any other is formatted once into a buffer
// of the stack, and only a longer text is formatted again.
void Format(std::string& text, const char* format, va_list args)
{
    if (std::strchr(format, '%') == nullptr) {
        text.assign(format);
        return;
    }
    char line[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (n <= 0) {
        text.clear();
    } else if (size_t(n) < sizeof line) {
        text.assign(line, size_t(n));
    } else {
        text.assign(size_t(n), '\0');
        std::vsnprintf(&text[0], size_t(n) + 1, format, args);
    }
}
}  // namespace

void DBPrintf(const char* format, ...)
{
    if (format == nullptr) return;
    std::lock_guard<std::mutex> lock(sinkMutex);
    static std::string text;   // kept under the lock, so that a line needs no allocation of its own
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    const std::function<void(const std::string&)>& sink = Sink();
    if (sink)
        sink(text);
    else
        std::fputs(text.c_str(), stderr);
}
