/*
 * Sounds the system beep through a replaceable callback, falling back to the bell character on
 * standard error while none is set.
 */
#include "GSUtils.hpp"

#include <cstdio>

namespace {
std::function<void()>& BeepSink()
{
    static std::function<void()> sink;
    return sink;
}
}  // namespace

void GSSetBeepSink(std::function<void()> sink) { BeepSink() = std::move(sink); }

void GSSysBeep()
{
    if (BeepSink())
        BeepSink()();
    else
        std::fputc('\a', stderr);
}
