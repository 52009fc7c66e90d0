// The static library that binds an add-on to the host: it exports the add-on's two
// entry points, keeps the host's function table and forwards every host call through it.
#include "ACAPinc.h"
#include "ACAP_STAT_Binding.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

API_FunctionTable hostTable;        // zero-filled until the host hands its table over
API_ClientHandle clientHandle = nullptr;
GSResModule ownResModule = 0;

// The resource file lies next to the module: "<dir>/<name without suffix>.rsrc".
std::string ResourcePathOfThisModule()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&GetExportedFuncAddrs), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ".rsrc";
}

API_AddonType EntryCheckEnvironment(API_EnvirParams* envir) { return CheckEnvironment(envir); }
GSErrCode EntryRegisterInterface() { return RegisterInterface(); }
GSErrCode EntryInitialize(API_ClientHandle client)
{
    clientHandle = client;
    return Initialize();
}
GSErrCode EntryFreeData() { return FreeData(); }

}  // namespace

GSResModule ACAP_OpenResourceModule(const char* path)
{
    if (ownResModule != 0) RSCloseModule(ownResModule);
    ownResModule = RSOpenModule(path);
    return ownResModule;
}

void ACAP_CloseResourceModule()
{
    if (ownResModule != 0) RSCloseModule(ownResModule);
    ownResModule = 0;
}

ACAP_EXPORT GSErrCode GetExportedFuncAddrs(API_AddonEntryTable* entries)
{
    if (entries == nullptr || entries->size < sizeof(API_AddonEntryTable)) return APIERR_BADPARS;
    if (ownResModule == 0) ownResModule = RSOpenModule(ResourcePathOfThisModule().c_str());
    entries->version = API_BindingVersion;
    entries->CheckEnvironment = &EntryCheckEnvironment;
    entries->RegisterInterface = &EntryRegisterInterface;
    entries->Initialize = &EntryInitialize;
    entries->FreeData = &EntryFreeData;
    return NoError;
}

ACAP_EXPORT GSErrCode SetImportedFuncAddrs(const API_FunctionTable* table)
{
    std::memset(&hostTable, 0, sizeof hostTable);
    if (table == nullptr) return NoError;  // unbinding
    if (table->version != API_BindingVersion) return APIERR_BADPARS;
    // Take what both sides know; slots the host does not fill stay empty.
    std::memcpy(&hostTable, table, std::min<size_t>(table->size, sizeof hostTable));
    hostTable.size = sizeof hostTable;
    return NoError;
}

GSResModule ACAPI_GetOwnResModule() { return ownResModule; }

void ACAPI_WriteReport(const GS::UniString& format, int withDial, ...)
{
    if (hostTable.ACAPI_WriteReport == nullptr) return;
    va_list args;
    va_start(args, withDial);
    hostTable.ACAPI_WriteReport(format, withDial != 0, args);
    va_end(args);
}

#define API_FUNC(name, params, args)                                        \
    GSErrCode name params                                                   \
    {                                                                       \
        return hostTable.name != nullptr ? hostTable.name args : APIERR_NOTSUPPORTED; \
    }
#include "acapi/functions.def"
#undef API_FUNC
