// Registration, undoable commands, modeless windows, the report window and the
// dispatching host functions.
#include <cstdio>
#include <map>

#include "HostCore.hpp"
#include "HostImpl.hpp"

namespace host {

namespace {
// A function-local static is built on the first call, so a handler registered while static objects
// are still being set up finds a ready map, whatever order the source files are initialized in.
std::map<std::pair<SelectorFamily, Int32>, SelectorHandler>& Selectors()
{
    static std::map<std::pair<SelectorFamily, Int32>, SelectorHandler> selectors;
    return selectors;
}
}  // namespace

void RegisterSelector(SelectorFamily family, Int32 code, SelectorHandler handler)
{
    // Registering the same family and code again replaces the earlier handler.
    Selectors()[{family, code}] = handler;
}

GSErrCode DispatchSelector(SelectorFamily family, Int32 code, void* par1, void* par2)
{
    // The family is part of the key, so one code number can mean different things in two families.
    // A pair without a handler answers APIERR_NOTSUPPORTED.
    auto it = Selectors().find({family, code});
    return it == Selectors().end() ? APIERR_NOTSUPPORTED : it->second(par1, par2);
}

}  // namespace host

namespace hostimpl {

using host::S;

GSErrCode ACAPI_Register_SupportedService(Int32 cmdID, Int32 cmdVersion)
{
    S().services.push_back({cmdID, cmdVersion});
    return NoError;
}

GSErrCode ACAPI_Register_Menu(short menuStrResID, short promptStrResID, API_MenuCodeID menuPosCode, Int32 menuFlags)
{
    // The handler starts as null and is filled in later by ACAPI_Install_MenuHandler, which finds
    // the menu by menuStrResID.
    host::MenuRegistration menu{menuStrResID, promptStrResID, menuPosCode, menuFlags, nullptr, {}};
    // The menu texts come from the add-on's resources; a missing menu resource is refused.
    if (!RSGetStringList(S().addonResources, "MENU", menuStrResID, &menu.items)) return APIERR_BADPARS;
    // Stored only once the texts are loaded, so a refused registration leaves no menu behind.
    S().menus.push_back(menu);
    return NoError;
}

GSErrCode ACAPI_Install_MenuHandler(short menuStrResID, APIMenuCommandProc handlerProc)
{
    // The menu must already be registered, otherwise the answer is APIERR_BADID. With two menus of
    // the same ID, only the first gets the handler.
    for (host::MenuRegistration& m : S().menus)
        if (m.menuResID == menuStrResID) {
            m.handler = handlerProc;
            return NoError;
        }
    return APIERR_BADID;
}

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString, const APICommandBody& command)
{
    host::Session& s = S();
    if (!command) return APIERR_BADPARS;
    if (s.commandDepth > 0) return command();  // a nested command joins the step under way
    // The whole model is copied before the command runs; this copy is what Undo puts back. Nested
    // commands return above, so one outermost command makes one step however many commands it
    // calls.
    s.undoSteps.push_back({undoString.ToUtf8(), std::make_shared<host::Model>(s.model)});
    // RequireCommandScope accepts calls only while this depth is above zero. Exceptions are caught
    // below, so the matching decrement is reached on either path.
    ++s.commandDepth;
    GSErrCode result = NoError;
    try {
        result = command();
    } catch (...) {
        // Nothing may cross back into the host: an exception ends the command.
        host::FlushDebug();
        host::Emit(host::OutputKind::Host, "an exception left the command \"" + undoString.ToUtf8() + "\"");
        result = APIERR_COMMANDFAILED;
    }
    --s.commandDepth;
    return result;
}

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc callBackProc,
                                       Int32 controlFlags, const API_Guid& paletteGuid)
{
    // Reference IDs are unique among open registrations; an ID can be used again after
    // ACAPI_UnregisterModelessWindow has removed it.
    for (const host::ModelessWindow& w : S().windows)
        if (w.referenceID == referenceID) return APIERR_WINDEXIST;
    S().windows.push_back({referenceID, callBackProc, controlFlags, paletteGuid});
    return NoError;
}

GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID)
{
    auto& w = S().windows;
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i].referenceID == referenceID) {
            // Erasing shifts the later windows down, which does no harm here because the loop ends
            // at once.
            w.erase(w.begin() + long(i));
            return NoError;
        }
    return APIERR_WINDNOTEXIST;
}

// This function and the three after it differ only in the family they pass. The parameters travel
// on untyped, so the handler for the code decides what they must point to.
GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1, void* par2)
{
    return host::DispatchSelector(host::SelectorFamily::Environment, code, par1, par2);
}

GSErrCode ACAPI_Goodies(Int32 code, void* par1, void* par2)
{
    return host::DispatchSelector(host::SelectorFamily::Goodies, code, par1, par2);
}

GSErrCode ACAPI_Database(Int32 code, void* par1, void* par2)
{
    return host::DispatchSelector(host::SelectorFamily::Database, code, par1, par2);
}

GSErrCode ACAPI_Interface(Int32 code, void* par1, void* par2)
{
    return host::DispatchSelector(host::SelectorFamily::Interface, code, par1, par2);
}

// The report window reads its text as a printf format; with withDial it also alerts.
void ACAPI_WriteReport(const GS::UniString& format, bool withDial, va_list args)
{
    va_list copy;
    // A va_list can be walked only once: the copy serves the measuring pass and the original the
    // writing pass.
    va_copy(copy, args);
    const std::string fmt = format.ToUtf8();
    const int n = std::vsnprintf(nullptr, 0, fmt.c_str(), copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    // The measured length excludes the terminator. "%d walls" with 12 gives n = 8, so the string
    // holds 8 characters and vsnprintf gets room for 9, its closing zero landing on the string's
    // own terminator. An empty or failed format leaves the text empty, and an empty report line is
    // still emitted.
    if (n > 0) std::vsnprintf(&text[0], size_t(n) + 1, fmt.c_str(), args);
    host::FlushDebug();
    host::Emit(host::OutputKind::Report, text);
    // Raised after the report line is emitted, so the transcript shows the report before any line
    // the alert handler adds.
    if (withDial) DGAlert(0, GS::UniString("Report"), GS::UniString(text, CC_UTF8), GS::UniString(), GS::UniString("OK"));
}

}  // namespace hostimpl

namespace {

GSErrCode ApplicationInfo(void* par1, void*)
{
    if (par1 == nullptr) return APIERR_BADPARS;
    // The cast cannot be checked: the caller must pass an API_ServerApplicationInfo for this code.
    auto* info = static_cast<API_ServerApplicationInfo*>(par1);
    info->language = GS::UniString(host::S().language);
    info->mainVersion = 24;
    return NoError;
}

GSErrCode ProjectInfo(void* par1, void*)
{
    if (par1 == nullptr) return APIERR_BADPARS;
    auto* info = static_cast<API_ProjectInfo*>(par1);
    const host::ProjectSettings& p = host::S().project;
    info->untitled = p.untitled;
    info->teamwork = p.teamwork;
    // The old location is deleted before it is replaced, so the caller must pass a record whose
    // pointer is null or came from new. Afterwards the record holds a new object, or null for an
    // untitled project.
    delete info->location;
    info->location = p.untitled ? nullptr : new IO::Location(GS::UniString(p.file, CC_UTF8));
    return NoError;
}

const host::SelectorRegistration applicationInfo(host::SelectorFamily::Environment, APIEnv_ApplicationID, &ApplicationInfo);
const host::SelectorRegistration projectInfo(host::SelectorFamily::Environment, APIEnv_ProjectID, &ProjectInfo);

}  // namespace
