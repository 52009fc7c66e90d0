// A host session with the add-on linked in and bound, once per fuzz process.
#ifndef FUZZ_HOST_HPP
#define FUZZ_HOST_HPP
#include <cstdio>
#include <cstdlib>

#include "HostCore.hpp"

void FuzzHostStart();

// A finding: print what was expected and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                             \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

#endif
