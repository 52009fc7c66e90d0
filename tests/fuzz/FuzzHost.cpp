#include "FuzzHost.hpp"

#include "ACAP_STAT_Binding.h"

void FuzzHostStart()
{
    // Bound for the whole process and never unloaded: the session outlives every input.
    static host::Addon& addon = *new host::Addon;
    if (addon.Loaded()) return;
    host::ResetSession();
    ACAP_OpenResourceModule(TEGULON_RESOURCE_FILE);
    std::string error;
    if (!addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error)) {
        std::fprintf(stderr, "cannot bind the add-on: %s\n", error.c_str());
        std::abort();
    }
}
