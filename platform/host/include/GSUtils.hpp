// Host utility library: the system beep.
#ifndef GSUTILS_HPP
#define GSUTILS_HPP
#include <functional>
#define GSUTILS_API __attribute__((visibility("default")))
GSUTILS_API void GSSysBeep();
GSUTILS_API void GSSetBeepSink(std::function<void()> sink);
#endif
