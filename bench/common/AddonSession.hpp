// A fresh host session with the add-on linked in and bound, for the benchmarks and load runs;
// the debug output is dropped, not kept.
#ifndef BENCH_ADDON_SESSION_HPP
#define BENCH_ADDON_SESSION_HPP

#include <cstdlib>
#include <string>

#include "ACAP_STAT_Binding.h"
#include "Environment_Control.h"
#include "HostCore.hpp"

namespace benchbuildups {

struct Session {
    host::Addon addon;
    explicit Session(const char* language = "INT")
    {
        host::ResetSession(language);
        ACAP_OpenResourceModule(TEGULON_RESOURCE_FILE);
        std::string error;
        if (!addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error))
            std::abort();
        DBSetSink([](const std::string&) {});
        globalPropGroup = API_PropertyGroup();
    }
    ~Session() { addon.Unload(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The import button's command.
    static GSErrCode Import()
    {
        return ACAPI_CallUndoableCommand(GS::UniString("importFiles"), [] { return importFiles(); });
    }
    // Drops the undo steps and the transcript, so that they do not grow over many runs.
    static void Forget()
    {
        host::S().undoSteps.clear();
        host::ClearTranscript();
    }
};

}  // namespace benchbuildups

#endif
