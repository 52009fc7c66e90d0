// The function table handed to add-ons: each slot first asks the fault switchboard
// whether this call should fail, then runs the host's own implementation.
#include <algorithm>
#include <cstring>

#include "HostCore.hpp"
#include "HostImpl.hpp"

namespace {

#define API_FUNC(name, params, args)                                   \
    GSErrCode Wrapped_##name params                                    \
    {                                                                  \
        GSErrCode injected;                                            \
        if (GSFault::ShouldFail(#name, &injected)) return injected;    \
        return hostimpl::name args;                                    \
    }
#include "acapi/functions.def"
#undef API_FUNC

}  // namespace

namespace host {

API_FunctionTable MakeFunctionTable(const std::vector<std::string>& without)
{
    API_FunctionTable t;
    std::memset(&t, 0, sizeof t);
    t.size = sizeof t;
    t.version = API_BindingVersion;
    auto lacks = [&](const char* name) { return std::find(without.begin(), without.end(), name) != without.end(); };
    if (!lacks("ACAPI_WriteReport")) t.ACAPI_WriteReport = &hostimpl::ACAPI_WriteReport;
#define API_FUNC(name, params, args) \
    if (!lacks(#name)) t.name = &Wrapped_##name;
#include "acapi/functions.def"
#undef API_FUNC
    return t;
}

}  // namespace host
