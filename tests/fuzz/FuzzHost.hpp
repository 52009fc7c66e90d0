// A host session with the add-on linked in and bound, once per fuzz process.
#ifndef FUZZ_HOST_HPP
#define FUZZ_HOST_HPP

#include "FuzzCheck.hpp"
#include "HostCore.hpp"

void FuzzHostStart();

#endif
