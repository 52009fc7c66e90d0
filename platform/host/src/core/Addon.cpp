/*
 * Brings an add-on into the host and takes it out again. LoadBundle opens a shared library and
 * looks up its two exported functions, LoadLinked is handed the same two directly, and both end in
 * Bind, which swaps the function tables and runs the start-up calls. The resource module, menus
 * and windows belong to the session state behind S(), so Unload clears them there before it closes
 * the library.
 */
#include <dlfcn.h>

#include "HostCore.hpp"

namespace host {

Addon::~Addon()
{
    if (loaded) Unload();
}

bool Addon::LoadBundle(const std::string& path, std::string* error, const std::vector<std::string>& without)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call; RTLD_LOCAL keeps
    // the add-on's symbols from resolving references in other libraries.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, and appending a null pointer to a string is undefined, hence
        // the fallback text.
        const char* why = dlerror();
        *error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown reason");
        return false;
    }
    getExported = reinterpret_cast<GetExportedFuncAddrsProc>(dlsym(handle, "GetExportedFuncAddrs"));
    setImported = reinterpret_cast<SetImportedFuncAddrsProc>(dlsym(handle, "SetImportedFuncAddrs"));
    if (getExported == nullptr || setImported == nullptr) {
        *error = path + " is no add-on: it does not export " +
                 (getExported == nullptr ? "GetExportedFuncAddrs" : "SetImportedFuncAddrs");
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    std::string resources = path;
    const size_t dot = resources.rfind('.');
    // "/a/demo.so" becomes "/a/demo", while the leading dot of "/a/.demo" stays. Without a slash,
    // npos + 1 wraps to 0, so "demo.so" still loses its suffix.
    if (dot != std::string::npos && dot > resources.rfind('/') + 1) resources.erase(dot);
    if (!Bind(resources + ".rsrc", error, without)) {
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    return true;
}

bool Addon::LoadLinked(GetExportedFuncAddrsProc get, SetImportedFuncAddrsProc set, const std::string& resourceFile,
                       std::string* error, const std::vector<std::string>& without)
{
    getExported = get;
    setImported = set;
    return Bind(resourceFile, error, without);
}

// The load order: the add-on's entry table, then the host's function table, then
// CheckEnvironment, RegisterInterface and Initialize.
bool Addon::Bind(const std::string& resourceFile, std::string* error, const std::vector<std::string>& without)
{
    if (S().addonResources != 0) RSCloseModule(S().addonResources);
    S().addonResources = RSOpenModule(resourceFile.c_str());
    entries = API_AddonEntryTable{};
    entries.size = sizeof entries;
    if (getExported(&entries) != NoError || entries.CheckEnvironment == nullptr || entries.RegisterInterface == nullptr ||
        entries.Initialize == nullptr || entries.FreeData == nullptr) {
        *error = "the add-on gave no complete entry table";
        return false;
    }
    table = MakeFunctionTable(without);
    if (setImported(&table) != NoError) {
        *error = "the add-on refused the host's function table";
        return false;
    }
    envir = API_EnvirParams();
    envir.serverInfo.language = GS::UniString(S().language);
    type = entries.CheckEnvironment(&envir);
    FlushDebug();
    Emit(OutputKind::Host, "add-on \"" + envir.addOnInfo.name.ToUtf8() + "\" (" + envir.addOnInfo.description.ToUtf8() +
                               "), type " + std::to_string(type));
    if (type == APIAddon_DontRegister) {
        setImported(nullptr);
        *error = "the add-on declined to load (type 0)";
        return false;
    }
    // An error from RegisterInterface or Initialize is reported and kept, but the add-on still
    // counts as loaded, so FreeData runs later.
    registerResult = entries.RegisterInterface();
    if (registerResult != NoError) Emit(OutputKind::Host, "RegisterInterface returned " + std::to_string(registerResult));
    initializeResult = entries.Initialize(this);
    if (initializeResult != NoError) Emit(OutputKind::Host, "Initialize returned " + std::to_string(initializeResult));
    loaded = true;
    return true;
}

void Addon::Unload()
{
    if (!loaded) return;
    // FreeData needs the host table, so unbinding follows it; dlclose comes last because the entry
    // pointers lead into the library.
    const GSErrCode result = entries.FreeData();
    FlushDebug();
    Emit(OutputKind::Host, "FreeData returned " + std::to_string(result));
    setImported(nullptr);
    S().menus.clear();
    RSCloseModule(S().addonResources);
    S().addonResources = 0;
    S().windows.clear();
    loaded = false;
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}

}  // namespace host
