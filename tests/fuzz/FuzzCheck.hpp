// The check of every fuzz target: a failed one prints what was expected and aborts, so that
// libFuzzer keeps the input.
#ifndef FUZZ_CHECK_HPP
#define FUZZ_CHECK_HPP
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                             \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// The largest input a target reads; longer ones are skipped, so memory stays bounded.
constexpr unsigned long kFuzzMaxInput = 64 * 1024;

#endif
